/*
 * Moves a curve by a constant in K space and takes the root back to L, for double and float
 * output.
 */
#include "engine/transformed_l.h"

#include <cmath>

template <class Out>
void TransformLCurve(const std::vector<double>& curve, int rStar, int radMax, double midpoint, std::vector<Out>& out) {
    const double c = kTransPi;
    const double kRef = c * (rStar + midpoint) * (rStar + midpoint);
    const double k0 = c * (rStar + curve[rStar]) * (rStar + curve[rStar]);
    for (int r = rStar; r <= radMax; ++r) {
        // At r = rStar the last two terms cancel and kRef remains, which gives midpoint back when
        // rStar + midpoint >= 0.
        const double x = kRef - k0 + c * (r + curve[r]) * (r + curve[r]);
        out[r] = static_cast<Out>(x >= 0 ? std::sqrt(x / c) - r : -std::sqrt(-x / c) - r);
    }
}

template void TransformLCurve<double>(const std::vector<double>&, int, int, double, std::vector<double>&);
template void TransformLCurve<float>(const std::vector<double>&, int, int, double, std::vector<float>&);
