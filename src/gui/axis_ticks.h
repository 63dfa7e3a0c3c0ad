#pragma once
// Where a chart axis puts its labelled ticks, and what the labels read.
//
// Ticks lie at whole multiples of the step, so labels are round numbers and
// 0 is one of them whenever it lies in the range. The step is the axis's
// increment; an increment of 0 (or one that is not a number) gets a round step
// of 1, 2 or 5 times a power of ten giving about five labels. When more than
// `maxTicks` labels would fit in the range, the step grows by the smallest
// factor of 2, 5, 10, 20, 50, ... that brings them down to `maxTicks`, so the
// ticks stay multiples of the increment and their number is always bounded.
// Each value is computed as k * step (never summed up), and every label of one
// axis has the same number of decimals before trailing zeros are dropped.
#include <string>
#include <vector>

struct AxisTick {
    double value;
    std::string label;
};

struct AxisTicks {
    double step = 0;
    std::vector<AxisTick> ticks;
};

// Ticks of the range [minimum, maximum]; none when the range is empty or not finite.
AxisTicks ComputeAxisTicks(double minimum, double maximum, double increment, int maxTicks);

// A round step (1, 2 or 5 times a power of ten) for about `labels` labels over a span.
double RoundStepForSpan(double span, int labels);
