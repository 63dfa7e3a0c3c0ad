#pragma once
// Paces the turns of the message loop inside a long computation: a loop asks
// Due() as often as it likes (a clock read) and gives the message loop a turn
// when it says so, so that the window answers at least every 100 ms without
// a turn after every small step.
#include <chrono>

class TurnPacer {
public:
    using Clock = std::chrono::steady_clock;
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
