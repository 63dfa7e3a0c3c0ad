// Grid analyses against their literal rules: running means of a 1000 x 1000
// grid for radii 1..20, and the distance map of grids with 10 % shape cells.
// Each case checks first that both roads give the same cells.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>

#include "engine/worker_pool.h"
#include "grid/distance_analysis.h"
#include "grid/running_mean.h"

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

int main(int argc, char** argv) {
    CheckIdentical();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
