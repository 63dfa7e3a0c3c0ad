#pragma once
#include <atomic>
#include <cstdint>

// The handlers fired so far in the windows of one program. What a run keeps
// (engine/occupied_cells.h) holds only while no handler has run since it was
// made. Counted on the window's thread, read on any.
class HandlerCount {
public:
    HandlerCount() = default;
    HandlerCount(const HandlerCount& other) : count_(other.Now()) {}
    HandlerCount& operator=(const HandlerCount& other) {
        count_.store(other.Now(), std::memory_order_relaxed);
        return *this;
    }
    void Note() { count_.fetch_add(1, std::memory_order_relaxed); }
    std::uint64_t Now() const { return count_.load(std::memory_order_relaxed); }

private:
    std::atomic<std::uint64_t> count_{0};
};
