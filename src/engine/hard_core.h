#pragma once
struct State;

// Hard (or soft) core of the null models: may a point of `pattern` (1 or 2)
// be placed in cell (x, y)? Looks only at the points already in PatternGrid
// and compares the candidate with its single nearest occupied cell within
// Trunc(2 max(R1, R2)) + 1 cells (ties: the later cell in x-outer, y-inner
// order). Core distance: 2 R1 for pattern 1; R1 + R2 (neighbour holds
// pattern 1) or 2 R2 (pattern 2 only) for pattern 2. Closer than the core,
// the point is accepted with probability (d/c)^(1/E), one draw in 1..1000;
// E <= 0 is a strict core.
bool HardCoreAccept(State& st, int x, int y, int pattern);
