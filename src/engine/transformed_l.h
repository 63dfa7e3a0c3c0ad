#pragma once
// The memory of the cumulative L-function removed: every curve of a group
// starts from the envelopes' midpoint at the scale r* and keeps only its own
// increase of K(r) = c (r + L(r) - r)^2 beyond r*.
#include <vector>

// The value of pi used by the transformation.
inline constexpr double kTransPi = 3.1416;

// curve[r] for r = rStar..radMax transformed into out[r] so that out[rStar]
// equals midpoint; out keeps its other entries. Needs rStar <= radMax and
// curve and out of at least radMax + 1 entries.
template <class Out>
void TransformLCurve(const std::vector<double>& curve, int rStar, int radMax, double midpoint, std::vector<Out>& out);

extern template void TransformLCurve<double>(const std::vector<double>&, int, int, double, std::vector<double>&);
extern template void TransformLCurve<float>(const std::vector<double>&, int, int, double, std::vector<float>&);
