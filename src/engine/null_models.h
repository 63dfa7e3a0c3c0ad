#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "state/random.h"

class TForm1;
struct State;

// One realisation of the null model named by keyword (the current NullModel),
// in place on the shared grids; count1 and count2 are the numbers of points of
// pattern 1 and pattern 2 that the point-placing models place.
void SimulateNullModel(TForm1& form, int count1, int count2, const std::string& keyword);

// After random labelling drew its realisation from the observed points kept
// for the run: sets StudyMask to 1 at the cells 1..GridNX x 1..GridNY where
// the temporary files give another value (the mask of "all" for every cell)
// and returns true; false, changing nothing, when they are not kept.
bool FillStudyMaskOfKeptLabels(State& st);

// `n` rounds of the exchange of labels: a draw over a, a draw over b, and
// a[i] and b[j] exchanged when both hold entries. The seeds of a block of
// rounds are worked out first, eight lanes side by side (seed k + 8 follows
// from seed k in one step): the sequence of drawing one after another.
template <class Entry>
void ExchangeRounds(Generator& g, long long n, std::vector<Entry>& a, std::vector<Entry>& b) {
    struct Step {
        std::uint32_t mul = 1, add = 0;
    };
    constexpr int kLanes = 8;
    constexpr Step kLane = [] {
        Step s;
        for (int i = 0; i < kLanes; ++i) s = {s.mul * 134775813u, s.add * 134775813u + 1u};
        return s;
    }();
    constexpr long long kBlock = 2048;
    const auto na = static_cast<std::uint32_t>(a.size()), nb = static_cast<std::uint32_t>(b.size());
    const bool swap = na > 0 && nb > 0;
    std::uint32_t seeds[2 * kBlock];
    while (n > 0) {
        const int rounds = static_cast<int>(std::min(n, kBlock));
        const int draws = 2 * rounds;
        std::uint32_t seed = g.seed;
        const int first = std::min(draws, kLanes);
        for (int d = 0; d < first; ++d) seeds[d] = seed = seed * 134775813u + 1u;
        for (int d = kLanes; d < draws; ++d) seeds[d] = seeds[d - kLanes] * kLane.mul + kLane.add;
        g.seed = seeds[draws - 1];
        g.drawn += static_cast<std::uint64_t>(draws);
        if (swap)
            for (int r = 0; r < rounds; ++r) {
                const auto i = static_cast<std::uint32_t>((static_cast<std::uint64_t>(na) * seeds[2 * r]) >> 32);
                const auto j = static_cast<std::uint32_t>((static_cast<std::uint64_t>(nb) * seeds[2 * r + 1]) >> 32);
                std::swap(a[i], b[j]);
            }
        n -= rounds;
    }
}
