/*
 * Splits a step into a mantissa and a power of ten, snaps the mantissa to a round value and
 * multiplies them back; an unusable step yields 0 or false.
 */
#include "platform/axis_step.h"

#include <cmath>
#include <initializer_list>

namespace {
// The mantissa of a step in [1, 10) and its power of ten.
bool Split(double step, double& mantissa, double& power) {
    // Written as a negation so that NaN fails too.
    if (!(step > 0) || !std::isfinite(step)) return false;
    power = std::pow(10.0, std::floor(std::log10(step)));
    mantissa = step / power;
    if (mantissa >= 10) mantissa /= 10, power *= 10;  // log10 rounding
    if (mantissa < 1) mantissa *= 10, power /= 10;
    return true;
}

// Boundaries between neighbouring round mantissas are their geometric means.
double Nearest(double mantissa, bool quarter) {
    if (mantissa < std::sqrt(2.0)) return 1;
    if (quarter) {
        if (mantissa < std::sqrt(5.0)) return 2;
        if (mantissa < std::sqrt(12.5)) return 2.5;
    } else if (mantissa < std::sqrt(10.0)) {
        return 2;
    }
    // 80 has mantissa 8, above 7.07, so it becomes 10 * 10 = 100.
    if (mantissa < std::sqrt(50.0)) return 5;
    return 10;
}
}  // namespace

double RoundAxisStep(double raw) {
    double m, p;
    if (!Split(raw, m, p)) return 0;
    return Nearest(m, true) * p;
}

double WholeAxisStep(double raw) {
    double m, p;
    if (!Split(raw, m, p)) return 0;
    // Without this, 0.3 would give 0.2, a fraction.
    if (raw < 1) return 1;
    return Nearest(m, false) * p;
}

bool IsRoundAxisStep(double step) {
    double m, p;
    if (!Split(step, m, p)) return false;
    // 10 catches steps a hair under a power of ten, whose mantissa is just below 10.
    for (double r : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (std::fabs(m - r) <= 1e-9 * r) return true;
    return false;
}
