// One evaluation of the ring and circle counting engine against the literal
// rules on the same patterns, as in one Monte-Carlo simulation (no point file).
// Prints the literal/fast time ratio per case, with all cores and with one.
// Dense patterns: the counting core (the cheaper of its roads) against the
// pair road alone and against a plain cross-correlation of the two grids by
// FFT, timed in turn, with the ratios.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "../tests/ring_oracle.h"
#include "engine/offset_correlation.h"
#include "engine/ring_counting_core.h"
#include "engine/worker_pool.h"
#include "state/state.h"

namespace {

struct BenchCase {
    const char* name;
    int n;  // n x n cells
    int points1, points2;
    int radMax, ringWidth;
    bool circle;
    bool distinct = false;  // every point in a cell of its own, as in the Monte-Carlo benchmark
};

// All of these go through Check before anything is timed, so a new case also costs one literal
// evaluation at every start.
const BenchCase kCases[] = {
    {"a_200x200_2000pts_ring_w1", 200, 2000, 1000, 50, 1, false},
    {"a2_200x200_2000pts_one_per_cell", 200, 2000, 1000, 50, 1, false, true},
    {"b_500x500_6000pts_circle", 500, 6000, 3000, 50, 1, true},
    {"c_1000x1000_20000pts_ring", 1000, 20000, 10000, 50, 1, false},
};

// Dense patterns on a small grid: the pair road against the FFT road and
// against a plain cross-correlation of the two grids by FFT.
const BenchCase kDenseCases[] = {
    {"d_200x200_2000pts", 200, 2000, 1000, 50, 1, false},
    {"d_200x200_5000pts", 200, 5000, 2500, 50, 1, false},
    {"d_200x200_10000pts", 200, 10000, 5000, 50, 1, false},
    {"d_200x200_20000pts", 200, 20000, 10000, 50, 1, false},
};

// A State as the data readers leave it: uniform random points, every cell in
// the study area.
State MakeState(const BenchCase& c, unsigned seed = 17) {
    // The same case and seed give the same State again, so separate benchmarks and checks work on
    // equal patterns.
    State st;
    st.GridNX = st.GridNY = c.n;
    st.RadMax = c.radMax;
    st.RingWidth = c.ringWidth;
    // Cells run from 1 to n in both directions, and the extra entries lie outside the pattern.
    SetLength(st.PatternGrid, 2, c.n + 6, c.n + 6);
    SetLength(st.StudyMask, c.n + 6, c.n + 6);
    for (auto& col : st.StudyMask) std::fill(col.begin(), col.end(), 1);
    std::mt19937 rng(seed);
    if (c.distinct) {
        // Shuffled cell numbers are dealt out without repeats, the first points1 to pattern 1 and
        // the rest to pattern 2, so no cell gets two points. With n = 200, number 401 becomes x =
        // 401 / 200 + 1 = 3 and y = 401 % 200 + 1 = 2. points1 + points2 must not exceed n * n.
        std::vector<int> cells(static_cast<std::size_t>(c.n) * c.n);
        std::iota(cells.begin(), cells.end(), 0);
        std::shuffle(cells.begin(), cells.end(), rng);
        for (int i = 0; i < c.points1 + c.points2; ++i)
            st.PatternGrid[i < c.points1 ? 0 : 1][cells[i] / c.n + 1][cells[i] % c.n + 1] = 1;
    } else {
        // Cells are drawn with replacement here, so a cell can hold several points and points of
        // both patterns.
        std::uniform_int_distribution<int> cell(1, c.n);
        for (int i = 0; i < c.points1; ++i) ++st.PatternGrid[0][cell(rng)][cell(rng)];
        for (int i = 0; i < c.points2; ++i) ++st.PatternGrid[1][cell(rng)][cell(rng)];
    }
    // Result arrays for the literal statistics, zeroed and long enough for the classes 0 to
    // radMax.
    st.RingArea.assign(c.radMax + 6, 0);
    SetLength(st.RingCount, 2, c.radMax + 6);
    for (auto* a : {&st.Stat11, &st.Stat12, &st.ResultArrayB}) a->assign(c.radMax + 6, 0);
    st.ResultArrayA.assign(c.radMax + 7, 0);
    st.SimulationIndex = 1;
    st.ShapeEdgeCorrection = "none";
    return st;
}

// The whole fast path from grid to counts: snapshot, subsample, counting. The fast benchmarks time
// all three, the core benchmarks only the last.
RingCounts Fast(const State& st, const BenchCase& c, int threads) {
    RingSnapshot snap = MakeRingSnapshot(st.PatternGrid, st.StudyMask, st.GridNX, st.GridNY, 0);
    // A new generator with the same start value in each call, so repeated calls do the same work.
    Generator g{0};
    DrawSubsample(snap, g);
    RingCoreOptions opt;
    opt.threads = threads;
    return CountRingsAndCircles(snap, {c.radMax, c.ringWidth, c.circle, false}, opt);
}

// Stops the program at the first class that differs. It runs before any benchmark is registered,
// so no times are printed for a wrong count.
void Check(const BenchCase& c) {
    State lit = MakeState(c);
    OracleOptions o;
    o.circle = c.circle;
    LiteralRingCircleStatistics(lit, o);
    // The fast road reads grid and mask from the very State the literal rules have worked on; 0
    // threads is the all-cores setting.
    const RingCounts fast = Fast(lit, c, 0);
    for (int k = 0; k <= c.radMax; ++k)
        if (fast.area[k] != lit.RingArea[k] || fast.count1[k] != lit.RingCount[0][k] ||
            fast.count2[k] != lit.RingCount[1][k]) {
            std::fprintf(stderr, "%s: fast and literal differ in class %d\n", c.name, k);
            std::exit(1);
        }
    std::printf("%s: fast = literal in every class (%d focal points evaluated)\n", c.name, fast.evaluatedPoints);
}

// The same preparation as in Fast, for callers that time the counting alone. The default seed
// gives the pattern that Check compares with the literal rules; other seeds give further
// realisations.
RingSnapshot MakeSnapshot(const BenchCase& c, unsigned seed = 17) {
    const State st = MakeState(c, seed);
    RingSnapshot snap = MakeRingSnapshot(st.PatternGrid, st.StudyMask, st.GridNX, st.GridNY, 0);
    Generator g{0};
    DrawSubsample(snap, g);
    return snap;
}

RingClassRule Rule(const BenchCase& c) { return {c.radMax, c.ringWidth, c.circle, false}; }

// fft selects the road: Never forces the pair road, Always asks for the FFT road, and Choose
// leaves the choice to the core.
RingCoreOptions Options(int threads, RingFftRoad fft) {
    RingCoreOptions opt;
    opt.threads = threads;
    opt.fft = fft;
    return opt;
}

// The yardstick of the FFT road: the cross-correlation of the pattern-1 grid
// with the pattern-2 grid by FFT (FFTW, one thread, 2-D plans made by
// measurement beforehand, padded as the engine pads), then the classes per
// offset. It counts the bivariate pairs of every point, not of the subsample.
class FftCrossCorrelation {
public:
    // Only a reference to the snapshot is kept, so the snapshot must outlive this object.
    FftCrossCorrelation(const BenchCase& c, const RingSnapshot& snap) : snap_(snap), table_(GetRingOffsetTable(Rule(c))) {
        const int W = snap.xHi - snap.xLo + 1, H = snap.yHi - snap.yLo + 1;
        // Offsets beyond the extent of the box join no two of its cells: in a box 200 cells wide
        // no horizontal offset exceeds 199.
        R_ = std::min({table_->R, W - 1, H - 1});
        // An FFT correlates cyclically. R_ empty cells after the box keep offsets up to R_ from
        // wrapping round to points on the opposite side: a width of 200 with R_ = 50 needs 250.
        nx_ = OffsetCorrelation::PaddedSize(W + R_, false);
        ny_ = OffsetCorrelation::PaddedSize(H + R_, true);
        // The transform of real data is symmetric, so FFTW stores only ny / 2 + 1 complex values
        // per row: 129 for ny = 256.
        const std::size_t n = static_cast<std::size_t>(nx_) * ny_, half = static_cast<std::size_t>(nx_) * (ny_ / 2 + 1);
        a_ = fftw_alloc_real(n);
        b_ = fftw_alloc_real(n);
        out_ = fftw_alloc_real(n);
        A_ = fftw_alloc_complex(half);
        B_ = fftw_alloc_complex(half);
        // Planning with FFTW_MEASURE overwrites the arrays, so the data may be filled in only
        // afterwards, as Run does. The plans stay tied to these arrays.
        forwardA_ = fftw_plan_dft_r2c_2d(nx_, ny_, a_, A_, FFTW_MEASURE);
        forwardB_ = fftw_plan_dft_r2c_2d(nx_, ny_, b_, B_, FFTW_MEASURE);
        // The inverse transform reads B_, because Run leaves the product of the two spectra there.
        backward_ = fftw_plan_dft_c2r_2d(nx_, ny_, B_, out_, FFTW_MEASURE);
    }
    ~FftCrossCorrelation() {
        for (fftw_plan p : {forwardA_, forwardB_, backward_}) fftw_destroy_plan(p);
        fftw_free(a_);
        fftw_free(b_);
        fftw_free(out_);
        fftw_free(A_);
        fftw_free(B_);
    }

    // Returns the number of pairs per class. It fills the grids, transforms them, multiplies the
    // spectra, transforms back and adds the count of each offset to its classes. Grids and spectra
    // are rebuilt in every call, so calls can be repeated.
    std::vector<double> Run() {
        const std::size_t n = static_cast<std::size_t>(nx_) * ny_, half = static_cast<std::size_t>(nx_) * (ny_ / 2 + 1);
        // Only cells with points are written below; all others, the padding included, must be
        // zero.
        std::fill(a_, a_ + n, 0.0);
        std::fill(b_, b_ + n, 0.0);
        const int W = snap_.xHi - snap_.xLo + 1;
        // The points of column u are those from pointStart[u] up to, not including, pointStart[u +
        // 1].
        for (int u = 0; u < W; ++u)
            for (int i = snap_.pointStart[u]; i < snap_.pointStart[u + 1]; ++i) {
                const RingPointCell& p = snap_.points[i];
                a_[static_cast<std::size_t>(u) * ny_ + p.y - snap_.yLo] = p.count1;
                // A negative count2 enters the grid as zero, so it adds no pairs.
                b_[static_cast<std::size_t>(u) * ny_ + p.y - snap_.yLo] = std::max(0, p.count2);
            }
        fftw_execute(forwardA_);
        fftw_execute(forwardB_);
        // The conjugate of A times B, which makes the result a correlation and not a convolution.
        // For A = 1 + 2i and B = 3 + 4i it is 11 - 2i. Both parts are computed before B_ is
        // overwritten, since each needs the old values.
        for (std::size_t k = 0; k < half; ++k) {
            const double re = A_[k][0] * B_[k][0] + A_[k][1] * B_[k][1];
            const double im = A_[k][0] * B_[k][1] - A_[k][1] * B_[k][0];
            B_[k][0] = re;
            B_[k][1] = im;
        }
        fftw_execute(backward_);
        const int K = table_->classes, R = table_->R, side = table_->side;
        std::vector<std::int64_t> diff(K + 1, 0);
        // The loops go to the clipped R_, but the table is laid out for its own R, so its index is
        // formed with R and side.
        for (int dx = -R_; dx <= R_; ++dx)
            for (int dy = -R_; dy <= R_; ++dy) {
                const RingOffsetTable::Range r = table_->range[static_cast<std::size_t>(dx + R) * side + dy + R];
                // An empty range means that the offset belongs to no class.
                if (r.first > r.last) continue;
                // Negative offsets lie at the far end of the cyclic result: dx = -1 is row nx_ -
                // 1. FFTW does not normalise, so a forward and a backward transform together
                // multiply by n, which is divided out here.
                const double v = out_[static_cast<std::size_t>((dx + nx_) % nx_) * ny_ + (dy + ny_) % ny_] / n;
                // The true value is a whole number of pairs; rounding removes the error of the
                // transform, so 2.9999999 becomes 3.
                const std::int64_t h = static_cast<std::int64_t>(v + 0.5);
                // An offset may belong to several neighbouring classes, so only the two ends of
                // its range are marked. With h = 3 for classes 2 to 4, diff[2] gains 3 and diff[5]
                // loses 3, and the running sum below gives 3 in classes 2, 3 and 4. The extra
                // element of diff takes the mark after the last class.
                diff[r.first] += h;
                diff[r.last + 1] -= h;
            }
        std::vector<double> count(K);
        std::int64_t run = 0;
        for (int k = 0; k < K; ++k) count[k] = static_cast<double>(run += diff[k]);
        return count;
    }

private:
    const RingSnapshot& snap_;
    std::shared_ptr<const RingOffsetTable> table_;
    int R_ = 0, nx_ = 0, ny_ = 0;
    double *a_, *b_, *out_;
    fftw_complex *A_, *B_;
    fftw_plan forwardA_, forwardB_, backward_;
};

// Every road of the core gives the literal sums; the yardstick counts what
// the core counts when every point is evaluated.
void CheckDense(const BenchCase& c) {
    Check(c);
    const RingSnapshot snap = MakeSnapshot(c);
    const RingCounts pairs = CountRingsAndCircles(snap, Rule(c), Options(1, RingFftRoad::Never));
    const RingCounts fft = CountRingsAndCircles(snap, Rule(c), Options(1, RingFftRoad::Always));
    // byFft is tested as well: had the core fallen back to the pair road, the two results would
    // agree without the FFT road having run.
    if (!fft.byFft || fft.area != pairs.area || fft.count1 != pairs.count1 || fft.count2 != pairs.count2) {
        std::fprintf(stderr, "%s: the FFT road and the pair road differ\n", c.name);
        std::exit(1);
    }
    // A copy in which every point of each focal cell is evaluated, since the yardstick knows no
    // subsample. It is declared before the yardstick, which refers to it.
    RingSnapshot all = snap;
    for (RingFocalCell& f : all.focal) f.evaluated = f.points;
    FftCrossCorrelation yardstick(c, all);
    // Exact comparison is possible because both sides hold whole numbers after the rounding in
    // Run.
    if (yardstick.Run() != CountRingsAndCircles(all, Rule(c), Options(1, RingFftRoad::Never)).count2) {
        std::fprintf(stderr, "%s: the plain cross-correlation counts other pairs\n", c.name);
        std::exit(1);
    }
    std::printf("%s: FFT road = pair road = literal, plain cross-correlation = pair road\n", c.name);
}

// The medians of the two roads of a paired benchmark, per repetition.
struct PairTimes {
    double core = 0, other = 0;
};
// Keyed by case and pair name, with one entry for each run of the benchmark function, so
// repetitions add entries.
std::map<std::string, std::vector<PairTimes>> g_pairs;

// Takes a copy, since it sorts. No values give 0, which main reads as not measured; an even number
// gives the upper of the two middle values, so 1, 2, 3, 4 gives 3.
double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void RecordPair(const std::string& name, const std::string& pair, const std::vector<double>& core,
                const std::vector<double>& other) {
    g_pairs[name + "/" + pair].push_back({Median(core), Median(other)});
}

// The median over the repetitions.
PairTimes MedianPair(const std::string& name, const std::string& pair) {
    // Looked up with find, so that asking for a pair that did not run adds no empty entry.
    auto it = g_pairs.find(name + "/" + pair);
    if (it == g_pairs.end()) return {};
    std::vector<double> core, other;
    for (const PairTimes& t : it->second) {
        core.push_back(t.core);
        other.push_back(t.other);
    }
    return {Median(core), Median(other)};
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Later reports overwrite earlier ones under the same name; that is how a median replaces the
    // single repetitions. The key carries no suffixes, so main can look up the plain registered
    // names.
    void ReportRuns(const std::vector<Run>& runs) override {
        // With repetitions, the median (reported after the runs).
        for (const Run& r : runs)
            if (r.run_type != Run::RT_Aggregate || r.aggregate_name == "median")
                seconds[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;  // in the reporter's time unit
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The checks run at every start, whatever benchmark filter is given.
    for (const BenchCase& c : kCases) Check(c);
    for (const BenchCase& c : kDenseCases) CheckDense(c);
    for (const BenchCase& c : kCases) {
        const std::string base = c.name;
        benchmark::RegisterBenchmark((base + "/fast_all_cores").c_str(), [c](benchmark::State& s) {
            // The State is made outside the loop, so drawing the pattern is not timed.
            const State st = MakeState(c);
            for (auto _ : s) benchmark::DoNotOptimize(Fast(st, c, 0));
        })->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark((base + "/fast_one_core").c_str(), [c](benchmark::State& s) {
            const State st = MakeState(c);
            for (auto _ : s) benchmark::DoNotOptimize(Fast(st, c, 1));
        })->Unit(benchmark::kMillisecond)->UseRealTime();
        // The counting core alone, on a snapshot made once (as the Monte-Carlo
        // loop sees it when the preparation is not counted).
        for (int threads : {1, 0})
            benchmark::RegisterBenchmark((base + (threads == 1 ? "/core_one_core" : "/core_all_cores")).c_str(),
                                         [c, threads](benchmark::State& s) {
                                             const State st = MakeState(c);
                                             RingSnapshot snap = MakeRingSnapshot(st.PatternGrid, st.StudyMask,
                                                                                  st.GridNX, st.GridNY, 0);
                                             Generator g{0};
                                             DrawSubsample(snap, g);
                                             RingCoreOptions opt;
                                             opt.threads = threads;
                                             const RingClassRule rule{c.radMax, c.ringWidth, c.circle, false};
                                             for (auto _ : s) benchmark::DoNotOptimize(CountRingsAndCircles(snap, rule, opt));
                                         })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        benchmark::RegisterBenchmark((base + "/literal").c_str(), [c](benchmark::State& s) {
            const State start = MakeState(c);
            OracleOptions o;
            o.circle = c.circle;
            for (auto _ : s) {
                s.PauseTiming();
                // The literal rules write their results into the State, so each iteration gets a
                // fresh copy, made while the clock stands still.
                State st = start;
                s.ResumeTiming();
                LiteralRingCircleStatistics(st, o);
                benchmark::DoNotOptimize(st.RingArea.data());
            }
        })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
    }
    // Dense patterns: each benchmark times two roads in turn, so that both see
    // the same load; its medians go to the table (a fixed number of
    // iterations: one call per repetition).
    for (const BenchCase& c : kDenseCases) {
        const std::string base = c.name;
        struct Pair {
            const char* name;
            int threads;  // of the core, and of the other road when it is the pair road
            bool yardstick;  // the other road: the plain FFT cross-correlation, else the pair road
        };
        for (const Pair& pair : {Pair{"one_core_against_fft_cross_correlation", 1, true},
                                 Pair{"one_core_against_pairs", 1, false},
                                 Pair{"all_cores_against_pairs", 0, false}})
            benchmark::RegisterBenchmark((base + "/" + pair.name).c_str(), [c, pair](benchmark::State& s) {
                // Declared before the yardstick, which refers to it and is therefore destroyed
                // first.
                const RingSnapshot snap = MakeSnapshot(c);
                const RingClassRule rule = Rule(c);
                // Built only for the pair that needs it, because planning by measurement takes
                // time. emplace constructs it in place, so its raw arrays and plans are never
                // copied.
                std::optional<FftCrossCorrelation> yardstick;
                if (pair.yardstick) yardstick.emplace(c, snap);
                std::vector<double> core, other;
                // Remembers which road the core chose last, for the label at the end.
                bool byFft = false;
                // Blocks of evaluations, so that neither road finds its
                // buffers evicted by the other every time, in turns of
                // either order.
                constexpr int kBlock = 8;
                // Times eight evaluations of one road and returns the mean in milliseconds.
                auto block = [&](bool ofCore) {
                    const auto t0 = std::chrono::steady_clock::now();
                    for (int i = 0; i < kBlock; ++i)
                        if (ofCore) {
                            const RingCounts r =
                                CountRingsAndCircles(snap, rule, Options(pair.threads, RingFftRoad::Choose));
                            byFft = r.byFft;
                            benchmark::DoNotOptimize(r.area.data());
                        } else if (pair.yardstick) {
                            benchmark::DoNotOptimize(yardstick->Run());
                        } else {
                            benchmark::DoNotOptimize(
                                CountRingsAndCircles(snap, rule, Options(pair.threads, RingFftRoad::Never)));
                        }
                    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() /
                           kBlock;
                };
                bool coreFirst = true;
                // The time the library reports for an iteration covers both blocks, 16
                // evaluations; the table in main uses the separate times collected here.
                for (auto _ : s) {
                    if (coreFirst) {
                        core.push_back(block(true));
                        other.push_back(block(false));
                    } else {
                        other.push_back(block(false));
                        core.push_back(block(true));
                    }
                    coreFirst = !coreFirst;
                }
                RecordPair(c.name, pair.name, core, other);
                s.SetLabel(byFft ? "core: FFT road" : "core: pair road");
            })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(pair.threads == 1 && !pair.yardstick ? 6 : 40);
        // As the Monte-Carlo loop counts: 60 realisations, one per thread at a
        // time, each on one thread; the core's choice against the pair road.
        benchmark::RegisterBenchmark((base + "/simulations_against_pairs").c_str(), [c](benchmark::State& s) {
            std::vector<RingSnapshot> snaps;
            // Seeds 100 to 159 give 60 different patterns, all made before the timing starts.
            for (unsigned seed = 0; seed < 60; ++seed) snaps.push_back(MakeSnapshot(c, 100 + seed));
            const RingClassRule rule = Rule(c);
            auto series = [&](RingFftRoad fft) {
                const auto t0 = std::chrono::steady_clock::now();
                // A shared counter hands out the snapshots. fetch_add gives every index to one
                // thread only, and a thread stops when it gets 60 or more, so each snapshot is
                // counted once however the threads are scheduled.
                std::atomic<std::size_t> next{0};
                RunInParallel(HardwareThreads(), [&](int) {
                    for (std::size_t i; (i = next.fetch_add(1)) < snaps.size();)
                        benchmark::DoNotOptimize(CountRingsAndCircles(snaps[i], rule, Options(1, fft)));
                });
                // Elapsed time divided by the number of snapshots: 120 ms for 60 is 2 ms per
                // simulation, although a single count takes longer when several run side by side.
                return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() /
                       static_cast<double>(snaps.size());
            };
            std::vector<double> core, other;
            bool coreFirst = true;
            for (auto _ : s) {
                // The pair road always stands in the middle; the core is timed before it in one
                // iteration and after it in the next.
                if (coreFirst) core.push_back(series(RingFftRoad::Choose));
                other.push_back(series(RingFftRoad::Never));
                if (!coreFirst) core.push_back(series(RingFftRoad::Choose));
                coreFirst = !coreFirst;
            }
            RecordPair(c.name, "simulations_against_pairs", core, other);
        })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nliteral / fast (hardware threads: %u)\n", std::thread::hardware_concurrency());
    for (const BenchCase& c : kCases) {
        const std::string base = c.name;
        auto it = reporter.seconds.find(base + "/literal");
        auto all = reporter.seconds.find(base + "/fast_all_cores");
        auto one = reporter.seconds.find(base + "/fast_one_core");
        // A case is printed only if all three of its benchmarks ran; a filter may have left some
        // out.
        if (it == reporter.seconds.end() || all == reporter.seconds.end() || one == reporter.seconds.end()) continue;
        std::printf("  %-28s all cores %7.1fx   one core %6.1fx\n", c.name, it->second / all->second,
                    it->second / one->second);
    }
    std::printf("\ndense patterns, ms per evaluation (medians; every pair timed in turn): the core on one core\n"
                "against the plain FFT cross-correlation and against the pair road, on all cores against the pair\n"
                "road, and per simulation of 60 counted in parallel against the pair road\n");
    std::printf("  %-20s %8s %9s %7s | %8s %9s | %8s %9s %7s | %8s %9s %7s\n", "case", "one core", "FFT xcorr",
                "ratio", "one core", "pairs", "all", "pairs all", "ratio", "sims", "pairs", "ratio");
    for (const BenchCase& c : kDenseCases) {
        const PairTimes x = MedianPair(c.name, "one_core_against_fft_cross_correlation"),
                        p = MedianPair(c.name, "one_core_against_pairs"),
                        a = MedianPair(c.name, "all_cores_against_pairs"),
                        m = MedianPair(c.name, "simulations_against_pairs");
        // A median of 0 marks a pair that was not run, and the whole row is then left out.
        if (x.other == 0 || p.other == 0 || a.other == 0 || m.other == 0) continue;
        // These ratios are core time over the time of the other road, so below 1 the core is
        // faster: 2 ms against 8 ms prints 0.25x. In the table above, larger is better.
        std::printf("  %-20s %8.3f %9.3f %6.2fx | %8.3f %9.3f | %8.3f %9.3f %6.2fx | %8.3f %9.3f %6.2fx\n", c.name,
                    x.core, x.other, x.core / x.other, p.core, p.other, a.core, a.other, a.core / a.other, m.core,
                    m.other, m.core / m.other);
    }
    benchmark::Shutdown();
    return 0;
}
