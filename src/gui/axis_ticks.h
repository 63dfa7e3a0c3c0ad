#pragma once
// Where a chart axis puts its labelled ticks, and what the labels read.
//
// Ticks lie at whole multiples of a round step (1, 2, 2.5 or 5 times a power
// of ten), so labels are round numbers and 0 is one of them whenever it lies
// in the range. The step is the axis's increment when that is round, else the
// round step nearest to it (a whole one for a whole increment: 3 gives 2, not
// 2.5); an increment of 0 (or one that is not a number)
// gets a step of 1, 2 or 5 times a power of ten giving about five labels.
// When more than `maxTicks` labels would fit in the range, the step grows to
// the next round steps (1 -> 2 -> 2.5 -> 5 -> 10 ...; a range of whole
// numbers with a whole increment, or none, skips the 2.5 that is not whole)
// until they fit, so their number is always bounded. Each value is computed
// as k * step (never summed up), and every label of one axis has the same
// number of decimals before trailing zeros are dropped.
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

// The range that an axis of `pixels` length shows for [minimum, maximum] so
// that `margin` pixels lie beyond each end: a point marker at an end of the
// range is drawn whole, not cut in half by the frame.
struct ShownRange {
    double min, max;
};
ShownRange RangeWithMargin(double minimum, double maximum, int pixels, int margin);
