// Random labelling's second order (the patterns exchanged) derived from the
// first order and the sums of all points, and either order counted from the
// partners of one pattern and the sums around each cell, against the same
// order counted:
// bit for bit over rings and circles, ring widths, margins, masks with holes
// and several points per cell, for relabelled and for moved points; counted
// wherever the derivation does not hold.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/ring_counting_core.h"
#include "engine/ring_statistics.h"
#include "state/random.h"

namespace {

using Layers = std::vector<std::vector<std::vector<int>>>;
using Mask = std::vector<std::vector<std::uint8_t>>;

struct Case {
    const char* name;
    int nx, ny, margin;
    RingClassRule rule;
    int points1, points2;
    int perCell;        // at most this many points in one cell
    double holes;       // share of the cells outside the study area
    bool negative;      // cells of pattern 1 with -1 (no partners)
    bool derived;       // the second order is derived
    bool around = true; // orders not derived are counted from the sums around the cells
};

struct Realisation {
    Layers layers;
    Mask mask;
};

Realisation MakeRealisation(const Case& c, std::mt19937& rng) {
    Realisation r;
    r.layers.assign(2, std::vector<std::vector<int>>(c.nx + 1, std::vector<int>(c.ny + 1, 0)));
    r.mask.assign(c.nx + 1, std::vector<std::uint8_t>(c.ny + 1, 1));
    std::uniform_int_distribution<int> x(1, c.nx), y(1, c.ny);
    std::uniform_real_distribution<double> u(0, 1);
    for (int i = 1; i <= c.nx; ++i)
        for (int j = 1; j <= c.ny; ++j)
            if (u(rng) < c.holes) r.mask[i][j] = 0;
    for (int layer = 0; layer < 2; ++layer) {
        int placed = 0;
        while (placed < (layer == 0 ? c.points1 : c.points2)) {
            int& cell = r.layers[layer][x(rng)][y(rng)];
            if (cell >= c.perCell) continue;
            ++cell;
            ++placed;
        }
    }
    if (c.negative)
        for (int k = 0; k < 5; ++k) r.layers[0][x(rng)][y(rng)] = -1;
    return r;
}

// The labels of the points exchanged at random, every point in its cell.
Realisation Relabel(const Realisation& r, std::mt19937& rng) {
    std::vector<std::pair<int, int>> points;
    int n1 = 0;
    for (int layer = 0; layer < 2; ++layer)
        for (std::size_t i = 0; i < r.layers[layer].size(); ++i)
            for (std::size_t j = 0; j < r.layers[layer][i].size(); ++j)
                for (int k = 0; k < r.layers[layer][i][j]; ++k) {
                    points.emplace_back(static_cast<int>(i), static_cast<int>(j));
                    n1 += layer == 0;
                }
    std::shuffle(points.begin(), points.end(), rng);
    Realisation out = r;
    for (auto& layer : out.layers)
        for (auto& column : layer)
            for (int& cell : column) cell = std::min(cell, 0);
    for (std::size_t k = 0; k < points.size(); ++k)
        ++out.layers[static_cast<int>(k) < n1 ? 0 : 1][points[k].first][points[k].second];
    return out;
}

struct Orders {
    RingEvaluation first, second;
};

// Both orders prepared as a simulation prepares them: the subsample draws of
// the first, then those of the second; the first counted.
Orders Prepare(const Case& c, const Realisation& r, Generator& rand) {
    Orders o;
    Layers exchanged{r.layers[1], r.layers[0]};
    o.first.rule = o.second.rule = c.rule;
    o.first.circle = o.second.circle = c.rule.circle;
    o.first.snap = MakeRingSnapshot(r.layers, r.mask, c.nx, c.ny, c.margin);
    DrawSubsample(o.first.snap, rand);
    o.second.snap = MakeRingSnapshot(exchanged, r.mask, c.nx, c.ny, c.margin);
    DrawSubsample(o.second.snap, rand);
    CountRingEvaluation(o.first, RingCoreOptions{false, 2});
    return o;
}

bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

void ExpectSameCounts(const RingCounts& a, const RingCounts& b, const std::string& what) {
    EXPECT_TRUE(SameBits(a.area, b.area)) << what << ": area";
    EXPECT_TRUE(SameBits(a.count1, b.count1)) << what << ": pattern 1 around pattern 1";
    EXPECT_TRUE(SameBits(a.count2, b.count2)) << what << ": pattern 2 around pattern 1";
    EXPECT_EQ(a.evaluatedPoints, b.evaluatedPoints) << what;
}

void ExpectSecondOrderAsCounted(const Case& c, Orders o, LabellingSums& sums, const std::string& what) {
    // The first order as a simulation counts it, against the count.
    RingEvaluation first = o.first;
    first.counts = RingCounts{};
    const long long fromAll = LabelledCountsFromAllPoints();
    CountLabelledRingEvaluation(first, RingCoreOptions{false, 2}, &sums);
    EXPECT_EQ(LabelledCountsFromAllPoints() - fromAll, c.around ? 1 : 0) << what << ", first order";
    ExpectSameCounts(first.counts, o.first.counts, what + ", first order");

    RingEvaluation counted = o.second;
    CountRingEvaluation(counted, RingCoreOptions{false, 2});
    const long long before = ExchangedCountsDerivations(), beforeAll = LabelledCountsFromAllPoints();
    CountExchangedRingEvaluation(o.first, o.second, RingCoreOptions{false, 2}, &sums);
    EXPECT_EQ(ExchangedCountsDerivations() - before, c.derived ? 1 : 0) << what;
    EXPECT_EQ(LabelledCountsFromAllPoints() - beforeAll, !c.derived && c.around ? 1 : 0) << what;
    EXPECT_TRUE(SameBits(o.second.counts.area, counted.counts.area)) << what << ": area";
    EXPECT_TRUE(SameBits(o.second.counts.count1, counted.counts.count1)) << what << ": pattern 2 around pattern 2";
    EXPECT_TRUE(SameBits(o.second.counts.count2, counted.counts.count2)) << what << ": pattern 1 around pattern 2";
    EXPECT_EQ(o.second.counts.evaluatedPoints, counted.counts.evaluatedPoints) << what;
}

TEST(ExchangedCounts, SecondOrderDerivedIsTheSecondOrderCounted) {
    const Case cases[] = {
        {"rings", 30, 25, 0, {6, 1, false, false}, 40, 25, 1, 0, false, true},
        {"circles, several points per cell, holes", 28, 32, 0, {7, 1, true, false}, 90, 60, 3, 0.2, false, true},
        {"rings of width 3, margin 2, holes", 30, 30, 2, {5, 3, false, false}, 70, 35, 2, 0.15, false, true},
        {"alternative circles, margin 1", 26, 24, 1, {6, 1, true, true}, 50, 50, 2, 0, false, true},
        {"alternative rings of width 2, several per cell", 24, 24, 0, {5, 2, false, true}, 80, 30, 4, 0.1, false,
         true},
        {"RadMax beyond the grid", 8, 6, 0, {12, 1, true, false}, 15, 10, 2, 0, false, true},
        {"RadMax 0", 20, 20, 0, {0, 1, false, false}, 60, 40, 3, 0, false, true},
        {"no point of pattern 2 in the study area", 20, 20, 0, {4, 1, true, false}, 30, 0, 1, 0, false, true},
        {"cells of pattern 1 that are no partners", 30, 30, 0, {5, 1, false, false}, 60, 40, 2, 0, true, false},
        {"6000 points and more: a subsample of focal points", 90, 90, 0, {3, 1, false, false}, 6500, 800, 3, 0,
         false, false},
        {"a subsample of pattern 1, circles, margin 2, holes", 70, 60, 2, {6, 1, true, false}, 9000, 3000, 4, 0.1,
         false, false},
        {"the sums around a cell beyond 16 bits: counted", 3, 3, 0, {2, 1, true, false}, 40000, 1000, 20000, 0,
         false, false, false},
    };
    for (const Case& c : cases) {
        std::mt19937 rng(31);
        const std::shared_ptr<LabellingSums> sums = MakeLabellingSums();
        Generator rand;
        rand.seed = 12345;
        const Realisation observed = MakeRealisation(c, rng);
        // Relabelled realisations use the sums of all points counted once;
        // other points (the next run's) count them again.
        Realisation r = observed;
        for (int k = 0; k < 3; ++k) {
            r = Relabel(r, rng);
            ExpectSecondOrderAsCounted(c, Prepare(c, r, rand), *sums, std::string(c.name) + ", relabelled " +
                                                                         std::to_string(k));
        }
        ExpectSecondOrderAsCounted(c, Prepare(c, MakeRealisation(c, rng), rand), *sums,
                                   std::string(c.name) + ", other points");
        // The road that always counts gives the same.
        SetExchangedCountsDerived(false);
        Case counted = c;
        counted.derived = counted.around = false;
        ExpectSecondOrderAsCounted(counted, Prepare(c, Relabel(observed, rng), rand), *sums,
                                   std::string(c.name) + ", counted");
        SetExchangedCountsDerived(true);
    }
}

}  // namespace
