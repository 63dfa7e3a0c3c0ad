/*
 * While there are workers, one mutex guards both queues, the stop flag and the done flags. order_
 * is touched without it, so Submit, TakeOldest and Pending belong to one calling thread. RunJob
 * keeps an exception in the job, and Wait or TakeOldest rethrows it on the caller's side.
 */
#include "engine/ordered_pipeline.h"

OrderedPipeline::OrderedPipeline(int workers) {
    for (int i = 0; i < workers; ++i) workers_.emplace_back([this] { Loop(); });
}

OrderedPipeline::~OrderedPipeline() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the lock: a worker that has just found nothing to do could otherwise miss the
        // notify, sleep on and block the join.
        stop_ = true;
    }
    work_.notify_all();
    for (auto& t : workers_) t.join();
}

namespace {
void RunJob(OrderedPipeline::Job& job) {
    try {
        job.work();
    } catch (...) {
        // An exception leaving a worker's thread function would end the program through
        // std::terminate.
        job.failure = std::current_exception();
    }
}
}  // namespace

bool OrderedPipeline::RanHere(Job& job) {
    if (!workers_.empty()) return false;
    RunJob(job);
    job.done = true;
    return true;
}

void OrderedPipeline::Submit(std::shared_ptr<Job> job) {
    order_.push_back(job);
    if (RanHere(*job)) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(job));
    }
    work_.notify_one();
}

void OrderedPipeline::SubmitAside(std::shared_ptr<Job> job) {
    if (RanHere(*job)) return;
    std::lock_guard<std::mutex> lock(mutex_);
    aside_.push_back(std::move(job));
}

void OrderedPipeline::Wait(Job& job) {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!job.done) {
            // It may be set aside with every worker asleep.
            work_.notify_one();
            done_.wait(lock, [&] { return job.done; });
        }
    }
    if (job.failure) std::rethrow_exception(job.failure);
}

std::shared_ptr<OrderedPipeline::Job> OrderedPipeline::TakeOldest(bool wait) {
    if (order_.empty()) return nullptr;
    std::shared_ptr<Job> job = order_.front();
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!job->done) {
            if (!wait) return nullptr;
            done_.wait(lock, [&] { return job->done; });
        }
    }
    // Popped before the rethrow, so a failed job is reported once and the next call goes on to its
    // successor.
    order_.pop_front();
    if (job->failure) std::rethrow_exception(job->failure);
    return job;
}

void OrderedPipeline::Loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        work_.wait(lock, [this] { return stop_ || !aside_.empty() || !queue_.empty(); });
        if (stop_) return;  // pending jobs are not wanted any more
        std::deque<std::shared_ptr<Job>>& from = aside_.empty() ? queue_ : aside_;
        std::shared_ptr<Job> job = std::move(from.front());
        from.pop_front();
        // A job left waiting gets a worker of its own.
        const bool more = !aside_.empty() || !queue_.empty();
        lock.unlock();
        if (more) work_.notify_one();
        RunJob(*job);
        lock.lock();
        // failure is written before done, and done under the lock, so a waiter that has seen done
        // may read failure unlocked.
        job->done = true;
        // Waiters for different jobs share done_; waking just one could reach the wrong one.
        done_.notify_all();
    }
}
