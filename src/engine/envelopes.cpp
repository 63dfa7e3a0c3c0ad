/*
 * Reduces the simulated curves to a lower and an upper envelope per distance class, held in the
 * shared state as one pair of arrays for the univariate and one for the bivariate statistic.
 * Minimum and maximum envelopes are reset first and then folded curve by curve, while the
 * 5th-value envelopes are computed afterwards from all stored curves and replace them.
 */
#include "engine/envelopes.h"

#include <algorithm>
#include <vector>

#include "platform/pascal.h"
#include "state/state.h"

namespace {

constexpr const char* kUniFile = "Uni_confidence.dat";
constexpr const char* kBiFile = "Bi_confidence.dat";

// Grows but never shrinks, so classes beyond the current range keep their values.
template <class T> void AtLeast(std::vector<T>& a, std::size_t n) {
    if (a.size() < n) a.resize(n);
}

}  // namespace

// Both lists have their full length from the start, at least 1 even for rank 0, so Lower() and
// Upper() can read the last place before any value is added.
EnvelopeFold::EnvelopeFold(int rank, double lowerStart, double upperStart, EnvelopeTies ties)
    : lowest_(static_cast<std::size_t>(std::max(rank, 1)), lowerStart),
      highest_(static_cast<std::size_t>(std::max(rank, 1)), upperStart),
      last_(ties == EnvelopeTies::Last) {}

// Inserts v into each sorted list and drops the last entry: with rank 3, {2, 5, 9} and 4 become
// {2, 4, 5}. Equal values each take a place of their own.
void EnvelopeFold::Add(double v) {
    const std::size_t n = lowest_.size();
    for (std::size_t k = 0; k < n; ++k)
        if (last_ ? v <= lowest_[k] : v < lowest_[k]) {
            for (std::size_t j = n - 1; j > k; --j) lowest_[j] = lowest_[j - 1];
            lowest_[k] = v;
            break;
        }
    for (std::size_t k = 0; k < n; ++k)
        if (last_ ? v >= highest_[k] : v > highest_[k]) {
            for (std::size_t j = n - 1; j > k; --j) highest_[j] = highest_[j - 1];
            highest_[k] = v;
            break;
        }
}

void FoldEnvelopes(std::vector<double>& lower, std::vector<double>& upper, const std::vector<double>& curve,
                   std::size_t classes) {
    // A fold of rank 1 (ties to the first): below the lowest, above the highest.
    for (std::size_t r = 0; r < classes; ++r) {
        const double v = curve[r];
        // Two separate tests, because the first curve after a reset has to set both envelopes.
        if (v < lower[r]) lower[r] = v;
        if (v > upper[r]) upper[r] = v;
    }
}

void ResetEnvelopes(State& st, std::size_t classes) {
    for (std::size_t r = 0; r < classes; ++r) {
        st.EnvelopeArray1[r] = kEnvelopeStart1;
        st.EnvelopeArray2[r] = kEnvelopeStart2;
        st.EnvelopeArray3[r] = kEnvelopeStart3;
        st.EnvelopeArray4[r] = kEnvelopeStart4;
    }
}

void ComputeSimulationEnvelopes(State& st, const std::string& kind) {
    const bool isUni = kind == "uni";
    const int count = st.SimulationCount, radMax = st.RadMax;
    if (count < 5 || radMax < 0) return;  // no 5th value: keep the envelopes in force
    st.EnvelopeFifth = 1;

    // values[r][s-1]
    std::vector<std::vector<double>> values(radMax + 1, std::vector<double>(count));
    if (st.NullModel == "subsample") {
        const std::size_t layer = isUni ? 0 : 1;
        for (int s = 1; s <= count; ++s)
            for (int r = 0; r <= radMax; ++r) {
                // Simulations are numbered from 1 in the last index here. An entry the grid does
                // not reach is ranked as 0.
                const auto& g = st.SimulatedCurves;
                const bool there = layer < g.size() && static_cast<std::size_t>(r) < g[layer].size() &&
                                   static_cast<std::size_t>(s) < g[layer][r].size();
                values[r][s - 1] = there ? g[layer][r][s] : 0.0;
            }
    } else {
        // The file of the run in progress, where it stands.
        TextReader in(st.WorkFiles.ReadName(isUni ? kUniFile : kBiFile));
        in.ReadLn();
        // The file is read sequentially, all classes of one simulation before the next, so the
        // loops cannot be exchanged.
        for (int s = 1; s <= count; ++s)
            for (int r = 0; r <= radMax; ++r) values[r][s - 1] = in.ReadReal("a simulated value");
    }

    auto& lower = isUni ? st.EnvelopeArray1 : st.EnvelopeArray3;
    auto& upper = isUni ? st.EnvelopeArray2 : st.EnvelopeArray4;
    AtLeast(lower, static_cast<std::size_t>(radMax) + 1);
    AtLeast(upper, static_cast<std::size_t>(radMax) + 1);
    for (int r = 0; r <= radMax; ++r) {
        // For simulated values 1 to 99 this yields 5 and 95.
        EnvelopeFold fifth(5, 1e10, -1e10, EnvelopeTies::Last);
        for (double v : values[r]) fifth.Add(v);
        lower[r] = fifth.Lower();
        upper[r] = fifth.Upper();
    }
}

void ClearSimulationResults(State& st) {
    st.SimulationCount = 0;
    st.EnvelopeFifth = 0;
    const std::size_t classes = static_cast<std::size_t>(std::max(0, st.RadMax + 1));
    for (auto* e : {&st.EnvelopeArray1, &st.EnvelopeArray2, &st.EnvelopeArray3, &st.EnvelopeArray4})
        e->assign(classes, 0.0);
    ResetEnvelopes(st, classes);
}
