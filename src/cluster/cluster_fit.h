#pragma once
// The grid-search fit of the cluster process chosen in the cluster panel to
// the observed curves (FitDataG, FitDataL): default ranges at the first fit,
// the scan with the best curves shown at screen rate as it improves, the
// fitted parameters and what they mean, the ridge chart, the parent-count
// questions, the score map (drawn through the engine hooks of the App) and
// the history entry.
//
// Where the input makes a fit meaningless (no study area, r0 outside 1..rmax,
// an empty pattern, an observed curve whose sum of squares is 0 or not a
// number) or no cell of the grid has a defined score, a message says so and
// nothing of the previous fit changes. Returns true when a fit was made.
#include <string>

class TForm1;
struct State;
struct FitHistoryEntry;

bool FitClusterProcess(TForm1& form);

// The scan shows the curves and outputs of a new best at most once a frame
// and the last one always; tests and benches may show every new best, the
// road that ends in the same window and files.
void ShowEveryFitBestForTests(bool every);

// Adds an entry as the newest of the history (all 20 entries after a reset).
void AddFitHistoryEntry(State& st, const FitHistoryEntry& entry);

// The text of a real with `decimals` decimals, without blanks.
std::string FitText(double value, int decimals);
