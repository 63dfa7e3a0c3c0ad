#pragma once
// Homogeneity test: moving-window point counts over the study area compared
// with the Poisson distribution of a homogeneous pattern; the same counts
// (optionally Epanechnikov-weighted) are the heterogeneous Poisson intensity.
#include <cstdint>
#include <functional>

#include "model/hooks/homogeneity.h"
#include "state/arrays.h"

class TForm1;
struct State;

// The rule of the moving window: circle radius R (cells), the tested pattern
// (1, 2, or 12 for both), the rule of one point per cell of the null model,
// and the Epanechnikov kernel in place of the plain count.
struct HomogeneityWindowRule {
    int radius = 0;
    int tested = 1;
    bool onePointPerCell = false;
    bool kernel = false;
};

// The number of offsets (dx, dy) within distance R of a cell.
int CircleCellCount(int R);
// The window value of every cell 1..nx x 1..ny (0 outside the study area):
// the count scaled up to a full circle, or the kernel estimate. `counts` are
// the two pattern layers, `mask` the study area. Columns run on `threads`
// threads in pieces; after each batch step(columns done) runs on the calling
// thread, and false from it ends the work (the result is then false). The
// values are those of the cell-by-cell rule bit for bit, for every number of
// threads.
bool HomogeneityWindowValues(const Grid3<int>& counts, const Grid2<std::uint8_t>& mask, int nx, int ny,
                             const HomogeneityWindowRule& rule, Grid2<double>& out, int threads,
                             const std::function<bool(int columns)>& step = {});
// The same by the cell-by-cell rule: every cell of every window.
void HomogeneityWindowValuesLiteral(const Grid3<int>& counts, const Grid2<std::uint8_t>& mask, int nx, int ny,
                                    const HomogeneityWindowRule& rule, Grid2<double>& out);

// ln n! (exact product below 13, Stirling's formula with 2 pi = 6.283 above).
long double LnFactorial(int n);
// ln n!: the exact product below 13, Stirling's formula with the given 2 pi from 13 on.
long double StirlingLnFactorial(int n, long double twoPi);
// Largest k with P(X <= k) <= level for X ~ Poisson(n a) (-1 or 200 at the
// ends), with the mean and P(0) .. P(3).
PoissonQuantile ComputePoissonQuantile(int n, double a, double level);
// The same handed to the window's Poisson panel; returns kmin.
int ComputePoissonKmin(TForm1& form, int n, double a, double level);
// 3/(4R) (1 - d^2/R^2); a radius of 0 keeps only the centre cell (weight 1).
double EpanechnikovKernel(double R, double d);
// CountHistogram from CellValue over the study cells on the HomNodes lattice.
void BuildCountHistogram(State& st);
// The whole test with circle radius R (cells) and one-sided level, or the
// intensity estimate when the window is not in the test's mode.
void HomogeneityTest(TForm1& form, int radius, double level);
// Option A: takes out the cells whose value is <= HomKmin or >= HomKmax.
void RemoveCellsOutsideCountRange(State& st);
// The count range of the range panel (kmin - 1 .. kmax + 1, on every
// nodes-th cell): takes the cells outside it out of the study area, writes the
// temporary grids, draws the maps and shows the count distribution.
void ApplyCountRange(TForm1& form, int kmin, int kmax, int nodes);
