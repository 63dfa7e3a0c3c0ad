#pragma once
// Round steps for chart axes: labels at multiples of 1, 2 or 5 times a power
// of ten (2.5 where it lies nearer), never of 1.3 or 0.7.

// The round step nearest to `raw` by ratio: 1, 2, 2.5 or 5 times a power of
// ten. 0 for a step that is not a positive finite number.
double RoundAxisStep(double raw);

// A round step for an axis of whole numbers (counts, distance classes):
// 1, 2 or 5 times a power of ten, at least 1. 0 as above.
double WholeAxisStep(double raw);

// True when `step` is one of the round steps above (to a relative 1e-9).
bool IsRoundAxisStep(double step);
