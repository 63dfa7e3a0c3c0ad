#pragma once
// Integer cross-correlation of two grids per offset, by FFT.
//
// Input: grids a and b of W x H cells (index u * Stride() + v, u < W, v < H)
// holding non-negative integers below 2^53. Output: for every offset (dx, dy)
// with |dx| <= Rx < W and |dy| <= Ry < H, the exact integer
//   h(dx, dy) = sum over cells p of a(p) * b(p + (dx, dy)),
// cells beyond the grid counting 0.
//
// Road: real 2-D transforms (FFTW, double) of size Nx x Ny >= (W + Rx) x
// (H + Ry), so that no wanted offset wraps round; the spectrum A of a is
// kept, and conj(A) B is transformed back for each b. The padding rows
// (u >= W) are not transformed forward, and backward only the 2 Rx + 1 rows
// that are read are made.
//
// Exactness: every h is an integer, so the result is rounded to the nearest
// one, which is exact when the rounding error of the transforms is below 1/2.
// With u = 2^-53 and the relative 2-norm error of one transform taken as
// delta = 16 u (log2 Nx + log2 Ny + 2) (the Cooley-Tukey bound
// log2(N) (mu + gamma_4 (sqrt 2 + mu)) with accurate twiddles is about
// 7 u log2 N; the margin covers the other radices and the real-data passes),
// the error of every entry is at most
//   err <= M (3 delta + 4 u) (1 + O(delta sqrt N)),  M = max(|a|_1 |b|_2, |a|_2 |b|_1),
// from |F a|_inf <= |a|_1 and |F a|_2 = sqrt(N) |a|_2 (ErrorBound has the
// terms in full). Correlate rounds; the ring core calls it only where the
// bound is at most 1/4 and counts the pairs otherwise.
//
// FFTW's planner is not thread-safe: the plans of a size are made once under
// a lock and kept; transforms run on any thread, in buffers of that thread
// (one object per thread at a time).
#include <cstdint>
#include <memory>
#include <mutex>

class OffsetCorrelation {
public:
    OffsetCorrelation(int W, int H, int Rx, int Ry);
    ~OffsetCorrelation();
    OffsetCorrelation(const OffsetCorrelation&) = delete;
    OffsetCorrelation& operator=(const OffsetCorrelation&) = delete;

    // False when memory or plans could not be had; nothing else may be called.
    bool Ready() const { return ready_; }
    // The input grid, all zero when handed out; the transforms keep what it
    // holds, so the next grid is written over it.
    double* Grid();
    int Stride() const;
    int Nx() const;
    int Ny() const;

    // Takes the grid as a.
    void TakeFocal();
    // Takes the grid as b and writes h(dx, dy) to h[(dy + Ry) * sideX + dx + Dx]
    // (Dx >= Rx). `same`: b is a, already taken, and the grid is not read.
    void Correlate(bool same, std::int64_t* h, int sideX, int Dx);
    // The same before rounding, for the tests of the bound.
    void CorrelateUnrounded(bool same, double* h, int sideX, int Dx);

    // The bound on the rounding error of one correlation (see above), from the
    // sums and the sums of squares of a and b.
    static double ErrorBound(int Nx, int Ny, double sumA, double squaresA, double sumB, double squaresB);
    // The transform sizes for a W x H grid and offsets up to Rx, Ry: the
    // smallest products of 2, 3, 5 and 7 (Ny even) that hold W + Rx and H + Ry.
    static int PaddedSize(int need, bool even);

    // Internals, defined in the source.
    struct Plans;
    struct Buffers;

private:
    void ClearScratchTail();
    void Forward(double (*to)[2]);
    template <class Out>
    void Backward(bool same, Out* h, int sideX, int Dx);
    int Rx_, Ry_;
    bool ready_ = false;
    std::shared_ptr<const Plans> plans_;
    Buffers* buffers_;  // the calling thread's
};

// The one lock of FFTW's planner (making and destroying plans is not
// thread-safe, executing them with new arrays is), shared by every FFT road
// of the program.
std::mutex& FftwPlannerLock();
