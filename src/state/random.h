#pragma once
#include <cstdint>

// The program's only source of randomness: a 32-bit linear congruential
// generator; a draw in 0..n-1 is the high 32 bits of n * seed.
struct Generator {
    std::uint32_t seed = 0;
    std::uint32_t Draw(std::uint32_t n) {
        seed = seed * 134775813u + 1u;
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>(n) * seed) >> 32);
    }
};
