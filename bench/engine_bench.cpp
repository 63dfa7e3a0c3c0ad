// One evaluation of the ring and circle counting engine against the literal
// rules on the same patterns, as in one Monte-Carlo simulation (no point file).
// Prints the literal/fast time ratio per case, with all cores and with one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <thread>

#include "../tests/ring_oracle.h"
#include "engine/ring_counting_core.h"
#include "state/state.h"

namespace {

// Compares two implementations of ring and circle counting on generated patterns, first for equal
// results and then for speed. MakeState turns a BenchCase into a State, Fast runs the whole fast
// road on it, and Check stops the program if a class differs from the literal count. main checks
// every case before it registers the benchmarks, so times are printed only for cases that agreed.
// RatioReporter keeps each time under its benchmark name, from which main builds the closing
// table.
struct BenchCase {
    const char* name;
    int n;  // n x n cells
    int points1, points2;
    int radMax, ringWidth;
    bool circle;
    bool distinct = false;  // every point in a cell of its own, as in the Monte-Carlo benchmark
};

// The name is the prefix of the benchmark names and the key for the table at the end, so it has to
// be unique. The first two cases differ only in whether points may share a cell.
const BenchCase kCases[] = {
    {"a_200x200_2000pts_ring_w1", 200, 2000, 1000, 50, 1, false},
    {"a2_200x200_2000pts_one_per_cell", 200, 2000, 1000, 50, 1, false, true},
    {"b_500x500_6000pts_circle", 500, 6000, 3000, 50, 1, true},
    {"c_1000x1000_20000pts_ring", 1000, 20000, 10000, 50, 1, false},
};

// A State as the data readers leave it: uniform random points, every cell in
// the study area.
State MakeState(const BenchCase& c) {
    State st;
    st.GridNX = st.GridNY = c.n;
    st.RadMax = c.radMax;
    st.RingWidth = c.ringWidth;
    // Cells are numbered from 1 to n, hence the + 1 on every index computed below; the extra six
    // leave a margin around them.
    SetLength(st.PatternGrid, 2, c.n + 6, c.n + 6);
    SetLength(st.StudyMask, c.n + 6, c.n + 6);
    for (auto& col : st.StudyMask) std::fill(col.begin(), col.end(), 1);
    std::mt19937 rng(17);
    if (c.distinct) {
        // Shuffling all cell numbers and taking the first points1 + points2 gives distinct cells
        // without retries, also between the two patterns. A number splits into row and column:
        // with n = 200, 399 becomes 399 / 200 + 1 = 2 and 399 % 200 + 1 = 200. The sum of the
        // points must not exceed n * n.
        std::vector<int> cells(static_cast<std::size_t>(c.n) * c.n);
        std::iota(cells.begin(), cells.end(), 0);
        std::shuffle(cells.begin(), cells.end(), rng);
        for (int i = 0; i < c.points1 + c.points2; ++i)
            st.PatternGrid[i < c.points1 ? 0 : 1][cells[i] / c.n + 1][cells[i] % c.n + 1] = 1;
    } else {
        // Here cells are drawn independently, so a cell can be hit more than once; the increment
        // keeps such duplicates as a count above 1.
        std::uniform_int_distribution<int> cell(1, c.n);
        for (int i = 0; i < c.points1; ++i) ++st.PatternGrid[0][cell(rng)][cell(rng)];
        for (int i = 0; i < c.points2; ++i) ++st.PatternGrid[1][cell(rng)][cell(rng)];
    }
    // Classes run from 0 to radMax inclusive, so the result arrays need at least radMax + 1
    // elements.
    st.RingArea.assign(c.radMax + 6, 0);
    SetLength(st.RingCount, 2, c.radMax + 6);
    for (auto* a : {&st.Stat11, &st.Stat12, &st.ResultArrayB}) a->assign(c.radMax + 6, 0);
    st.ResultArrayA.assign(c.radMax + 7, 0);
    st.SimulationIndex = 1;
    st.ShapeEdgeCorrection = "none";
    return st;
}

RingCounts Fast(const State& st, const BenchCase& c, int threads) {
    // Snapshot and subsample are made anew on each call and therefore belong to the time of the
    // "fast" benchmarks. The State is only read, so one State can serve all passes.
    RingSnapshot snap = MakeRingSnapshot(st.PatternGrid, st.StudyMask, st.GridNX, st.GridNY, 0);
    Generator g{0};
    DrawSubsample(snap, g);
    RingCoreOptions opt;
    // The callers pass 1 for a single core and 0 for all cores.
    opt.threads = threads;
    return CountRingsAndCircles(snap, {c.radMax, c.ringWidth, c.circle, false}, opt);
}

void Check(const BenchCase& c) {
    State lit = MakeState(c);
    OracleOptions o;
    o.circle = c.circle;
    // The literal road writes its counts into the State itself, while the fast road returns its
    // own. Fast takes only the pattern grid, the mask and the grid size from lit, so the counts
    // left there do not feed into it.
    LiteralRingCircleStatistics(lit, o);
    const RingCounts fast = Fast(lit, c, 0);
    // The comparison is exact and includes class radMax; the first class that differs ends the
    // program with code 1.
    for (int k = 0; k <= c.radMax; ++k)
        if (fast.area[k] != lit.RingArea[k] || fast.count1[k] != lit.RingCount[0][k] ||
            fast.count2[k] != lit.RingCount[1][k]) {
            std::fprintf(stderr, "%s: fast and literal differ in class %d\n", c.name, k);
            std::exit(1);
        }
    std::printf("%s: fast = literal in every class (%d focal points evaluated)\n", c.name, fast.evaluatedPoints);
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // The function name comes without suffixes such as "/real_time" or "/iterations:2", so
        // main can find it by the registered name alone.
        for (const Run& r : runs) seconds[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;  // in the reporter's time unit
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The checks run for all cases even when a filter selects only some benchmarks.
    for (const BenchCase& c : kCases) Check(c);
    for (const BenchCase& c : kCases) {
        const std::string base = c.name;
        // The case is captured by value, so each benchmark owns its copy when it runs later. Real
        // time is used because work on other threads would be missed by the CPU time of the
        // calling thread.
        benchmark::RegisterBenchmark((base + "/fast_all_cores").c_str(), [c](benchmark::State& s) {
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
                                             // Snapshot and subsample stand before the timing
                                             // loop; the difference from the "fast" benchmark of
                                             // the same case is thus the cost of preparing them.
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
                // The literal road changes the State, so each pass gets a fresh copy of start,
                // made while the clock is stopped.
                State st = start;
                s.ResumeTiming();
                LiteralRingCircleStatistics(st, o);
                benchmark::DoNotOptimize(st.RingArea.data());
            }
        })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nliteral / fast (hardware threads: %u)\n", std::thread::hardware_concurrency());
    for (const BenchCase& c : kCases) {
        const std::string base = c.name;
        auto it = reporter.seconds.find(base + "/literal");
        auto all = reporter.seconds.find(base + "/fast_all_cores");
        auto one = reporter.seconds.find(base + "/fast_one_core");
        // A line needs all three times; a case filtered out in part is left out of the table.
        if (it == reporter.seconds.end() || all == reporter.seconds.end() || one == reporter.seconds.end()) continue;
        std::printf("  %-28s all cores %7.1fx   one core %6.1fx\n", c.name, it->second / all->second,
                    it->second / one->second);
    }
    benchmark::Shutdown();
    return 0;
}
