#pragma once
// An independent copy of the generator formula, for tests that follow its draws.
#include <cstdint>

struct Lcg {
    std::uint32_t seed = 0;
    std::uint32_t Draw(std::uint32_t n) {
        seed = static_cast<std::uint32_t>(seed * 134775813ull + 1ull);
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>(n) * seed) >> 32);
    }
};
