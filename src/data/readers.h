#pragma once
// Readers of the user's data files into the shared state.
//
// Every reader parses and checks the whole file into local buffers before it
// touches the state. A file that cannot be read (missing, not numbers, empty
// or oversized grid, too few numbers on a line, a cell outside the header's
// bounds) is refused as a data step (data/data_step.h): one message box
// "   Error!!   " naming the file and line, the answer in MessageResult, and
// the previous grids, arrays and dimensions as they were.
#include <string>

class TForm1;
struct State;

// Largest grid (cells) that a reader allocates.
inline constexpr long long kMaxGridCells = 25'000'000;
// Most points a pattern may hold, in all and so in one cell: every simulation
// places each of them, and the counting engine's products of counts stay
// exact. A file beyond it is refused at the line that passes it.
inline constexpr long long kMaxPatternPoints = 10'000'000;
// Largest distance class a user may ask for: the counting engine keeps a
// table of (2 rmax + 1)^2 offsets.
inline constexpr int kMaxRadMax = 2500;

// A list ("list") or matrix ("matrix", *.asc or *.dat) file on the cell grid.
void ReadDataFile(TForm1& form, const std::string& fileName, const std::string& format);
// The same files laid onto a grid of cell size CellSize.
void ReadScaledDataFile(TForm1& form, const std::string& fileName, const std::string& format);
// A list of point coordinates with a grid of cell size CellSize laid over it.
// allocateGrids false keeps PatternGrid and StudyMask (growing them if needed).
void ReadPointListFile(TForm1& form, const std::string& fileName, bool shapeCheck, bool allocateGrids);
// Line 1 of a list data file: the grid size; a list that does not cover every
// cell switches the study area to "habitat".
void ReadListFileHeader(TForm1& form, const std::string& fileName);

// Which reader a data file is meant for.
enum class DataFileReader { Grid, Scaled, Points };
struct DataFileGrid {
    int nx = 0, ny = 0;
};
// Parses and checks the file as that reader would under these settings
// (cell size, data mode, codes, analysis mode) and stores nothing: the grid
// it would lay out, or the reader's TessavoError where it would refuse.
DataFileGrid CheckDataFile(const State& settings, const std::string& fileName, const std::string& format,
                           DataFileReader reader);
