// The worker pool: a failing task reaches the caller only after every task has
// ended, the pool serves the next call as before, and a call from inside a
// task runs there instead of waiting for the pool it occupies.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/worker_pool.h"

namespace {

using namespace std::chrono_literals;

// Runs `body` on a thread of its own; a body that has not ended after the
// timeout is taken for a deadlock, reported, and the program ends at once
// (the stuck threads could never be joined).
void WithinTimeout(const char* what, const std::function<void()>& body) {
    std::packaged_task<void()> run(body);
    std::future<void> done = run.get_future();
    std::thread thread(std::move(run));
    if (done.wait_for(30s) != std::future_status::ready) {
        std::fprintf(stderr, "%s: no end after 30 s, a deadlock\n", what);
        std::fflush(stderr);
        std::_Exit(1);
    }
    thread.join();
    done.get();
}

// Every task of a call runs once: the count per index.
void ExpectEveryTaskOnce(int n) {
    std::vector<std::atomic<int>> runs(static_cast<std::size_t>(n));
    RunInParallel(n, [&](int i) { runs[static_cast<std::size_t>(i)]++; });
    for (int i = 0; i < n; ++i) EXPECT_EQ(runs[static_cast<std::size_t>(i)].load(), 1) << "task " << i << " of " << n;
}

struct FailureCase {
    const char* what;
    std::vector<int> throwing;  // the tasks that throw, each after `delay` ms times its rank in this list
    int delay;
    const char* reported;  // the message the caller receives
};

}  // namespace

TEST(WorkerPool, AFailingTaskReachesTheCallerAfterEveryTaskHasEnded) {
    constexpr int n = 4;
    const FailureCase cases[] = {
        {"task 0 at once, the workers still busy", {0}, 0, "task 0"},
        {"a worker at once, task 0 still busy", {2}, 0, "task 2"},
        {"the last worker", {3}, 0, "task 3"},
        {"two workers, the higher first", {3, 1}, 30, "task 1"},
        {"task 0 after a worker", {2, 0}, 30, "task 0"},
        {"every task", {0, 1, 2, 3}, 0, "task 0"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        WithinTimeout(c.what, [&] {
            SCOPED_TRACE(c.what);
            std::atomic<int> ended{0};
            std::atomic<int> endedAtCatch{-1};
            std::string message;
            const std::function<void(int)> task = [&](int i) {
                for (std::size_t rank = 0; rank < c.throwing.size(); ++rank)
                    if (c.throwing[rank] == i) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(c.delay * static_cast<int>(rank)));
                        ended++;
                        throw std::runtime_error("task " + std::to_string(i));
                    }
                std::this_thread::sleep_for(50ms);
                ended++;
            };
            try {
                RunInParallel(n, task);
            } catch (const std::runtime_error& e) {
                endedAtCatch = ended.load();
                message = e.what();
            }
            // Left running, a task would outlive `task` and `ended`.
            for (int waited = 0; ended.load() < n && waited < 2000; ++waited) std::this_thread::sleep_for(1ms);
            EXPECT_EQ(endedAtCatch.load(), n);
            EXPECT_EQ(message, c.reported);
        });
        ExpectEveryTaskOnce(n);
        ExpectEveryTaskOnce(2);
    }
}

TEST(WorkerPool, ACallFromInsideATaskRunsThereAndCompletes) {
    for (const int caller : {0, 1, 3}) {
        const std::string what = "inner call from task " + std::to_string(caller);
        SCOPED_TRACE(what);
        WithinTimeout(what.c_str(), [&] {
            SCOPED_TRACE(what);
            constexpr int n = 4, inner = 3;
            std::vector<std::atomic<int>> innerRuns(inner);
            std::atomic<bool> sameThread{true};
            std::atomic<int> outerRuns{0};
            RunInParallel(n, [&](int i) {
                outerRuns++;
                if (i != caller) return;
                const std::thread::id here = std::this_thread::get_id();
                RunInParallel(inner, [&](int k) {
                    innerRuns[static_cast<std::size_t>(k)]++;
                    if (std::this_thread::get_id() != here) sameThread = false;
                });
            });
            EXPECT_EQ(outerRuns.load(), n);
            for (int k = 0; k < inner; ++k) EXPECT_EQ(innerRuns[static_cast<std::size_t>(k)].load(), 1) << "inner " << k;
            EXPECT_TRUE(sameThread.load());
        });
        ExpectEveryTaskOnce(4);
    }
}

TEST(WorkerPool, AFailureInsideAnInnerCallReachesTheOuterCaller) {
    WithinTimeout("failing nested call", [] {
        std::atomic<int> innerRuns{0};
        std::string message;
        try {
            RunInParallel(3, [&](int i) {
                if (i != 2) return;
                RunInParallel(3, [&](int k) {
                    innerRuns++;
                    if (k == 1) throw std::runtime_error("inner 1");
                });
            });
        } catch (const std::runtime_error& e) {
            message = e.what();
        }
        EXPECT_EQ(message, "inner 1");
        EXPECT_EQ(innerRuns.load(), 3);  // every inner task ran, as in the pool
    });
    ExpectEveryTaskOnce(3);
}
