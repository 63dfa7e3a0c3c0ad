// Ticks and labels of the chart axes.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "gui/axis_ticks.h"
#include "platform/axis_step.h"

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
        // Increments that are not round take the nearest round step.
        {0, 4, 1.3, 50, "0 1 2 3 4"},
        {0, 3.5, 1.1, 50, "0 1 2 3"},
        {-0.0673412, 4.3, 0.87, 50, "0 1 2 3 4"},
        {-1, 1, 0.3, 50, "-1 -0.75 -0.5 -0.25 0 0.25 0.5 0.75 1"},
        {-2.2, -0.45, 0.4, 50, "-2 -1.5 -1 -0.5"},
        {0, 1.43, 0.3, 50, "0 0.25 0.5 0.75 1 1.25"},
        {0, 9.5, 3, 50, "0 2 4 6 8"},  // a whole increment stays whole
        // Ends on ticks are kept; a sum of steps would miss 0 by 1e-16.
        {-0.6, 0.6, 0.2, 50, "-0.6 -0.4 -0.2 0 0.2 0.4 0.6"},
        {0.000012, 0.000047, 0.00001, 50, "0.00002 0.00003 0.00004"},
        // No increment: a round step of 1, 2 or 5 for about five labels.
        {0, 10, 0, 50, "0 2 4 6 8 10"},
        {0, 40, 0, 50, "0 10 20 30 40"},
        // Too many for the room: the next round steps.
        {0, 5947.7, 0.2, 10, "0 1000 2000 3000 4000 5000"},
        {0, 3, 0.1, 4, "0 1 2 3"},
        {-1, 1, 0.3, 5, "-1 -0.5 0 0.5 1"},
        {0, 9.9, 2, 4, "0 2.5 5 7.5"},
        // Whole numbers (distance classes, counts) skip 2.5.
        {0, 15, 2, 4, "0 5 10 15"},
        {0, 15, 0, 4, "0 5 10 15"},
        // Nothing to label.
        {1, 1, 0.1, 50, ""},
        {2, 1, 0.1, 50, ""},
        {0, inf, 1, 50, ""},
    };
    for (const auto& c : cases) {
        const AxisTicks t = ComputeAxisTicks(c.min, c.max, c.increment, c.maxTicks);
        EXPECT_EQ(Labels(t), c.labels) << c.min << " .. " << c.max << " by " << c.increment;
        EXPECT_LE(static_cast<int>(t.ticks.size()), c.maxTicks);
        EXPECT_TRUE(t.ticks.empty() || IsRoundAxisStep(t.step)) << t.step;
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

// A few pixels beyond each end, so that a point marker at the end is whole.
TEST(AxisTicks, ShownRangeKeepsAMarginOfPixels) {
    const ShownRange r = RangeWithMargin(0, 10, 108, 4);  // 100 pixels for the range
    EXPECT_DOUBLE_EQ(r.min, -0.4);
    EXPECT_DOUBLE_EQ(r.max, 10.4);
    const ShownRange neg = RangeWithMargin(-2, -1, 58, 4);
    EXPECT_DOUBLE_EQ(neg.min, -2.08);
    EXPECT_DOUBLE_EQ(neg.max, -0.92);
    // No room for a margin, or no range: as it is.
    const ShownRange narrow = RangeWithMargin(0, 10, 16, 4), empty = RangeWithMargin(3, 3, 200, 4);
    EXPECT_EQ(narrow.min, 0);
    EXPECT_EQ(narrow.max, 10);
    EXPECT_EQ(empty.min, 3);
    EXPECT_EQ(empty.max, 3);
}
