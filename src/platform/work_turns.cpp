/*
 * Lets a long computation give a callback its turn now and then, at the pace of TurnPacer. Scopes
 * nest through a per-thread pointer that WorkTurns and WorkTurnsPaused set and put back, so they
 * must end in reverse order. WhileTurning runs a blocking call on a second thread and takes turns
 * meanwhile.
 */
#include "platform/work_turns.h"

#include <chrono>
#include <exception>
#include <future>
#include <thread>

namespace {
thread_local WorkTurns* gScope = nullptr;
}  // namespace

WorkTurns::WorkTurns(std::function<void()> turn) : turn_(std::move(turn)), outer_(gScope) { gScope = this; }

WorkTurns::~WorkTurns() { gScope = outer_; }

WorkTurnsPaused::WorkTurnsPaused() : paused_(gScope) { gScope = nullptr; }

WorkTurnsPaused::~WorkTurnsPaused() { gScope = paused_; }

void WorkTurn() {
    WorkTurns* s = gScope;
    if (!s || s->turning_ || !s->pacer_.Due()) return;
    // Keeps a WorkTurn reached from within the callback from starting another; Done resets it even
    // when the callback throws.
    s->turning_ = true;
    struct Done {
        WorkTurns* s;
        ~Done() { s->turning_ = false; }
    } done{s};
    s->turn_();
}

bool InWorkTurn() { return gScope && gScope->turning_; }

void NoteTurn() {
    if (WorkTurns* s = gScope) s->pacer_ = TurnPacer();
}

void WhileTurning(const std::function<void()>& blocking) {
    WorkTurns* s = gScope;
    if (!s || s->turning_) {
        blocking();
        return;
    }
    std::packaged_task<void()> task(blocking);
    std::future<void> result = task.get_future();
    std::thread worker(std::move(task));
    // The turns go on while the call runs; a failing turn waits for it.
    try {
        while (result.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) WorkTurn();
    } catch (...) {
        // The blocking call may use the caller's locals, so it must end before they are unwound.
        worker.join();
        throw;
    }
    worker.join();
    result.get();
}
