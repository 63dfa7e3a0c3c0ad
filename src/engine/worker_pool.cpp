#include "engine/worker_pool.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Set on a thread while it runs a task: a call from there runs inline, since
// the pool it would wait for is busy with the call it is part of.
thread_local bool t_inTask = false;

void RunTask(const std::function<void(int)>& task, int index, std::exception_ptr& failure) {
    try {
        task(index);
    } catch (...) {
        failure = std::current_exception();
    }
}

// The failure of the lowest task that failed, so that the one reported does
// not depend on which thread was quicker.
void RethrowFirst(std::vector<std::exception_ptr>& failures) {
    for (std::exception_ptr& f : failures)
        if (f) {
            const std::exception_ptr first = f;
            failures.clear();
            std::rethrow_exception(first);
        }
}

class WorkerPool {
public:
    ~WorkerPool() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        for (auto& t : workers_) t.join();
    }

    void Run(int n, const std::function<void(int)>& task) {
        std::lock_guard<std::mutex> one(runMutex_);
        while (static_cast<int>(workers_.size()) < n - 1) {
            const int index = static_cast<int>(workers_.size()) + 1;
            workers_.emplace_back([this, index] { Loop(index); });
        }
        failures_.assign(static_cast<std::size_t>(n), nullptr);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            task_ = &task;
            wanted_ = n;
            remaining_ = n - 1;
            ++generation_;
        }
        wake_.notify_all();
        t_inTask = true;
        RunTask(task, 0, failures_[0]);
        t_inTask = false;
        {
            // Also after a failure: the workers still use `task`.
            std::unique_lock<std::mutex> lock(mutex_);
            done_.wait(lock, [this] { return remaining_ == 0; });
            task_ = nullptr;
        }
        RethrowFirst(failures_);
    }

private:
    void Loop(int index) {
        t_inTask = true;
        std::uint64_t seen = 0;
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
            if (stop_) return;
            seen = generation_;
            if (index >= wanted_) continue;
            const std::function<void(int)>* task = task_;
            lock.unlock();
            RunTask(*task, index, failures_[static_cast<std::size_t>(index)]);
            lock.lock();
            if (--remaining_ == 0) done_.notify_one();
        }
    }

    std::mutex runMutex_, mutex_;
    std::condition_variable wake_, done_;
    std::vector<std::thread> workers_;
    const std::function<void(int)>* task_ = nullptr;
    std::vector<std::exception_ptr> failures_;  // per task, each written by its own thread
    int wanted_ = 0, remaining_ = 0;
    std::uint64_t generation_ = 0;
    bool stop_ = false;
};

}  // namespace

void RunInParallel(int n, const std::function<void(int)>& task) {
    if (n <= 1) {
        task(0);
        return;
    }
    if (t_inTask) {
        std::vector<std::exception_ptr> failures(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) RunTask(task, i, failures[static_cast<std::size_t>(i)]);
        RethrowFirst(failures);
        return;
    }
    static WorkerPool pool;
    pool.Run(n, task);
}

int HardwareThreads() {
    if (const char* env = std::getenv("TESSAVO_THREADS")) {
        char* end = nullptr;
        const long n = std::strtol(env, &end, 10);
        if (end != env && *end == '\0' && n >= 1) return static_cast<int>(std::min<long>(n, 1024));
    }
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : static_cast<int>(n);
}
