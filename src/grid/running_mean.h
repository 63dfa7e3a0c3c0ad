#pragma once
// The running mean of a variable over the grid, in rings or circles of every
// radius from the minimal to the maximal one; one file per radius and one
// joined table.
#include <string>

#include "state/arrays.h"

class TForm1;

// Settings of one radius of the running mean.
struct RunningMeanRule {
    bool ring = false;  // "V-B": r - w/2 < d < r + w/2; else "Ripley": d <= r
    int width = 0;      // ring width w
    int radius = 0;     // r
    int minCells = 1;   // cells needed for a mean when r > 0
};

// Largest joined table held in memory, in entries of 4 bytes (256 MB).
inline constexpr long long kMaxJoinedTableEntries = 64LL * 1024 * 1024;

// The means of every cell x = 1..nx, y = 1..ny from the weights (layer 0) and
// values (layer 1) of cellData: 0 outside, -9999 without a mean. The window
// cells are visited in a fixed order (column outer, row inner), so the sums
// are the same for any number of threads. `columnDone` runs on the calling
// thread after each block of columns, with the number of columns done.
void RunningMeanGrid(const Grid3<double>& cellData, int nx, int ny, const RunningMeanRule& rule,
                     Grid2<double>& out, int threads, void (*columnDone)(void*, int) = nullptr,
                     void* context = nullptr);

// The same, cell by cell as the rule is written: the reference of the tests
// and the benchmark.
void RunningMeanGridLiteral(const Grid3<double>& cellData, int nx, int ny, const RunningMeanRule& rule,
                            Grid2<double>& out);

// One radius r with the method keyword ("V-B" or "Ripley") and ring width w:
// CellValue with its range, DataMin, DataMax and DataCellCount.
void ComputeRunningMean(TForm1& form, const std::string& method, int w, int r);

// Reads the data file, computes every radius from EditRmin to EditRmax and
// writes the per-radius files and the joined table.
void WriteRunningMeanMaps(TForm1& form);
