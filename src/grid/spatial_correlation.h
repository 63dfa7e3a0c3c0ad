#pragma once
// Spatial auto- and cross-correlation of the two CellData variables per
// distance class (analysis mode "corr").
//
// Input: CellData over 1..GridNX x 1..GridNY, layer 0 the first variable
// (-9999 = no data: such a cell is neither a centre nor a neighbour), layer 1
// the second variable; RadMax. For every cell with data and every class
// k = Trunc(sqrt(dx^2 + dy^2)) <= RadMax: the mean of the second variable over
// the cells with data of class k around it (0 for an empty class; class 0 is
// the cell itself). Then per class the Pearson correlation over the cells with
// data of the own value with the class-k mean (Stat11[k], k >= 1) and of the
// first variable with the class-k mean (Stat12[k]; Stat12[0] relates the two
// variables of the same cell and is 1.0 when RadMax = 0). Stat11[0] := 1.0.
// A variable that is the same in every cell with data gives correlations 0.
//
// The work file "ctemp.dat" holds one row per cell with data (x, y, the first
// variable, the class means; reals with 17 significant digits, so reading a
// row back gives the same doubles) and is emptied at the end.
//
// Tricks (the results are bit-identical to the plain loops that re-read the
// work file once per class): the grid is copied into a zero-padded array, so
// no neighbour needs a bounds test and a cell without data adds +0.0, an exact
// no-op, to a class sum; offsets and classes beyond the grid's reach are left
// out (their means are 0); the offsets of one dx fall into runs of one class
// along dy, tabulated once per class, and the area of a run is a difference
// of column prefix counts; a block of 16 centres of one column adds, class
// by class, the neighbours of the class one after the other with its 16
// sums in registers (two lanes per vector), so every centre sums its classes
// in the literal order of the offsets (dx outer, dy inner); columns and
// classes run on all cores, in batches of pieces of columns short enough for
// the message loop to get its turns between them. The class means
// of all cells stay in memory up to kClassMeansInMemory values; above that
// they are written in column groups and read back from the work file in
// batches of classes. The text of the work file is formatted a few rows per
// core at a time.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "state/arrays.h"

class TForm1;
struct State;

// Class means (cells x classes) kept in memory before the work file is streamed.
inline constexpr long long kClassMeansInMemory = 32LL << 20;  // 256 MB of doubles

// The offset square clipped to what a grid of nx x ny cells can reach.
struct CorrelationReach {
    int classes;  // the largest class any pair of cells can fall into (at most RadMax)
    int dx, dy;   // the largest offsets that stay inside the grid
};
CorrelationReach CorrelationReachOf(int nx, int ny, int radMax);

// The work file of the correlation analysis.
inline constexpr const char* kCorrelationWorkFile = "ctemp.dat";

// Pearson correlation (divisor N) of X[0..N-1] and Y[0..N-1]: 0 for N = 0, for
// a zero variance and for an array whose entries are all equal.
double PearsonCorrelation(const double* X, const double* Y, int N);
double PearsonCorrelation(const std::vector<double>& X, const std::vector<double>& Y, int N);

// Progress and Stop of an analysis: called between pieces of the work with
// the number of grid columns whose class means are done (GridNX while the
// work file is read back); false ends the analysis.
using CorrelationHeed = std::function<bool(int columnsDone)>;

// The correlograms of the data in CellData, with the progress bar of the
// window. The message loop gets a turn every 40 ms; Stop or Close pressed
// there ends the analysis with false (Stop pressed before the call does not).
bool ComputeSpatialCorrelation(TForm1& form);

// The same without the window: Stat11, Stat12, StudyArea, DataMin, DataMax,
// CellValueMin/Max and the work file. `meansLimit` bounds the class means held
// in memory (tests lower it to exercise the streamed road). When `heed` ends
// the analysis the work file is emptied, Stat11 and Stat12 keep their values
// and the result is false.
bool ComputeSpatialCorrelation(State& st, long long meansLimit = kClassMeansInMemory,
                               const CorrelationHeed& heed = {});
// Stat11 and Stat12 from the rows of "ctemp.dat" (one pass per batch of
// classes); empties the file.
bool CorrelationByDistance(State& st, long long meansLimit = kClassMeansInMemory, const CorrelationHeed& heed = {});

// Stat11[k] and Stat12[k] for the classes listed (each 1..RadMax), and
// Stat12[0], bit for bit as ComputeSpatialCorrelation gives them, with the
// class means of the listed classes in memory and no work file (s11 and s12
// hold at least RadMax + 1 entries; the others are left as they are). False
// when `heed` ends the work.
// (The grid, RadMax and CellData of the analysis, or of a permutation kept.)
struct CorrelationCells {
    int GridNX, GridNY, RadMax;
    const Grid3<double>& CellData;
};
CorrelationCells CellsOf(const State& st);
bool CorrelationOfClasses(const CorrelationCells& cells, const std::vector<int>& classes, std::vector<double>& s11,
                          std::vector<double>& s12, const CorrelationHeed& heed = {});

// Runs `work` with the progress bar of the window and the heed of the
// window (turns every 40 ms, Stop and Close as ComputeSpatialCorrelation
// hears them); returns what `work` returns.
bool WithCorrelationProgress(TForm1& form, const std::function<bool(State&, const CorrelationHeed&)>& work);

// A real in the work file's exponent form: 17 significant digits, at least
// 15 characters wide.
std::string FormatExponent(double v);
