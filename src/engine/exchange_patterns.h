#pragma once
class TForm1;

// Makes pattern 2 the first pattern and pattern 1 the second: swaps the two
// layers of PatternGrid (PatternGridCopy gets the swapped grid too) and, for
// coded maps in point-pattern mode, the category codes, their edit fields and
// the real-shape choice. With an empty pattern or no study area it shows a
// message, leaves everything as it was and keeps the answer in MessageResult.
void ExchangePatterns(TForm1& form);
