#pragma once
// Paces the turns of the message loop inside a long computation: a loop asks
// Due() as often as it likes (a clock read) and gives the message loop a turn
// when it says so, so that the window answers at least every 100 ms without
// a turn after every small step.
#include <time.h>

#include <chrono>

// The monotonic clock as the kernel last ticked it (a few ms apart), read at
// a third of the cost of the fine one: enough to pace turns 40 ms apart.
struct CoarseClock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<CoarseClock>;
    static constexpr bool is_steady = true;
    static time_point now() noexcept {
#ifdef CLOCK_MONOTONIC_COARSE
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
        return time_point(duration(static_cast<rep>(t.tv_sec) * 1000000000 + t.tv_nsec));
#else
        return time_point(std::chrono::duration_cast<duration>(std::chrono::steady_clock::now().time_since_epoch()));
#endif
    }
};

class TurnPacer {
public:
    using Clock = CoarseClock;
    static constexpr std::chrono::milliseconds kInterval{40};

    // True once kInterval has passed since the start or the last turn; the
    // caller then takes its turn.
    bool Due() {
        const Clock::time_point now = Clock::now();
        if (now - last_ < kInterval) return false;
        last_ = now;
        return true;
    }

private:
    Clock::time_point last_ = Clock::now();
};
