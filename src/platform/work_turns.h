#pragma once
// Turns of the message loop inside the long steps of a run that know nothing
// of the window: the text readers and writers call WorkTurn() at every line
// end, the map drawers once per column. While a run holds a WorkTurns scope
// on its thread, such a call gives the message loop a turn once 40 ms have
// passed since the last turn (any turn of the window counts, see NoteTurn);
// elsewhere, on other threads and inside a turn, it does nothing.
// A WorkTurn only turns: Stop is heard where the run checks for it.
#include <functional>

#include "platform/turn_pacer.h"

class WorkTurns {
public:
    explicit WorkTurns(std::function<void()> turn);
    ~WorkTurns();
    WorkTurns(const WorkTurns&) = delete;
    WorkTurns& operator=(const WorkTurns&) = delete;

private:
    friend void WorkTurn();
    friend bool InWorkTurn();
    friend void NoteTurn();
    friend void WhileTurning(const std::function<void()>& blocking);
    std::function<void()> turn_;
    TurnPacer pacer_;
    WorkTurns* outer_;
    bool turning_ = false;
};

// No work turns while it lives: for loops that give their turns themselves
// at points of their own, such as the Monte-Carlo loop after each realisation.
class WorkTurnsPaused {
public:
    WorkTurnsPaused();
    ~WorkTurnsPaused();
    WorkTurnsPaused(const WorkTurnsPaused&) = delete;
    WorkTurnsPaused& operator=(const WorkTurnsPaused&) = delete;

private:
    WorkTurns* paused_;
};

// A turn when one is due (see above).
void WorkTurn();
// True during the turn that a WorkTurn gives.
bool InWorkTurn();
// The window had a turn: the next WorkTurn is due 40 ms from now.
void NoteTurn();
// Runs `blocking` (a call that may take long and touches nothing of the
// window, such as syncing a file to the disk) on another thread while this
// one gives the message loop its turns; without a scope it runs here.
// Rethrows what `blocking` threw.
void WhileTurning(const std::function<void()>& blocking);
