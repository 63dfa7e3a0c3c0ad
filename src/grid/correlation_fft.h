#pragma once
// The correlograms of the correlation analysis estimated by FFT, each value
// with a bound on its distance from the value of ComputeSpatialCorrelation.
//
// Input: CellData over 1..GridNX x 1..GridNY (layer 0 the first variable,
// -9999 = no data; layer 1 the second) and RadMax, as for
// ComputeSpatialCorrelation. The class-k sum of the second variable around a
// centre is the cross-correlation of the grid of second-variable values (0
// where there are no data) with the indicator of the offsets of class k; its
// area, the same with the grid of cells with data. Both are computed on a
// zero-padded grid of Lx x Ly cells (Lx >= GridNX + the reach in x, so that no
// offset wraps onto a cell; sizes of factors 2, 3, 5 and 7) with FFTW.
//
// Assumes the cells with data stay the same from call to call (the
// permutations exchange values between them only; Serves() checks it). Made
// once: the plans, the spectra of the class kernels (real, since the kernels
// are symmetric) and the areas, rounded to integers (exact: the rounding
// error bound below is below 1/4, else the road is not Ready()). Per call: one
// forward transform of the values, per class a product with the kernel's
// spectrum, one inverse transform, the means, and the two Pearson
// correlations with the class-0 means and with the first variable.
//
// The transforms take the values less their mean c (a mean correlates as
// the mean less c where every cell has neighbours of the class; elsewhere c
// is added back). The bound (u = 2^-53, N = Lx Ly, m_k = the offsets of class
// k, a = the values less c): a forward or inverse transform errs by at most
// eta = 16 u (log2 N + 2) times the 2-norm of its input, so the class sums err
// by at most e_k = (2 eta + 2 u) m_k |a|_2 + eta sqrt(m_k) |a|_1 in 2-norm;
// the literal mean of A values errs by at most (A + 2) u max|values|. Means off by d_i move a Pearson correlation by at most
// (pi/2) |d|_2 / (|y~|_2 - |d|_2) (y~ the centred means), and each of the two
// evaluations of the Pearson formula errs by at most
// 4 (n + 5) u (1 + mean|x| / sd x + mean|y| / sd y). The bound is twice the
// sum; a value whose means have no variance well above |d| gets an infinite
// bound. (On the tests' grids the errors stay below a thousandth of it.)
// Where the literal road gives 0 whatever the means (a variable that is the
// same in every cell, a class without any cell), so does this one, with the
// bound 0. Stat12[0] is computed literally.
//
// Classes run on all cores, one inverse transform per class on each worker
// (FFTW's new-array execution with plans made once under a lock, FFTW_ESTIMATE
// so that the plans are the same on every run); the values do not depend on
// the number of threads.
#include <functional>
#include <memory>
#include <vector>

struct CorrelationCells;

// Stat11 and Stat12 for the classes 0..RadMax with the bounds b11 and b12 of
// each value (0 where the value is the literal road's).
struct CorrelogramEstimate {
    std::vector<double> s11, s12, b11, b12;
};

class FftCorrelograms {
public:
    // Prepares for the grid, RadMax and cells with data of `st`;
    // `heed(classesDone)` as for Estimate, and false from it leaves the road
    // not Ready() and Stopped().
    explicit FftCorrelograms(const CorrelationCells& st, const std::function<bool(int)>& heed = {});
    bool Stopped() const;
    ~FftCorrelograms();
    FftCorrelograms(const FftCorrelograms&) = delete;
    FftCorrelograms& operator=(const FftCorrelograms&) = delete;

    // False when this road cannot serve the grid: no class beyond 0, too
    // large for memory or for a transform between two turns, or the areas
    // could not be rounded safely.
    bool Ready() const;
    // The same grid, RadMax and cells with data as at the start.
    bool Serves(const CorrelationCells& st) const;
    // The estimates for the data now in CellData; `heed(classesDone)` runs on
    // this thread between batches of classes, and false from it ends the work
    // (and the result is false).
    // `ws` holds the buffers (one estimate at a time on each workspace: for
    // several at once, one each); without it the estimate uses its own, on
    // all cores.
    struct Workspace;
    struct WorkspaceDeleter {
        void operator()(Workspace* w) const;
    };
    using WorkspacePtr = std::unique_ptr<Workspace, WorkspaceDeleter>;
    WorkspacePtr NewWorkspace(int threads) const;
    bool Estimate(const CorrelationCells& st, CorrelogramEstimate& out, const std::function<bool(int)>& heed = {},
                  Workspace* ws = nullptr) const;

    // Seconds of one Estimate on one core, from the sizes (for the choice of road).
    static double Cost(const CorrelationCells& st);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
