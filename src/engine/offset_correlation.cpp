#include "engine/offset_correlation.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <mutex>
#include <tuple>
#include <type_traits>

namespace {

// FFTW's planner (plans made and destroyed) runs under this lock only.
// Constant-initialised, so it outlives the cache of plans at exit.
std::mutex g_planner;

// Buffers kept by a thread for its next correlation up to this size; larger
// ones are freed after use.
constexpr std::size_t kKeptBufferBytes = std::size_t(16) << 20;

}  // namespace

// The transforms of one size. Forward: r2c of the W rows that can hold values
// into the scratch [Nx][Ny/2+1] (its rows W.. stay 0), then c2c of its columns
// into a spectrum stored by column, [Ny/2+1][Nx], which FFTW writes faster
// than it transforms strided columns in place. Backward: the columns back into
// the scratch, then c2r of the rows 0..Rx and Nx - Rx..Nx - 1 only.
struct OffsetCorrelation::Plans {
    int nx = 0, ny = 0, w = 0, rx = 0;
    bool failed = false;  // no memory or no plan: the caller takes another road
    fftw_plan rows = nullptr, columns = nullptr, backColumns = nullptr, backLow = nullptr, backHigh = nullptr;
    ~Plans() {
        std::lock_guard<std::mutex> lock(g_planner);
        for (fftw_plan p : {rows, columns, backColumns, backLow, backHigh})
            if (p) fftw_destroy_plan(p);
    }
};

// Buffers of one thread, allocated by FFTW (aligned as the plans expect).
struct OffsetCorrelation::Buffers {
    double* grid = nullptr;           // W x Ny
    fftw_complex* scratch = nullptr;  // Nx x (Ny/2 + 1), by row
    fftw_complex* focal = nullptr;    // the spectra, by column
    fftw_complex* partner = nullptr;
    double* out = nullptr;  // (2 Rx + 1) x Ny
    std::size_t gridSize = 0, spectrumSize = 0, outSize = 0;

    Buffers() = default;
    Buffers(const Buffers&) = delete;
    Buffers& operator=(const Buffers&) = delete;
    ~Buffers() { Free(); }
    void Free() {
        fftw_free(grid);
        for (fftw_complex* p : {scratch, focal, partner}) fftw_free(p);
        fftw_free(out);
        grid = out = nullptr;
        scratch = focal = partner = nullptr;
        gridSize = spectrumSize = outSize = 0;
    }
    bool Allocated() const { return grid && scratch && focal && partner && out; }
    std::size_t Bytes() const {
        return sizeof(double) * (gridSize + outSize) + 3 * sizeof(fftw_complex) * spectrumSize;
    }
    void Reserve(std::size_t g, std::size_t s, std::size_t o) {
        if (g > gridSize) {
            fftw_free(grid);
            grid = fftw_alloc_real(g);
            gridSize = g;
        }
        if (s > spectrumSize) {
            for (fftw_complex* p : {scratch, focal, partner}) fftw_free(p);
            scratch = fftw_alloc_complex(s);
            focal = fftw_alloc_complex(s);
            partner = fftw_alloc_complex(s);
            spectrumSize = s;
        }
        if (o > outSize) {
            fftw_free(out);
            out = fftw_alloc_real(o);
            outSize = o;
        }
    }
};

namespace {

std::shared_ptr<OffsetCorrelation::Plans> MakePlans(int nx, int ny, int w, int rx) {
    auto p = std::make_shared<OffsetCorrelation::Plans>();
    p->nx = nx;
    p->ny = ny;
    p->w = w;
    p->rx = rx;
    const int half = ny / 2 + 1;
    // Plans for arrays aligned as fftw_malloc aligns every buffer; FFTW_ESTIMATE
    // does not touch them. The forward transforms keep their input.
    OffsetCorrelation::Buffers b;
    b.Reserve(static_cast<std::size_t>(w) * ny, static_cast<std::size_t>(nx) * half,
              static_cast<std::size_t>(2 * rx + 1) * ny);
    if (!b.Allocated()) {
        p->failed = true;
        return p;
    }
    const unsigned destroy = FFTW_ESTIMATE | FFTW_DESTROY_INPUT;
    std::lock_guard<std::mutex> lock(g_planner);
    p->rows = fftw_plan_many_dft_r2c(1, &ny, w, b.grid, nullptr, 1, ny, b.scratch, nullptr, 1, half, FFTW_ESTIMATE);
    p->columns = fftw_plan_many_dft(1, &nx, half, b.scratch, nullptr, half, 1, b.focal, nullptr, 1, nx, FFTW_FORWARD,
                                    FFTW_ESTIMATE);
    p->backColumns = fftw_plan_many_dft(1, &nx, half, b.partner, nullptr, 1, nx, b.scratch, nullptr, half, 1,
                                        FFTW_BACKWARD, destroy);
    p->backLow = fftw_plan_many_dft_c2r(1, &ny, rx + 1, b.scratch, nullptr, 1, half, b.out, nullptr, 1, ny, destroy);
    if (rx > 0)
        p->backHigh = fftw_plan_many_dft_c2r(1, &ny, rx, b.scratch + static_cast<std::size_t>(nx - rx) * half, nullptr,
                                             1, half, b.out + static_cast<std::size_t>(rx + 1) * ny, nullptr, 1, ny,
                                             destroy);
    if (!p->rows || !p->columns || !p->backColumns || !p->backLow || (rx > 0 && !p->backHigh)) p->failed = true;
    return p;
}

// The plans of the last few sizes; an evicted size lives on while in use.
std::shared_ptr<const OffsetCorrelation::Plans> GetPlans(int nx, int ny, int w, int rx) {
    static std::mutex mutex;
    static std::deque<std::shared_ptr<const OffsetCorrelation::Plans>> cache;
    std::shared_ptr<const OffsetCorrelation::Plans> evicted;  // destroyed after the lock is released
    std::lock_guard<std::mutex> lock(mutex);
    for (auto it = cache.begin(); it != cache.end(); ++it)
        if (std::tie((*it)->nx, (*it)->ny, (*it)->w, (*it)->rx) == std::tie(nx, ny, w, rx)) {
            auto found = *it;
            cache.erase(it);
            cache.push_front(found);
            return found;
        }
    auto made = MakePlans(nx, ny, w, rx);
    if (made->failed) return made;
    cache.push_front(std::move(made));
    if (cache.size() > 8) {
        evicted = std::move(cache.back());
        cache.pop_back();
    }
    return cache.front();
}

}  // namespace

int OffsetCorrelation::PaddedSize(int need, bool even) {
    need = std::max(need, even ? 2 : 1);
    for (int n = need;; ++n) {
        if (even && n % 2 != 0) continue;
        int m = n;
        for (int p : {2, 3, 5, 7})
            while (m % p == 0) m /= p;
        if (m == 1) return n;
    }
}

double OffsetCorrelation::ErrorBound(int Nx, int Ny, double sumA, double squaresA, double sumB, double squaresB) {
    const double u = std::ldexp(1.0, -53);
    const double N = static_cast<double>(Nx) * Ny;
    const double delta = 16 * u * (std::log2(static_cast<double>(Nx)) + std::log2(static_cast<double>(Ny)) + 2);
    const double g = delta * std::sqrt(N);
    const double qa = std::sqrt(squaresA), qb = std::sqrt(squaresB);
    const double M = std::max(sumA * qb, qa * sumB);
    // The product's spectrum: the first-order errors of both spectra, their
    // product, and the rounding of the complex products.
    const double T = 2 * delta * M + delta * g * M + 3 * u * (1 + g) * (1 + delta) * M;
    // Its backward transform, and the division by N.
    return (1 + delta) * T + delta * M + u * (M + 1);
}

OffsetCorrelation::OffsetCorrelation(int W, int H, int Rx, int Ry) : Rx_(Rx), Ry_(Ry) {
    const int nx = PaddedSize(W + Rx, false), ny = PaddedSize(H + Ry, true);
    plans_ = GetPlans(nx, ny, W, Rx);
    thread_local Buffers own;
    buffers_ = &own;
    const std::size_t half = static_cast<std::size_t>(ny / 2 + 1);
    buffers_->Reserve(static_cast<std::size_t>(W) * ny, static_cast<std::size_t>(nx) * half,
                      static_cast<std::size_t>(2 * Rx + 1) * ny);
    ready_ = !plans_->failed && buffers_->Allocated();
    if (!ready_) {
        buffers_->Free();
        return;
    }
    std::memset(buffers_->grid, 0, sizeof(double) * static_cast<std::size_t>(W) * ny);
    ClearScratchTail();
}

OffsetCorrelation::~OffsetCorrelation() {
    if (buffers_->Bytes() > kKeptBufferBytes) buffers_->Free();
}

double* OffsetCorrelation::Grid() { return buffers_->grid; }
int OffsetCorrelation::Stride() const { return plans_->ny; }
int OffsetCorrelation::Nx() const { return plans_->nx; }
int OffsetCorrelation::Ny() const { return plans_->ny; }

// The rows W.. of the scratch, which the forward row transforms leave alone.
void OffsetCorrelation::ClearScratchTail() {
    const Plans& p = *plans_;
    const std::size_t half = static_cast<std::size_t>(p.ny / 2 + 1);
    std::memset(buffers_->scratch + static_cast<std::size_t>(p.w) * half, 0,
                sizeof(fftw_complex) * static_cast<std::size_t>(p.nx - p.w) * half);
}

// The spectrum of the grid into `to`; the grid is kept.
void OffsetCorrelation::Forward(fftw_complex* to) {
    const Plans& p = *plans_;
    Buffers& b = *buffers_;
    fftw_execute_dft_r2c(p.rows, b.grid, b.scratch);
    fftw_execute_dft(p.columns, b.scratch, to);
}

void OffsetCorrelation::TakeFocal() { Forward(buffers_->focal); }

template <class Out>
void OffsetCorrelation::Backward(bool same, Out* h, int sideX, int Dx) {
    const Plans& p = *plans_;
    Buffers& b = *buffers_;
    const std::size_t half = static_cast<std::size_t>(p.ny / 2 + 1), n = static_cast<std::size_t>(p.nx) * half;
    const fftw_complex* f = b.focal;
    fftw_complex* c = b.partner;
    if (same) {
        for (std::size_t k = 0; k < n; ++k) {
            c[k][0] = f[k][0] * f[k][0] + f[k][1] * f[k][1];
            c[k][1] = 0;
        }
    } else {
        Forward(c);
        // conj(A) * B
        for (std::size_t k = 0; k < n; ++k) {
            const double re = f[k][0] * c[k][0] + f[k][1] * c[k][1];
            const double im = f[k][0] * c[k][1] - f[k][1] * c[k][0];
            c[k][0] = re;
            c[k][1] = im;
        }
    }
    fftw_execute_dft(p.backColumns, c, b.scratch);
    fftw_execute_dft_c2r(p.backLow, b.scratch, b.out);
    if (p.backHigh)
        fftw_execute_dft_c2r(p.backHigh, b.scratch + static_cast<std::size_t>(p.nx - p.rx) * half,
                             b.out + static_cast<std::size_t>(p.rx + 1) * p.ny);
    ClearScratchTail();
    const double N = static_cast<double>(p.nx) * p.ny;
    for (int i = 0; i <= 2 * Rx_; ++i) {
        const int dx = i <= Rx_ ? i : i - (2 * Rx_ + 1);
        const double* row = b.out + static_cast<std::size_t>(i) * p.ny;
        for (int dy = -Ry_; dy <= Ry_; ++dy) {
            const double v = row[dy >= 0 ? dy : p.ny + dy] / N;
            Out& to = h[static_cast<std::size_t>(dy + Ry_) * sideX + dx + Dx];
            if constexpr (std::is_same_v<Out, double>)
                to = v;
            else
                to = static_cast<std::int64_t>(v + 0.5);  // v > -1/4
        }
    }
}

void OffsetCorrelation::Correlate(bool same, std::int64_t* h, int sideX, int Dx) { Backward(same, h, sideX, Dx); }
void OffsetCorrelation::CorrelateUnrounded(bool same, double* h, int sideX, int Dx) { Backward(same, h, sideX, Dx); }

std::mutex& FftwPlannerLock() { return g_planner; }
