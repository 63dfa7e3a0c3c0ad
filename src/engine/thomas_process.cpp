/*
 * Prepares and draws the offspring of Thomas cluster processes. For each distance the density is
 * turned into a table in which likely distances fill more slots, so that one uniform draw gives a
 * distance. PrepareClusterRealisation sets up tables and parents at the first simulation and later
 * mostly renews the parents, drawn uniformly or taken from the points of pattern 1. After that
 * DrawOffspring can be called for each point, with the process number from OffspringProcess
 * choosing the parents and the table. Everything passes through the shared state, so tables and
 * parents must belong to the same null model.
 */
#include "engine/thomas_process.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>
#include <vector>

#include "engine/occupied_cells.h"
#include "state/grid_wrap.h"
#include "platform/pascal.h"
#include "state/state.h"

namespace {

// The weights add up to at most 8000 slots, and each distance index takes one more. Up to a longer
// grid side of 1500, which gives 3001 indices, all fit into the slots 0 to 11000.
constexpr int kTableSlots = 11006;
constexpr int kLastSlot = 11000;
// More parents than this cannot be held; larger counts are capped.
constexpr double kMaxParents = 10000000.0;

// A negative number wraps round: -1 becomes 4294967295. Callers that can have one must test the
// drawn index before using it.
std::uint32_t Range(long long n) { return static_cast<std::uint32_t>(n); }

// Normalised distance density of a Thomas process with sigma; it sums to 0.8.
// A sigma that gives no density (0 or below) leaves every offspring at its parent.
void BuildDensity(State& st, double sigma, std::vector<double>& p) {
    p.assign(static_cast<std::size_t>(st.MaxDistIndex) + 6, 0.0);
    if (!(sigma > 0)) return;
    double sum = 0;
    for (int d = 0; d <= st.MaxDistIndex; ++d) {
        // An index stands for a third of a cell. DrawOffspring multiplies by the same 0.333, so
        // the two must change together.
        const double r = 0.333 * d;
        p[d] = r * std::exp(-0.5 * (r / sigma) * (r / sigma));
        sum += p[d];
    }
    // A very small sigma can make every term vanish; the zeros then mean the same as a sigma of 0,
    // and the division below is avoided.
    if (!(sum > 0) || !std::isfinite(sum)) {
        std::fill(p.begin(), p.end(), 0.0);
        return;
    }
    for (int d = 0; d <= st.MaxDistIndex; ++d) p[d] = 0.8 * p[d] / sum;
}

// Each distance index repeated Trunc(10000 p) + 1 times; indices of weight at
// most 1 use up their slots but leave them 0.
void BuildLookup(const State& st, const std::vector<double>& p, std::vector<double>& table, int& last) {
    table.assign(kTableSlots, 0.0);
    last = 0;
    long long slot = 0;
    for (int d = 0; d <= st.MaxDistIndex && slot <= kLastSlot; ++d) {
        // A weight of 24.7 fills 25 slots. A weight of 0.5 passes over one slot, which stays 0 and
        // so means distance 0 if it is drawn.
        const double weight = 10000.0 * p[d];
        const long long m = static_cast<long long>(Trunc(weight));
        for (long long k = 0; k <= m; ++k, ++slot) {
            if (slot <= kLastSlot && weight > 1) {
                table[slot] = d;
                // Only slots that were filled move the end, so the empty ones behind the last
                // distance are never drawn.
                last = static_cast<int>(slot);
            }
        }
    }
}

// Trunc(E + 0.01) parents for E = GridNX rho GridNY, with the chance E - count
// of one extra parent.
void ParentCount(const State& st, double rho, int& count, double* extra) {
    // With 100 by 100 cells and rho 0.00253, e is 25.3: 25 parents and a chance of 0.3 for one
    // more. The 0.01 keeps a product like 24.999999 from being cut to 24.
    double e = static_cast<double>(st.GridNX) * rho * static_cast<double>(st.GridNY);
    if (!std::isfinite(e)) e = 0;
    // Limits the value before the cast, because a double outside the range of int has no defined
    // result.
    e = std::clamp(e, -1.0, kMaxParents);
    count = static_cast<int>(Trunc(e + 0.01));
    if (extra) *extra = e - count;
}

void DrawUniformParents(State& st) {
    // One parent more than the count is always drawn. It stands at index NumParents1 and is
    // reached only by the chance of an extra parent.
    const int n = std::max(0, st.NumParents1 + 1);
    for (auto& row : st.Parents) row.clear();
    SetLength(st.Parents, 2, static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        st.Parents[0][i] = static_cast<int>(st.Rand.Draw(Range(st.GridNX))) + 1;
        st.Parents[1][i] = static_cast<int>(st.Rand.Draw(Range(st.GridNY))) + 1;
    }
}

bool ParentsDrawnUniformly(const std::string& k) {
    return k == "cluster1" || k == "cluster2" || k == "cluster12" || k == "cluster11";
}

}  // namespace

bool IsThomasKeyword(const std::string& k) {
    return ParentsDrawnUniformly(k) || k == "cluster21" || k == "cluster22";
}

void PrepareThomasProcess(State& st) {
    const std::string& k = st.NullModel;
    st.MaxDistIndex = 2 * std::max(std::max(st.GridNX, st.GridNY), 0);
    // "cluster12" has a table for each pattern, which processes 2 and 3 read. All other models use
    // the first table.
    if (k == "cluster12") {
        BuildDensity(st, st.ClusterSigma1, st.DistDensity2);
        BuildLookup(st, st.DistDensity2, st.DistLookup2, st.DistTableLast2);
        BuildDensity(st, st.ClusterSigma2, st.DistDensity3);
        BuildLookup(st, st.DistDensity3, st.DistLookup3, st.DistTableLast3);
    } else {
        const double sigma = (k == "cluster11" && st.DoubleClusterStage == 1) ? st.UniDoubleSigma1 : st.ClusterSigma;
        BuildDensity(st, sigma, st.DistDensity1);
        BuildLookup(st, st.DistDensity1, st.DistLookup1, st.DistTableLast);
    }
    // The remaining models take their parents from pattern 1, so there is nothing to draw here.
    if (!ParentsDrawnUniformly(k)) return;

    ParentCount(st, st.ClusterRoh, st.NumParents1, &st.ExtraParentProb1);
    ParentCount(st, st.ClusterRoh1, st.NumParents2, &st.ExtraParentProb2);
    ParentCount(st, st.ClusterRoh2, st.NumParents3, nullptr);
    if (k == "cluster12") {
        // With densities 0.01 and 0.02 and ClusterRoh 0.04, 0.005 is shared and the total is
        // 0.025. On 100 by 100 cells that makes 250 parents: process 2 uses the first 100, process
        // 3 the last 200, and the 50 between are common to both. With ClusterRoh at 0 the shared
        // density keeps its earlier value.
        if (st.ClusterRoh > 0) st.SharedParentRoh = st.ClusterRoh1 * st.ClusterRoh2 / st.ClusterRoh;
        ParentCount(st, st.ClusterRoh1 + st.ClusterRoh2 - st.SharedParentRoh, st.NumParents1, &st.ExtraParentProb1);
    }
    if (k == "cluster11" && st.DoubleClusterStage == 1)
        ParentCount(st, st.UniDoubleRoh1, st.NumParents1, &st.ExtraParentProb1);

    DrawUniformParents(st);
    const int n = std::max(0, st.NumParents1 + 1);
    // Keeps these parents and their count, because NumParents1 and Parents can be replaced later.
    // The copy has five entries to spare.
    for (auto& row : st.ParentsCopy) row.clear();
    SetLength(st.ParentsCopy, 2, static_cast<std::size_t>(std::max(0, st.NumParents1 + 6)));
    for (int l = 0; l < 2; ++l) std::copy_n(st.Parents[l].begin(), n, st.ParentsCopy[l].begin());
    st.NumParents = st.NumParents1;
}

void ParentsFromPattern1(State& st, int, int) {
    std::vector<std::pair<int, int>> cells;
    // Both ways must give the same order of cells, x outer and y inner, or the same draws would
    // lead to other parents. A cell with three points gives three parents.
    if (const std::vector<OccupiedCell>* occupied = OccupiedCellsNow(st)) {
        // The cells of the grids in the same order; the others hold no point.
        for (const OccupiedCell& o : *occupied)
            for (int c = 0; c < o.count[0]; ++c) cells.push_back({o.x, o.y});
    } else {
        for (int x = 1; x <= st.GridNX; ++x)
            for (int y = 1; y <= st.GridNY; ++y)
                for (int c = 0; c < st.PatternGrid[0][x][y]; ++c) cells.push_back({x, y});
    }
    // One less than the number of points, so that the last one takes the place of the extra
    // parent.
    st.NumParents1 = static_cast<int>(cells.size()) - 1;
    std::vector<int> order(cells.size());
    std::iota(order.begin(), order.end(), 0);
    // The number of draws is the same for each pattern size. For an empty pattern the range wraps
    // round, and the test of both indices keeps the swap within the list.
    for (int k = 0; k < 10000; ++k) {
        const std::uint32_t i = st.Rand.Draw(Range(st.NumParents1));
        const std::uint32_t j = st.Rand.Draw(Range(st.NumParents1));
        if (i < order.size() && j < order.size()) std::swap(order[i], order[j]);
    }
    for (auto& row : st.Parents) row.clear();
    SetLength(st.Parents, 2, cells.size());
    for (std::size_t k = 0; k < cells.size(); ++k) {
        st.Parents[0][k] = cells[order[k]].first;
        st.Parents[1][k] = cells[order[k]].second;
    }
}

void PrepareClusterRealisation(State& st, const std::string& k, int count1, int count2) {
    const bool fromPattern1 = k == "cluster21" || k == "cluster22";
    if (st.SimulationIndex == 1) {
        PrepareThomasProcess(st);
        if (fromPattern1) ParentsFromPattern1(st, count1, count2);
    } else {
        // Both stages of a double cluster use the first table with their own settings, so it has
        // to be built again for each realisation. The other models keep the tables of simulation
        // 1.
        if ((k == "cluster11" || k == "cluster22") && st.DoubleClusterStage != 0) PrepareThomasProcess(st);
        if (fromPattern1)
            ParentsFromPattern1(st, count1, count2);
        else
            DrawUniformParents(st);
    }
    // "cluster21": every point of pattern 1 is a parent with the same chance.
    if (k == "cluster21") st.ExtraParentProb1 = 1.0;
}

// The number decides which parents and which table DrawOffspring uses; 0 means that this pattern
// has no offspring in the model.
int OffspringProcess(const std::string& k, int pattern) {
    if (pattern == 1) {
        if (k == "cluster1" || k == "cluster11") return 1;
        if (k == "cluster12") return 2;
        return 0;
    }
    if (k == "cluster2" || k == "cluster21" || k == "cluster22") return 1;
    if (k == "cluster12") return 3;
    return 0;
}

bool DrawOffspring(State& st, int process, int& x, int& y) {
    long long parent;
    if (process == 3) {
        // Process 3 takes its parents from the end of the list, without an extra one and so
        // without the draw for it.
        parent = static_cast<long long>(st.Rand.Draw(Range(st.NumParents3))) + st.NumParents1 - st.NumParents3;
    } else {
        const double chance = process == 1 ? st.ExtraParentProb1 : st.ExtraParentProb2;
        const int count = process == 1 ? st.NumParents1 : st.NumParents2;
        const double r = st.Rand.Draw(1000);
        // A chance of 0.3 accepts the draws 0 to 300, a chance of 1 accepts all of them.
        const int extra = r <= 1000.0 * chance ? 1 : 0;
        parent = st.Rand.Draw(Range(static_cast<long long>(count) + extra));
    }
    // Catches a missing list and an index from a range that wrapped round; x and y are then left
    // as they were.
    if (st.Parents.size() < 2 || parent < 0 || parent >= static_cast<long long>(st.Parents[0].size())) return false;

    const std::vector<double>& table = process == 1 ? st.DistLookup1 : process == 2 ? st.DistLookup2 : st.DistLookup3;
    const int last = process == 1 ? st.DistTableLast : process == 2 ? st.DistTableLast2 : st.DistTableLast3;
    const std::uint32_t slot = st.Rand.Draw(Range(static_cast<long long>(last) + 1));
    const double dist = slot < table.size() ? table[slot] * 0.333 : 0.0;
    const double a = st.Rand.Draw(361);
    const double angle = 2.0 * a * 3.1415 / 360.0;
    // Offsets are cut towards 0 to whole cells. Index 9 gives a distance of 2.997; at 90 degrees
    // that is 2 cells in x and none in y. The wrap brings offspring beyond an edge back in on the
    // other side.
    x = WrapX(st, st.Parents[0][parent] + static_cast<int>(Trunc(std::sin(angle) * dist)));
    y = WrapY(st, st.Parents[1][parent] + static_cast<int>(Trunc(std::cos(angle) * dist)));
    return true;
}
