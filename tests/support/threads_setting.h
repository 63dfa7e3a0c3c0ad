/*
 * The constructor notes the current value before setting its own, and the destructor writes it
 * back, so nested scopes unwind in order.
 */
#pragma once
#include <cstdlib>
#include <string>

// Sets TESSAVO_THREADS for a scope (nullptr: unset) and puts back what was there.
class ThreadsSetting {
public:
    explicit ThreadsSetting(const char* threads) {
        // Copied into a string, since a later setenv may invalidate getenv's pointer.
        if (const char* old = std::getenv("TESSAVO_THREADS")) old_ = old, had_ = true;
        Set(threads);
    }
    ~ThreadsSetting() { Set(had_ ? old_.c_str() : nullptr); }
    ThreadsSetting(const ThreadsSetting&) = delete;
    ThreadsSetting& operator=(const ThreadsSetting&) = delete;

private:
    static void Set(const char* threads) {
        if (threads)
            setenv("TESSAVO_THREADS", threads, 1);
        else
            unsetenv("TESSAVO_THREADS");
    }

    std::string old_;
    bool had_ = false;
};
