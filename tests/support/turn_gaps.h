#pragma once
// The times between the turns of the message loop that a test recorded: the
// program takes a turn every 40 ms, so the typical gap lies below 100 ms; no
// gap may come near the seconds of a frozen window, whatever the load of a
// shared test machine adds to one of them. A build with sanitizers (address,
// undefined behaviour, threads) runs the loops many times slower, and gets
// ten times the room.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr int kTurnRoom = 10;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr int kTurnRoom = 10;
#else
inline constexpr int kTurnRoom = 1;
#endif
#else
inline constexpr int kTurnRoom = 1;
#endif

inline void ExpectTurnsEvery100ms(const std::vector<std::chrono::steady_clock::time_point>& turns) {
    ASSERT_GE(turns.size(), 2u);
    std::vector<std::chrono::steady_clock::duration> gaps;
    for (std::size_t t = 1; t < turns.size(); ++t) gaps.push_back(turns[t] - turns[t - 1]);
    std::sort(gaps.begin(), gaps.end());
    EXPECT_LT(gaps[gaps.size() / 2], kTurnRoom * std::chrono::milliseconds(100)) << "the median gap";
    EXPECT_LT(gaps.back(), kTurnRoom * std::chrono::milliseconds(250)) << "the longest gap";
}
