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
