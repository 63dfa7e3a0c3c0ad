// Ticks and labels of the chart axes.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "gui/axis_ticks.h"

namespace {
std::string Labels(const AxisTicks& t) {
    std::string s;
    for (const AxisTick& tick : t.ticks) s += (s.empty() ? "" : " ") + tick.label;
    return s;
}
}  // namespace

TEST(AxisTicks, LabelsAreWholeMultiplesOfTheIncrementWithZeroInRange) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double min, max, increment;
        int maxTicks;
        const char* labels;
    } cases[] = {
        // A curve from below 0: 0 is labelled, the labels are round.
        {-0.0673412, 4.3, 0.87, 50, "0 0.87 1.74 2.61 3.48"},
        {-1, 1, 0.3, 50, "-0.9 -0.6 -0.3 0 0.3 0.6 0.9"},
        // Ends on ticks are kept; a sum of steps would miss 0 by 1e-16.
        {-0.9, 0.9, 0.3, 50, "-0.9 -0.6 -0.3 0 0.3 0.6 0.9"},
        {-2.2, -0.45, 0.4, 50, "-2 -1.6 -1.2 -0.8"},
        {0.000012, 0.000047, 0.00001, 50, "0.00002 0.00003 0.00004"},
        {0, 1.43, 0.3, 50, "0 0.3 0.6 0.9 1.2"},
        // No increment: a round step of 1, 2 or 5 for about five labels.
        {0, 10, 0, 50, "0 2 4 6 8 10"},
        {0, 40, 0, 50, "0 10 20 30 40"},
        // Too many for the room: a whole multiple of the increment.
        {0, 5947.7, 0.2, 10, "0 1000 2000 3000 4000 5000"},
        {0, 3, 0.1, 4, "0 1 2 3"},
        {-1, 1, 0.3, 5, "-0.6 0 0.6"},
        // Nothing to label.
        {1, 1, 0.1, 50, ""},
        {2, 1, 0.1, 50, ""},
        {0, inf, 1, 50, ""},
    };
    for (const auto& c : cases) {
        const AxisTicks t = ComputeAxisTicks(c.min, c.max, c.increment, c.maxTicks);
        EXPECT_EQ(Labels(t), c.labels) << c.min << " .. " << c.max << " by " << c.increment;
        EXPECT_LE(static_cast<int>(t.ticks.size()), c.maxTicks);
        for (const AxisTick& tick : t.ticks) {
            EXPECT_GE(tick.value, c.min - 1e-9 * (c.max - c.min));
            EXPECT_LE(tick.value, c.max + 1e-9 * (c.max - c.min));
        }
    }
}

TEST(AxisTicks, AnyRangeAndIncrementGiveABoundedNumberOfTicks) {
    const double ranges[][2] = {{0, 1e12}, {-1e-12, 1e-12}, {0, 5947.7}, {-3, 1e9}};
    const double increments[] = {0, 1e-300, 0.2, 1e-7, 7, 1e15};
    for (const auto& r : ranges)
        for (double inc : increments) {
            const AxisTicks t = ComputeAxisTicks(r[0], r[1], inc, 12);
            EXPECT_GE(t.ticks.size(), 1u) << r[0] << " .. " << r[1] << " by " << inc;
            EXPECT_LE(t.ticks.size(), 12u) << r[0] << " .. " << r[1] << " by " << inc;
        }
}
