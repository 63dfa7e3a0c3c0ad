#include "gui/axis_ticks.h"

#include <cmath>
#include <cstdio>

#include "platform/axis_step.h"

namespace {
// Decimals that show every multiple of the step exactly: the fewest d for
// which step * 10^d is a whole number, else three significant digits.
int DecimalsFor(double step) {
    for (int d = 0; d <= 12; ++d) {
        const double scaled = step * std::pow(10.0, d);
        // The tolerance is relative, so a tiny step does not pass as the whole number 0. A step of
        // 0.25 gives 0.25, 2.5, 25 and so 2 decimals.
        if (std::fabs(scaled - std::round(scaled)) <= 1e-6 * scaled) return d;
    }
    return std::max(0, 2 - static_cast<int>(std::floor(std::log10(step))));
}

std::string Label(double value, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    std::string s = buf;
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return s;
}

long long TickCount(double lo, double hi, double step, long long& first) {
    const double eps = 1e-9;
    // The slack keeps end ticks that rounding would lose: 0.3 / 0.1 comes out just below 3, and a
    // bare floor would give 2.
    first = static_cast<long long>(std::ceil(lo / step - eps));
    const long long last = static_cast<long long>(std::floor(hi / step + eps));
    return last - first + 1;
}
}  // namespace

double RoundStepForSpan(double span, int labels) {
    if (!(span > 0) || !std::isfinite(span) || labels < 1) return 1;
    const double raw = span / labels, p = std::pow(10.0, std::floor(std::log10(raw)));
    const double m = raw / p;
    // A span of 12 with 5 labels gives raw 2.4, p 1 and m 2.4, hence a step of 2.
    return m < 1.5 ? p : m < 3.5 ? 2 * p : m < 7.5 ? 5 * p : 10 * p;
}

namespace {
// The next round step above a round one: 1 -> 2 -> 2.5 -> 5 -> 10, where an
// axis of whole numbers skips the 2.5 that is not whole.
double NextRoundStep(double step, bool whole) {
    const double p = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    const double m = step / p;
    if (m < 1.5) return 2 * p;
    if (m < 2.25 && (!whole || p >= 10)) return 2.5 * p;
    return m < 4 ? 5 * p : 10 * p;
}
}  // namespace

AxisTicks ComputeAxisTicks(double minimum, double maximum, double increment, int maxTicks) {
    AxisTicks out;
    if (!std::isfinite(minimum) || !std::isfinite(maximum) || !(maximum > minimum)) return out;
    if (maxTicks < 2) maxTicks = 2;
    const double span = maximum - minimum;
    // A whole range with a whole increment, or none, is one of whole numbers
    // (counts, distance classes).
    auto isWhole = [](double v) { return v == std::floor(v); };
    const bool whole = isWhole(minimum) && isWhole(maximum) &&
                       (!(increment > 0) || !std::isfinite(increment) || (increment >= 1 && isWhole(increment)));
    double step = increment;
    // An increment far below the span's own scale is no usable step.
    if (!(step > 0) || !std::isfinite(step) || step < span * 1e-9)
        step = RoundStepForSpan(span, 5);
    else if (!IsRoundAxisStep(step))
        step = step >= 1 && step == std::floor(step) ? WholeAxisStep(step) : RoundAxisStep(step);
    // Far too many labels: the same round step a power of ten larger first.
    if (span / step > 4.0 * maxTicks) step *= std::pow(10.0, std::floor(std::log10(span / step / maxTicks)));
    long long first = 0;
    for (int round = 0; round < 64 && TickCount(minimum, maximum, step, first) > maxTicks; ++round)
        step = NextRoundStep(step, whole);
    const long long count = TickCount(minimum, maximum, step, first);
    const int decimals = DecimalsFor(step);
    out.step = step;
    for (long long k = 0; k < count && k < maxTicks; ++k) {
        double v = static_cast<double>(first + k) * step;
        if (std::fabs(v) < step * 1e-9) v = 0;
        out.ticks.push_back({v, Label(v, decimals)});
    }
    return out;
}

ShownRange RangeWithMargin(double minimum, double maximum, int pixels, int margin) {
    if (!(maximum > minimum) || margin <= 0 || pixels <= 4 * margin) return {minimum, maximum};
    const double unit = (maximum - minimum) / (pixels - 2 * margin);
    return {minimum - margin * unit, maximum + margin * unit};
}
