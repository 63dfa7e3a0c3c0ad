#pragma once
class TForm1;
struct State;

// The points of pattern 1 (layer 0) or 2 (layer 1) of PatternGrid over cells
// 1..GridNX x 1..GridNY. A cell below 0 (the -1 outside the study area of a
// grid read back from the temporary files) holds no point.
long long PatternPointTotal(const State& st, int layer);

// Makes pattern 2 the first pattern and pattern 1 the second: swaps the two
// layers of PatternGrid (PatternGridCopy gets the swapped grid too) and, for
// coded maps in point-pattern mode, the category codes, their edit fields and
// the real-shape choice. With an empty pattern or no study area it shows a
// message, leaves everything as it was and keeps the answer in MessageResult.
// Returns whether the patterns were exchanged.
bool ExchangePatterns(TForm1& form);

