#pragma once
// The running mean of a variable over the grid, in rings or circles of every
// radius from the minimal to the maximal one; one file per radius and one
// joined table.
#include <functional>
#include <string>

#include "model/hooks/grid.h"
#include "platform/errors.h"
#include "state/arrays.h"

class TForm1;
struct State;

// Settings of one radius of the running mean.
struct RunningMeanRule {
    bool ring = false;  // "V-B": r - w/2 < d < r + w/2; else "Ripley": d <= r
    int width = 0;      // ring width w
    int radius = 0;     // r
    int minCells = 1;   // cells needed for a mean when r > 0
};

// Largest joined table held in memory, in entries of 4 bytes (256 MB).
inline constexpr long long kMaxJoinedTableEntries = 64LL * 1024 * 1024;

// The largest radius worth computing on a grid of nx x ny cells: a circle of
// this radius holds the whole grid, a ring beyond it holds no cell.
int LargestRunningMeanRadius(int nx, int ny, bool ring, int width);

// Why the radii rmin..rmax cannot be computed on a grid of nx x ny cells
// (negative, in the wrong order, beyond the grid's reach, a joined table
// beyond the memory limit), or "" when they can.
std::string RunningMeanRadiiProblem(int nx, int ny, long long rmin, long long rmax, bool ring, int width);

// The means of every cell x = 1..nx, y = 1..ny from the weights (layer 0) and
// values (layer 1) of cellData: 0 outside, -9999 without a mean. The window
// cells are visited in a fixed order (column outer, row inner), so the sums
// are the same for any number of threads and any split of the work. The work
// goes in batches of pieces of columns of about 20 ms (grid/column_pieces.h);
// `step` runs on the calling thread after each batch with the number of
// columns completed since its last call, and ends the work when it returns
// false.
// Returns false when `step` ended it.
bool RunningMeanGrid(const Grid3<double>& cellData, int nx, int ny, const RunningMeanRule& rule,
                     Grid2<double>& out, int threads, const std::function<bool(int columns)>& step = {});

// The same, cell by cell as the rule is written: the reference of the tests
// and the benchmark.
void RunningMeanGridLiteral(const Grid3<double>& cellData, int nx, int ny, const RunningMeanRule& rule,
                            Grid2<double>& out);

// One radius of CellData's running mean: CellValue with its range, DataMin,
// DataMax and DataCellCount. The message loop gets a turn every 40 ms;
// returns false when Stop (or Close) was pressed there, with CellValue
// incomplete.
bool ComputeRunningMean(TForm1& form, const RunningMeanRule& rule);

// Stop ended the running means of one variable file of "For special file";
// no message has been shown.
struct RunningMeanStopped : ActionStopped {};

// From the data file read before, computes every radius of the settings and
// writes the per-radius files and the joined table. Stop ends it after the
// files of the radii done so far: with a message for "For one map", with
// RunningMeanStopped for "For special file".
void WriteRunningMeanMaps(TForm1& form, RunningMeanSettings settings);

// Stop or Close was pressed since SimulationIndex was set to 0 at the start
// of the run.
bool RunStopped(const State& st);
