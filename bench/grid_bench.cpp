// Grid analyses against their literal rules: running means of a 1000 x 1000
// grid for radii 1..20, the distance map of grids with 10 % shape cells, and
// the homogeneity test's moving-window counts and kernel estimate at R = 5,
// 10 and 20 on 1000 x 1000 cells beside a plain summed-area count of the same
// pattern (a square window, one core) as the yardstick. Each case checks
// first that both roads give the same cells.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/worker_pool.h"
#include "grid/distance_analysis.h"
#include "grid/homogeneity.h"
#include "grid/running_mean.h"
#include "model/app.h"

namespace {

Grid3<double> RandomCells(int n, double shapeShare, unsigned seed) {
    Grid3<double> cd;
    SetLength(cd, 2, n + 6, n + 6);
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(0, 1);
    for (int x = 1; x <= n; ++x)
        for (int y = 1; y <= n; ++y) {
            cd[0][x][y] = u(gen) < 0.02 ? -1 : 1;
            cd[1][x][y] = shapeShare > 0 ? (u(gen) < shapeShare ? 1 : 0) : u(gen) * 10;
        }
    return cd;
}

constexpr int kMeanGrid = 1000;

void RunningMeans(benchmark::State& state, bool fast, bool ring) {
    static const Grid3<double> cd = RandomCells(kMeanGrid, 0, 3);
    Grid2<double> out;
    SetLength(out, kMeanGrid + 6, kMeanGrid + 6);
    for (auto _ : state)
        for (int r = 1; r <= 20; ++r) {
            const RunningMeanRule rule{ring, 1, r, 1};
            if (fast) RunningMeanGrid(cd, kMeanGrid, kMeanGrid, rule, out, HardwareThreads());
            else RunningMeanGridLiteral(cd, kMeanGrid, kMeanGrid, rule, out);
        }
}

void DistanceMap(benchmark::State& state, bool fast) {
    const int n = static_cast<int>(state.range(0));
    const Grid3<double> cd = RandomCells(n, 0.10, 5);
    Grid2<double> out;
    SetLength(out, n + 6, n + 6);
    for (auto _ : state) {
        if (fast) DistanceMapGrid(cd, n, n, out, HardwareThreads());
        else DistanceMapLiteral(cd, n, n, out);
    }
}

constexpr int kHomGrid = 1000;

// Points of two patterns at random cells of an n x n grid, all study area.
struct Pattern {
    Grid3<int> counts;
    Grid2<std::uint8_t> mask;
};

Pattern RandomPattern(int n, int points1, int points2, unsigned seed) {
    Pattern p;
    SetLength(p.counts, 2, n + 6, n + 6);
    SetLength(p.mask, n + 1, n + 1);
    for (int x = 1; x <= n; ++x)
        for (int y = 1; y <= n; ++y) p.mask[x][y] = 1;
    std::mt19937 gen(seed);
    for (int layer = 0; layer < 2; ++layer)
        for (int k = 0; k < (layer == 0 ? points1 : points2); ++k)
            p.counts[layer][1 + gen() % n][1 + gen() % n] += 1;
    return p;
}

const Pattern& HomPattern() {
    static const Pattern p = RandomPattern(kHomGrid, 20000, 10000, 13);
    return p;
}

// Seconds of the last run of each case, for the ratios printed at the end.
std::map<std::string, std::vector<double>> g_seconds;

template <class F> void Timed(benchmark::State& state, const std::string& name, F&& run) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        run();
        g_seconds[name].push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

// The yardstick: counts of pattern 1 in the square window of side 2R + 1 by
// summed-area tables of the points and of the study cells, scaled to a full
// window as the test scales its circles.
void SummedAreaCount(const Pattern& p, int n, int R, Grid2<double>& out) {
    const std::size_t w = static_cast<std::size_t>(n) + 1;
    std::vector<long long> points(w * w, 0), cells(w * w, 0);
    for (int x = 1; x <= n; ++x)
        for (int y = 1; y <= n; ++y) {
            const std::size_t at = x * w + y;
            points[at] = p.counts[0][x][y] + points[at - w] + points[at - 1] - points[at - w - 1];
            cells[at] = p.mask[x][y] + cells[at - w] + cells[at - 1] - cells[at - w - 1];
        }
    const long long full = static_cast<long long>(2 * R + 1) * (2 * R + 1);
    for (int x = 1; x <= n; ++x) {
        const std::size_t x0 = std::max(0, x - R - 1) * w, x1 = std::min(n, x + R) * w;
        for (int y = 1; y <= n; ++y) {
            const int y0 = std::max(0, y - R - 1), y1 = std::min(n, y + R);
            const long long count = points[x1 + y1] - points[x0 + y1] - points[x1 + y0] + points[x0 + y0];
            const long long visited = cells[x1 + y1] - cells[x0 + y1] - cells[x1 + y0] + cells[x0 + y0];
            out[x][y] = visited > 0 ? static_cast<double>(full * count) / visited : 0.0;
        }
    }
}

enum class HomRoad { Fast, OneCore, Literal, SummedArea };

void HomogeneityWindow(benchmark::State& state, HomRoad road, bool kernel) {
    const int R = static_cast<int>(state.range(0));
    const Pattern& p = HomPattern();
    Grid2<double> out;
    SetLength(out, kHomGrid + 6, kHomGrid + 6);
    const HomogeneityWindowRule rule{R, 1, false, kernel};
    const char* roads[] = {"all_cores", "one_core", "literal", "summed_area"};
    const std::string name = std::string(kernel ? "kernel/" : "count/") + roads[static_cast<int>(road)] + "/" +
                             std::to_string(R);
    Timed(state, name, [&] {
        switch (road) {
            case HomRoad::Fast: HomogeneityWindowValues(p.counts, p.mask, kHomGrid, kHomGrid, rule, out, HardwareThreads()); break;
            case HomRoad::OneCore: HomogeneityWindowValues(p.counts, p.mask, kHomGrid, kHomGrid, rule, out, 1); break;
            case HomRoad::Literal: HomogeneityWindowValuesLiteral(p.counts, p.mask, kHomGrid, kHomGrid, rule, out); break;
            case HomRoad::SummedArea: SummedAreaCount(p, kHomGrid, R, out); break;
        }
        benchmark::DoNotOptimize(out[kHomGrid / 2][kHomGrid / 2]);
    });
}

// The whole test as the intensity road of a run calls it, through the
// headless window: the copy of the patterns, the windows, the histogram and
// the range of the values.
void HomogeneityTestWhole(benchmark::State& state) {
    const int R = static_cast<int>(state.range(0));
    HeadlessScript script;
    App app(MakeHeadlessHooks(script));
    State& st = app.st;
    st.GridNX = st.GridNY = kHomGrid;
    st.PatternGrid = HomPattern().counts;
    SetLength(st.StudyMask, kHomGrid + 6, kHomGrid + 6);
    SetLength(st.CellValue, kHomGrid + 6, kHomGrid + 6);
    Timed(state, "whole/all_cores/" + std::to_string(R), [&] { HomogeneityTest(*app.Form1, R, 0.0); });
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The homogeneity cases against the yardstick of the same R, in this run.
void PrintHomogeneityRatios() {
    if (g_seconds.empty()) return;
    std::printf("\nhomogeneity test on %d x %d cells, 20000 + 10000 points (medians, ms; ratio to the summed-area "
                "count of the same R)\n",
                kHomGrid, kHomGrid);
    for (int R : {5, 10, 20}) {
        const double yard = Median(g_seconds["count/summed_area/" + std::to_string(R)]);
        if (yard <= 0) continue;
        std::printf("R = %2d: summed-area count %.1f ms\n", R, 1000 * yard);
        for (const char* kind : {"whole", "count", "kernel"})
            for (const char* road : {"all_cores", "one_core", "literal"}) {
                const auto it = g_seconds.find(std::string(kind) + "/" + road + "/" + std::to_string(R));
                if (it == g_seconds.end()) continue;
                const double t = Median(it->second);
                std::printf("  %-6s %-10s %9.1f ms  %6.2fx\n", kind, road, 1000 * t, t / yard);
            }
    }
}

// Both roads, cell for cell, before any timing.
void CheckIdentical() {
    const Grid3<double> cd = RandomCells(300, 0, 9);
    Grid2<double> a, b;
    SetLength(a, 306, 306);
    b = a;
    for (int r : {1, 2, 7, 20})
        for (bool ring : {false, true}) {
            RunningMeanGrid(cd, 300, 300, {ring, 3, r, 2}, a, HardwareThreads());
            RunningMeanGridLiteral(cd, 300, 300, {ring, 3, r, 2}, b);
            if (a != b) std::fprintf(stderr, "running means differ (r = %d)\n", r), std::exit(1);
        }
    const Grid3<double> shape = RandomCells(400, 0.10, 11);
    SetLength(a, 406, 406);
    b = a;
    DistanceMapGrid(shape, 400, 400, a, HardwareThreads());
    DistanceMapLiteral(shape, 400, 400, b);
    if (a != b) std::fprintf(stderr, "distance maps differ\n"), std::exit(1);
    const Pattern p = RandomPattern(300, 3000, 1500, 17);
    SetLength(a, 306, 306);
    b = a;
    for (int R : {5, 10, 20})
        for (bool kernel : {false, true})
            for (int tested : {1, 12}) {
                const HomogeneityWindowRule rule{R, tested, false, kernel};
                HomogeneityWindowValues(p.counts, p.mask, 300, 300, rule, a, HardwareThreads());
                HomogeneityWindowValuesLiteral(p.counts, p.mask, 300, 300, rule, b);
                for (int x = 1; x <= 300; ++x)
                    if (std::memcmp(a[x].data() + 1, b[x].data() + 1, 300 * sizeof(double)) != 0)
                        std::fprintf(stderr, "homogeneity windows differ (R = %d)\n", R), std::exit(1);
            }
}

}  // namespace

BENCHMARK_CAPTURE(RunningMeans, circle_fast, true, false)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(RunningMeans, circle_literal, false, false)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(RunningMeans, ring_fast, true, true)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(RunningMeans, ring_literal, false, true)->Unit(benchmark::kMillisecond)->Iterations(1);
// The exhaustive search grows with shape cells times cells: 2000 x 2000 would
// take hours, so it is timed at 400 x 400 beside the transform at both sizes.
BENCHMARK_CAPTURE(DistanceMap, fast, true)->Arg(400)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DistanceMap, literal, false)->Arg(400)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_CAPTURE(HomogeneityWindow, count_summed_area, HomRoad::SummedArea, false)
    ->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(HomogeneityWindow, count_all_cores, HomRoad::Fast, false)
    ->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(HomogeneityWindow, count_one_core, HomRoad::OneCore, false)
    ->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(HomogeneityWindow, kernel_all_cores, HomRoad::Fast, true)
    ->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(HomogeneityWindow, kernel_one_core, HomRoad::OneCore, true)
    ->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(HomogeneityTestWhole)->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(3);
// The cell-by-cell road as the test ran it: seconds at R = 20.
BENCHMARK_CAPTURE(HomogeneityWindow, count_literal, HomRoad::Literal, false)
    ->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    CheckIdentical();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintHomogeneityRatios();
}
