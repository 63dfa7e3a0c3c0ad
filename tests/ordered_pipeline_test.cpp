// The ordered pipeline: jobs come back in the order they were submitted, and a
// failing job gives its failure at its turn while the jobs after it still come
// back.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/ordered_pipeline.h"

namespace {

struct NumberJob : OrderedPipeline::Job {
    int value = 0;
};

std::shared_ptr<NumberJob> Make(int i, std::atomic<int>& started) {
    auto job = std::make_shared<NumberJob>();
    NumberJob* self = job.get();
    job->work = [self, i, &started] {
        started++;
        // The early jobs end last.
        std::this_thread::sleep_for(std::chrono::milliseconds(i < 3 ? 20 - 5 * i : 0));
        if (i == 4) throw std::runtime_error("job 4");
        self->value = i * i;
    };
    return job;
}

}  // namespace

TEST(OrderedPipeline, JobsComeBackInTheirOrderAFailureAtItsTurn) {
    for (const int workers : {0, 1, 3}) {
        SCOPED_TRACE("workers " + std::to_string(workers));
        std::atomic<int> started{0};
        std::vector<std::string> taken;
        {
            OrderedPipeline pipeline(workers);
            for (int i = 0; i < 8; ++i) pipeline.Submit(Make(i, started));
            while (pipeline.Pending() > 0) {
                try {
                    const auto job = pipeline.TakeOldest(true);
                    taken.push_back(std::to_string(static_cast<NumberJob&>(*job).value));
                } catch (const std::runtime_error& e) {
                    taken.push_back(e.what());
                }
            }
            EXPECT_EQ(pipeline.TakeOldest(true), nullptr);
        }
        EXPECT_EQ(started.load(), 8);
        EXPECT_EQ(taken, (std::vector<std::string>{"0", "1", "4", "9", "job 4", "25", "36", "49"}));
    }
}

// A job set aside starts before the jobs that wait, is never taken back, and
// gives its failure to the one who waits for it.
TEST(OrderedPipeline, JobsAsideStartFirstAndAreOnlyWaitedFor) {
    for (const int workers : {0, 1}) {
        SCOPED_TRACE("workers " + std::to_string(workers));
        std::vector<int> order;  // the job that started, in turn
        std::atomic<bool> release{workers == 0}, holding{false};
        OrderedPipeline pipeline(workers);
        auto job = [&](int i, bool hold) {
            auto j = std::make_shared<NumberJob>();
            j->work = [&order, &release, &holding, i, hold] {
                holding = hold;
                while (hold && !release) std::this_thread::yield();
                order.push_back(i);
                if (i == 9) throw std::runtime_error("aside 9");
            };
            return j;
        };
        // The one worker is held in job 0 while 1 and 2 queue, then 9 aside.
        pipeline.Submit(job(0, true));
        while (workers > 0 && !holding) std::this_thread::yield();
        pipeline.Submit(job(1, false));
        pipeline.Submit(job(2, false));
        const auto aside = job(9, false);
        pipeline.SubmitAside(aside);
        EXPECT_EQ(pipeline.Pending(), 3);
        release = true;
        EXPECT_THROW(pipeline.Wait(*aside), std::runtime_error);
        int taken = 0;
        while (pipeline.TakeOldest(true)) ++taken;
        EXPECT_EQ(taken, 3);
        EXPECT_EQ(order, workers == 0 ? (std::vector<int>{0, 1, 2, 9}) : (std::vector<int>{0, 9, 1, 2}));
    }
    // No worker is woken for jobs set aside: waiting for one starts them.
    OrderedPipeline idle(2);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the workers asleep
    std::atomic<int> ran{0};
    std::vector<std::shared_ptr<NumberJob>> aside;
    for (int i = 0; i < 3; ++i) {
        aside.push_back(std::make_shared<NumberJob>());
        aside.back()->work = [&ran] { ++ran; };
        idle.SubmitAside(aside.back());
    }
    idle.Wait(*aside.back());
    idle.Wait(*aside.front());
    EXPECT_EQ(ran.load(), 3);
}
