#pragma once
#include <cstdint>

// The program's only source of randomness: a 32-bit linear congruential
// generator; a draw in 0..n-1 is the high 32 bits of n * seed.
struct Generator {
    std::uint32_t seed = 0;
    // Draws made so far: what a run foresees the seeds of its next
    // simulations from (not part of the sequence).
    std::uint64_t drawn = 0;
    std::uint32_t Draw(std::uint32_t n) {
        ++drawn;
        seed = seed * 134775813u + 1u;
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>(n) * seed) >> 32);
    }
    // The seed after n more draws, without drawing them (the step applied n
    // times, by squaring).
    void Skip(std::uint64_t n) {
        drawn += n;
        std::uint32_t a = 134775813u, c = 1u, mul = 1u, add = 0u;
        for (; n > 0; n >>= 1) {
            if (n & 1) {
                mul *= a;
                add = add * a + c;
            }
            c = c * a + c;
            a *= a;
        }
        seed = mul * seed + add;
    }
};
