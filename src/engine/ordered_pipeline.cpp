#include "engine/ordered_pipeline.h"

OrderedPipeline::OrderedPipeline(int workers) {
    for (int i = 0; i < workers; ++i) workers_.emplace_back([this] { Loop(); });
}

OrderedPipeline::~OrderedPipeline() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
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
        job.failure = std::current_exception();
    }
}
}  // namespace

void OrderedPipeline::Submit(std::shared_ptr<Job> job) {
    order_.push_back(job);
    Queue(std::move(job), false);
}

void OrderedPipeline::SubmitAside(std::shared_ptr<Job> job) { Queue(std::move(job), true); }

void OrderedPipeline::Queue(std::shared_ptr<Job> job, bool first) {
    if (workers_.empty()) {
        RunJob(*job);
        job->done = true;
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (first)
            queue_.push_front(std::move(job));
        else
            queue_.push_back(std::move(job));
    }
    work_.notify_one();
}

void OrderedPipeline::Wait(Job& job) {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [&] { return job.done; });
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
    order_.pop_front();
    if (job->failure) std::rethrow_exception(job->failure);
    return job;
}

void OrderedPipeline::Loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        work_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (stop_) return;  // pending jobs are not wanted any more
        std::shared_ptr<Job> job = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        RunJob(*job);
        lock.lock();
        job->done = true;
        done_.notify_all();
    }
}
