#pragma once
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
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

// The indices of `rounds` rounds of the exchange of labels (2 * rounds
// entries: a draw over na, a draw over nb) from the draws after `seed`, which
// becomes the seed after the last. Seed k + n follows from seed k in one
// step: n lanes side by side, the sequence of drawing one after another.
void ExchangeDraws(std::uint32_t& seed, int rounds, std::uint32_t na, std::uint32_t nb, std::uint32_t* index);

// `n` rounds of the exchange of labels: a draw over a, a draw over b, and
// a[i] and b[j] exchanged when both hold entries.
template <class Entry>
void ExchangeRounds(Generator& g, long long n, std::vector<Entry>& a, std::vector<Entry>& b) {
    constexpr long long kBlock = 2048;
    const auto na = static_cast<std::uint32_t>(a.size()), nb = static_cast<std::uint32_t>(b.size());
    const bool swap = na > 0 && nb > 0;
    std::uint32_t index[2 * kBlock];
    while (n > 0) {
        const int rounds = static_cast<int>(std::min(n, kBlock));
        ExchangeDraws(g.seed, rounds, na, nb, index);
        g.drawn += static_cast<std::uint64_t>(2 * rounds);
        if (swap)
            for (int r = 0; r < rounds; ++r) {
                // Both indices of a round in one load (the first in the low half).
                static_assert(std::endian::native == std::endian::little);
                std::uint64_t ij;
                std::memcpy(&ij, index + 2 * r, sizeof ij);
                std::swap(a[static_cast<std::uint32_t>(ij)], b[static_cast<std::uint32_t>(ij >> 32)]);
            }
        n -= rounds;
    }
}
