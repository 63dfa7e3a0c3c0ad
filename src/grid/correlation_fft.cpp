#include "grid/correlation_fft.h"

#include <fftw3.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <new>

#include "engine/offset_correlation.h"
#include "engine/worker_pool.h"
#include "grid/spatial_correlation.h"
#include "platform/pascal.h"
#include "state/grid_wrap.h"
#include "state/state.h"

namespace {

constexpr double kU = 0x1p-53;  // unit roundoff of a double
constexpr double kNoData = -9999;
constexpr double kInfinite = std::numeric_limits<double>::infinity();
// Points of one transform: a few tens of milliseconds, well within a turn.
constexpr long long kMaxTransform = 1LL << 21;
// Doubles kept for the kernel spectra and the scales of the means (256 MB).
constexpr long long kMaxStored = 32LL << 20;

// FFTW's planner is not thread-safe; execution with new arrays is.
std::mutex& PlannerLock() { return FftwPlannerLock(); }

// The smallest size >= n whose prime factors are 2, 3, 5 and 7.
int SmoothSize(int n) {
    for (int m = std::max(n, 1);; ++m) {
        int r = m;
        for (int p : {2, 3, 5, 7})
            while (r % p == 0) r /= p;
        if (r == 1) return m;
    }
}

bool AllEqual(const std::vector<double>& a) {
    for (std::size_t i = 1; i < a.size(); ++i)
        if (a[i] != a[0]) return false;
    return true;
}

// An array of FFTW's alignment, so that every execution with new arrays
// runs the same code as the plan's.
template <class T> class FftwArray {
public:
    FftwArray() = default;
    explicit FftwArray(std::size_t n) : p_(static_cast<T*>(fftw_malloc(sizeof(T) * std::max<std::size_t>(n, 1)))) {
        if (!p_) throw std::bad_alloc();
    }
    FftwArray(FftwArray&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    FftwArray& operator=(FftwArray&& o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    ~FftwArray() { fftw_free(p_); }
    T* get() const { return p_; }
    T& operator[](std::size_t i) const { return p_[i]; }

private:
    T* p_ = nullptr;
};

// Scratch of one worker: a spectrum, a grid and the means of a class.
struct Scratch {
    FftwArray<fftw_complex> spectrum;
    FftwArray<double> grid;
    std::vector<double> means;
};

// Per class: the sums over the cells with an area A > 0 that the bound needs.
struct AreaSums {
    double inverseSquares = 0;  // sum of 1 / A^2
    double smallest = 0;        // the smallest A > 0
    double squares = 0;         // sum of (A + 2)^2
    int filled = 0;             // cells with A > 0
};

}  // namespace

// Buffers of one estimate at a time: the values, their spectrum, and a
// spectrum and a grid for each of its threads.
struct FftCorrelograms::Workspace {
    int threads = 1;
    FftwArray<double> values;
    FftwArray<fftw_complex> valueSpectrum;
    std::vector<Scratch> scratch;
};

struct FftCorrelograms::Impl {
    int nx = 0, ny = 0, R = 0, K = 0;
    bool ready = false;
    int Lx = 0, Ly = 0;
    std::size_t N = 0, Nc = 0;
    double eta = 0;  // error of one transform relative to the 2-norm of its input
    std::vector<int> cellX, cellY;  // the cells with data, x outer, y inner
    std::vector<std::size_t> at;    // their positions in the padded grid
    fftw_plan forward = nullptr, inverse = nullptr;
    std::vector<double> kernels;  // (K + 1) x Nc: real parts of the kernel spectra
    std::vector<double> scale;    // (K + 1) x n: 1 / (N A), 0 for A = 0
    std::vector<long long> offsets;
    std::vector<AreaSums> areaSums;
    mutable WorkspacePtr own;  // of Estimate without a workspace

    ~Impl() {
        std::lock_guard<std::mutex> lock(PlannerLock());
        if (forward) fftw_destroy_plan(forward);
        if (inverse) fftw_destroy_plan(inverse);
    }

    WorkspacePtr NewWorkspace(int threads) const {
        WorkspacePtr w(new Workspace);
        w->threads = std::max(threads, 1);
        w->values = FftwArray<double>(N);
        w->valueSpectrum = FftwArray<fftw_complex>(Nc);
        for (int i = 0; i < w->threads; ++i)
            w->scratch.push_back({FftwArray<fftw_complex>(Nc), FftwArray<double>(N), std::vector<double>(at.size())});
        return w;
    }
    // Classes per batch between two heeds: one transform per worker for large grids.
    int PerBatch(int threads) const {
        return threads * static_cast<int>(std::clamp<long long>((1LL << 18) / static_cast<long long>(N), 1, 8));
    }
    // For classes first..K in batches on all cores: work(worker, k).
    template <class Work>
    bool Classes(const Workspace& ws, const std::function<bool(int)>& heed, Work work, int first = 1) const {
        const int threads = ws.threads;
        const int per = PerBatch(threads);
        for (int k1 = first; k1 <= K; k1 += per) {
            const int k2 = std::min(K, k1 + per - 1);
            std::atomic<int> next{k1};
            RunInParallel(std::min(threads, k2 - k1 + 1), [&](int worker) {
                for (int k = next++; k <= k2; k = next++) work(worker, k);
            });
            if (heed && !heed(k2)) return false;
        }
        return true;
    }
    // The inverse transform of the class-k kernel spectrum times `spectrum`, in the worker's grid.
    const double* Correlate(const Workspace& ws, int worker, int k, const fftw_complex* spectrum) const {
        const Scratch& s = ws.scratch[static_cast<std::size_t>(worker)];
        const double* w = &kernels[static_cast<std::size_t>(k) * Nc];
        for (std::size_t j = 0; j < Nc; ++j) {
            s.spectrum[j][0] = w[j] * spectrum[j][0];
            s.spectrum[j][1] = w[j] * spectrum[j][1];
        }
        fftw_execute_dft_c2r(inverse, s.spectrum.get(), s.grid.get());
        return s.grid.get();
    }
    // The bound e_k on the 2-norm of the errors of the class-k sums, for
    // values of 2-norm `norm2` and 1-norm `norm1`.
    double SumBound(int k, double norm2, double norm1) const {
        const double m = static_cast<double>(offsets[k]);
        return ((2 * eta + 2 * kU) * m * norm2 + eta * std::sqrt(m) * norm1) * (1 + 1e-6);
    }

    void Prepare(const CorrelationCells& st, const std::function<bool(int)>& heed);
    bool stopped = false;
};

FftCorrelograms::FftCorrelograms(const CorrelationCells& st, const std::function<bool(int)>& heed)
    : impl_(std::make_unique<Impl>()) {
    impl_->Prepare(st, heed);
}

bool FftCorrelograms::Stopped() const { return impl_->stopped; }
FftCorrelograms::~FftCorrelograms() = default;

bool FftCorrelograms::Ready() const { return impl_->ready; }

void FftCorrelograms::Impl::Prepare(const CorrelationCells& st, const std::function<bool(int)>& heed) {
    nx = st.GridNX;
    ny = st.GridNY;
    R = std::max(st.RadMax, 0);
    if (nx < 1 || ny < 1 || !CoversCells(st.CellData, 2, nx, ny)) return;
    const CorrelationReach reach = CorrelationReachOf(nx, ny, R);
    K = reach.classes;
    if (K < 1) return;
    Lx = SmoothSize(nx + reach.dx);
    Ly = SmoothSize(ny + reach.dy);
    N = static_cast<std::size_t>(Lx) * Ly;
    Nc = static_cast<std::size_t>(Lx) * (Ly / 2 + 1);
    for (int x = 1; x <= nx; ++x)
        for (int y = 1; y <= ny; ++y)
            if (st.CellData[0][x][y] != kNoData) {
                cellX.push_back(x);
                cellY.push_back(y);
                at.push_back(static_cast<std::size_t>(x - 1) * Ly + (y - 1));
            }
    const std::size_t n = at.size();
    if (n < 2 || static_cast<long long>(N) > kMaxTransform ||
        static_cast<long long>(K + 1) * static_cast<long long>(Nc + n) > kMaxStored)
        return;
    eta = 16 * kU * (std::ceil(std::log2(static_cast<double>(N))) + 2);

    {
        FftwArray<double> g(N);
        FftwArray<fftw_complex> c(Nc);
        std::lock_guard<std::mutex> lock(PlannerLock());
        forward = fftw_plan_dft_r2c_2d(Lx, Ly, g.get(), c.get(), FFTW_ESTIMATE);
        inverse = fftw_plan_dft_c2r_2d(Lx, Ly, c.get(), g.get(), FFTW_ESTIMATE);
    }
    if (!forward || !inverse) return;

    // The offsets of each class, as positions in the padded grid.
    std::vector<std::vector<std::size_t>> classOffsets(static_cast<std::size_t>(K) + 1);
    for (int dx = -reach.dx; dx <= reach.dx; ++dx)
        for (int dy = -reach.dy; dy <= reach.dy; ++dy) {
            const long long k = Trunc(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
            if (k > K) continue;
            classOffsets[static_cast<std::size_t>(k)].push_back(static_cast<std::size_t>((dx + Lx) % Lx) * Ly +
                                                                static_cast<std::size_t>((dy + Ly) % Ly));
        }
    offsets.resize(static_cast<std::size_t>(K) + 1);
    for (int k = 0; k <= K; ++k) offsets[k] = static_cast<long long>(classOffsets[k].size());

    const int threads = HardwareThreads();
    const WorkspacePtr ws = NewWorkspace(threads);
    kernels.assign(static_cast<std::size_t>(K + 1) * Nc, 0.0);
    // Half the bar for the kernels, half for the areas.
    const auto half = [&](int base) {
        return [&heed, base](int k) { return !heed || heed(base + k / 2); };
    };
    if (!Classes(*ws, half(0), [&](int worker, int k) {
            const Scratch& s = ws->scratch[static_cast<std::size_t>(worker)];
            std::fill(s.grid.get(), s.grid.get() + N, 0.0);
            for (std::size_t o : classOffsets[k]) s.grid[o] = 1.0;
            fftw_execute_dft_r2c(forward, s.grid.get(), s.spectrum.get());
            double* w = &kernels[static_cast<std::size_t>(k) * Nc];
            for (std::size_t j = 0; j < Nc; ++j) w[j] = s.spectrum[j][0];
        }, 0)) {
        stopped = true;
        return;
    }

    // The areas: the same correlation with the cells with data, rounded.
    std::fill(ws->values.get(), ws->values.get() + N, 0.0);
    for (std::size_t p : at) ws->values[p] = 1.0;
    fftw_execute_dft_r2c(forward, ws->values.get(), ws->valueSpectrum.get());
    const double maskNorm = std::sqrt(static_cast<double>(n)), maskSum = static_cast<double>(n);
    scale.assign(static_cast<std::size_t>(K + 1) * n, 0.0);
    areaSums.assign(static_cast<std::size_t>(K) + 1, AreaSums{});
    std::atomic<bool> safe{true};
    for (int k = 0; k <= K; ++k) safe = safe && SumBound(k, maskNorm, maskSum) < 0.25;
    if (!safe) return;
    const double invN = 1.0 / static_cast<double>(N);
    if (!Classes(*ws, half(K / 2), [&](int worker, int k) {
            const double* g = Correlate(*ws, worker, k, ws->valueSpectrum.get());
            AreaSums sums;
            double* sc = &scale[static_cast<std::size_t>(k) * n];
            for (std::size_t i = 0; i < n; ++i) {
                const double a = g[at[i]] * invN, A = std::nearbyint(a);
                if (!(std::fabs(a - A) <= 0.25)) safe = false;
                if (A <= 0) continue;
                sc[i] = 1.0 / (static_cast<double>(N) * A);
                if (sums.filled == 0 || A < sums.smallest) sums.smallest = A;
                sums.inverseSquares += 1 / (A * A);
                sums.squares += (A + 2) * (A + 2);
                ++sums.filled;
            }
            areaSums[k] = sums;
        }, 0)) {
        stopped = true;
        return;
    }
    ready = safe;
}

bool FftCorrelograms::Serves(const CorrelationCells& st) const {
    const Impl& m = *impl_;
    if (!m.ready || st.GridNX != m.nx || st.GridNY != m.ny || std::max(st.RadMax, 0) != m.R ||
        !CoversCells(st.CellData, 2, m.nx, m.ny))
        return false;
    std::size_t i = 0;
    for (int x = 1; x <= m.nx; ++x)
        for (int y = 1; y <= m.ny; ++y)
            if (st.CellData[0][x][y] != kNoData) {
                if (i >= m.cellX.size() || m.cellX[i] != x || m.cellY[i] != y) return false;
                ++i;
            }
    return i == m.cellX.size();
}

double FftCorrelograms::Cost(const CorrelationCells& st) {
    const CorrelationReach reach = CorrelationReachOf(st.GridNX, st.GridNY, std::max(st.RadMax, 0));
    const double N = static_cast<double>(SmoothSize(st.GridNX + reach.dx)) * SmoothSize(st.GridNY + reach.dy);
    const double n = static_cast<double>(st.GridNX) * st.GridNY;
    // Measured: about 0.5 ns per point and octave of an inverse transform
    // with its product, 3 ns per cell and class for the means and sums.
    return (reach.classes + 1) * (0.5e-9 * N * std::log2(std::max(N, 2.0)) + 3e-9 * n);
}

FftCorrelograms::WorkspacePtr FftCorrelograms::NewWorkspace(int threads) const { return impl_->NewWorkspace(threads); }
void FftCorrelograms::WorkspaceDeleter::operator()(Workspace* w) const { delete w; }

bool FftCorrelograms::Estimate(const CorrelationCells& st, CorrelogramEstimate& out, const std::function<bool(int)>& heed,
                               Workspace* ws) const {
    const Impl& m = *impl_;
    const int R = m.R;
    const std::size_t n = m.at.size();
    const double dn = static_cast<double>(n);
    for (auto* a : {&out.s11, &out.s12, &out.b11, &out.b12}) a->assign(static_cast<std::size_t>(R) + 1, 0.0);
    out.s11[0] = 1.0;
    std::vector<double> V(n), M0(n);
    double shift = 0, largest = 0;
    for (std::size_t i = 0; i < n; ++i) {
        V[i] = st.CellData[0][m.cellX[i]][m.cellY[i]];
        M0[i] = 0.0 + st.CellData[1][m.cellX[i]][m.cellY[i]];  // the class-0 mean as the literal road sums it
        shift += M0[i];
        largest = std::max(largest, std::fabs(M0[i]));
    }
    // The transforms take the values less their mean: their errors follow
    // the spread of the values, not their distance from 0.
    shift /= dn;
    double norm = 0, norm1 = 0, largestShifted = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double v = M0[i] - shift;
        norm += v * v;
        norm1 += std::fabs(v);
        largestShifted = std::max(largestShifted, std::fabs(v));
    }
    norm = std::sqrt(norm);
    const bool constant0 = AllEqual(V), constant1 = AllEqual(M0);
    out.s12[0] = constant0 || constant1 ? 0.0 : PearsonCorrelation(V.data(), M0.data(), static_cast<int>(n));
    // A constant second variable: every correlation of the literal road is 0.
    if (constant1) return true;

    // The centred first variable and class-0 means.
    struct Centred {
        std::vector<double> d;
        double norm = 0, meanAbs = 0;
    };
    auto centre = [&](const std::vector<double>& x) {
        Centred c;
        double mean = 0;
        for (double v : x) mean += v, c.meanAbs += std::fabs(v);
        mean /= dn;
        c.meanAbs /= dn;
        c.d.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            c.d[i] = x[i] - mean;
            c.norm += c.d[i] * c.d[i];
        }
        c.norm = std::sqrt(c.norm);
        return c;
    };
    const Centred cM0 = centre(M0), cV = centre(V);

    if (!ws) {
        if (!m.own || m.own->threads != HardwareThreads()) m.own = m.NewWorkspace(HardwareThreads());
        ws = m.own.get();
    }
    std::fill(ws->values.get(), ws->values.get() + m.N, 0.0);
    for (std::size_t i = 0; i < n; ++i) ws->values[m.at[i]] = M0[i] - shift;
    fftw_execute_dft_r2c(m.forward, ws->values.get(), ws->valueSpectrum.get());

    const double sqrtN = std::sqrt(dn), largestBound = largest * (1 + 1e-10);
    auto pearsonError = [&](const Centred& x, double normY, double meanAbsY) {
        return 4 * (dn + 5) * kU * (1 + x.meanAbs * sqrtN / x.norm + meanAbsY * sqrtN / normY);
    };
    return m.Classes(*ws, heed, [&](int worker, int k) {
        const AreaSums& a = m.areaSums[k];
        // A class without any cell: every mean is 0, and so is the literal correlation.
        if (a.filled == 0) return;
        const double* g = m.Correlate(*ws, worker, k, ws->valueSpectrum.get());
        const double* sc = &m.scale[static_cast<std::size_t>(k) * n];
        // Where every cell has neighbours of the class, the means less the
        // shift correlate as the means do; elsewhere a mean of no cell is 0.
        const bool full = a.filled == static_cast<int>(n);
        double* y = ws->scratch[static_cast<std::size_t>(worker)].means.data();
        double sum = 0;
        for (std::size_t i = 0; i < n; ++i) {
            y[i] = g[m.at[i]] * sc[i];
            if (!full && sc[i] != 0) y[i] += shift;
            sum += y[i];
        }
        const double my = sum / dn;
        double c0 = 0, cv = 0, vy = 0, sumAbs = 0, squares = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const double dy = y[i] - my;
            c0 += cM0.d[i] * dy;
            cv += cV.d[i] * dy;
            vy += dy * dy;
            sumAbs += std::fabs(y[i]);
            squares += y[i] * y[i];
        }
        const double normY = std::sqrt(vy);
        // The errors of the means: of the transforms (e / A), of the literal
        // sums ((A + 2) u max|a|), of the shift (u max|a - shift|), of the
        // divisions (4 u |mean| here, u |mean| on the literal road).
        const double e = m.SumBound(k, norm, norm1), r = kU * largestBound;
        const double transforms = std::min(e / a.smallest, e * std::sqrt(a.inverseSquares));
        const double shifted = full ? std::fabs(shift) : 0.0;
        const double d = transforms + r * std::sqrt(a.squares) + kU * largestShifted * sqrtN +
                         5 * kU * (std::sqrt(squares) + shifted * sqrtN);
        double b11 = kInfinite, b12 = kInfinite;
        if (normY > 2 * d) {
            const double moved = 1.5707963267948966 * d / (normY - d) * (1 + 1e-6);
            const double here = sumAbs / dn, literal = here + shifted;
            b11 = 2 * (moved + pearsonError(cM0, normY, here) + pearsonError(cM0, normY, literal));
            b12 = 2 * (moved + pearsonError(cV, normY, here) + pearsonError(cV, normY, literal));
        }
        out.s11[k] = normY > 0 ? c0 / (cM0.norm * normY) : 0.0;
        out.b11[k] = std::isfinite(b11) ? b11 : kInfinite;
        if (constant0) {
            out.s12[k] = out.b12[k] = 0.0;
        } else {
            out.s12[k] = normY > 0 && cV.norm > 0 ? cv / (cV.norm * normY) : 0.0;
            out.b12[k] = std::isfinite(b12) && cV.norm > 0 ? b12 : kInfinite;
        }
    });
}
