#pragma once
// Jobs evaluated on worker threads while the caller prepares the next ones;
// the caller takes the finished jobs back in the order it submitted them.
// With no workers a job is evaluated in Submit, on the caller's thread.
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class OrderedPipeline {
public:
    struct Job {
        virtual ~Job() = default;
        std::function<void()> work;
        bool done = false;
        std::exception_ptr failure;
    };

    explicit OrderedPipeline(int workers);
    ~OrderedPipeline();
    OrderedPipeline(const OrderedPipeline&) = delete;
    OrderedPipeline& operator=(const OrderedPipeline&) = delete;

    void Submit(std::shared_ptr<Job> job);
    // A job started before the jobs that wait to be started (those set aside
    // in their order) and not taken back: it is waited for with Wait alone,
    // and not Pending. No worker is woken for it: the next one to look for
    // work starts it, woken by a Submit or a Wait, or done with a job.
    void SubmitAside(std::shared_ptr<Job> job);
    // Waits until the job (submitted, taken back or not) is done; rethrows
    // what its work threw.
    void Wait(Job& job);
    // Jobs submitted and not yet taken back.
    int Pending() const { return static_cast<int>(order_.size()); }
    // The oldest pending job once it is done (waiting for it when `wait`),
    // else null. Rethrows what its work threw.
    std::shared_ptr<Job> TakeOldest(bool wait);

private:
    void Loop();
    // Without workers: runs the job here and says so.
    bool RanHere(Job& job);

    std::mutex mutex_;
    std::condition_variable work_, done_;
    std::deque<std::shared_ptr<Job>> queue_;  // not yet started
    std::deque<std::shared_ptr<Job>> aside_;  // set aside, not yet started
    std::deque<std::shared_ptr<Job>> order_;  // submitted, not taken back
    std::vector<std::thread> workers_;
    bool stop_ = false;
};
