// Objects of real shape: 200 objects of 50 cells on 500 x 500 cells.
// PlaceObjects times one placement of all objects (the draws of a
// simulation); WholeRun presses "Calculate Index" in the headless window with
// 999 simulations of "Pattern 1 and 2 random" moving the objects of pattern 1
// (ring method, rmax 50) and times it from the press to the last file.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "data/objects.h"
#include "engine/object_labelling.h"
#include "engine/shape_null_model.h"
#include "model/app.h"

namespace {

// Times the random placement of many-celled objects, alone and as part of a complete run.
// WriteDataFile builds the map that WholeRun selects in the form's file list, while PlaceObjects
// sets up a State by hand and writes its own object file. Both use bare file names, so main
// changes to a scratch directory and writes the map before the benchmarks start.
constexpr int kN = 500, kObjects = 200, kCells = 50;

// A coded matrix map: kObjects compact blobs of kCells cells (code 7), kept
// apart, and 2000 single cells of pattern 2 (code 1).
void WriteDataFile(const char* name) {
    // Start positions lie between 10 and 490 and a blob reaches at most 7 cells further, so the
    // neighbour test stays within indices 0 to 501 without a bounds check.
    std::vector<std::vector<int>> g(kN + 2, std::vector<int>(kN + 2, 0));
    std::mt19937 rng(17);
    std::uniform_int_distribution<int> at(10, kN - 10);
    auto freeAround = [&](int x, int y) {
        // The cell and its eight neighbours must be empty, so separate blobs do not touch even at
        // a corner.
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (g[x + dx][y + dy]) return false;
        return true;
    };
    for (int placed = 0; placed < kObjects;) {
        const int x0 = at(rng), y0 = at(rng);
        std::vector<std::pair<int, int>> cells;
        // Rows of seven cells: k = 0 to 48 fill a 7 x 7 square and k = 49 adds one cell at (x0, y0
        // + 7).
        for (int k = 0; k < kCells; ++k) cells.push_back({x0 + k % 7, y0 + k / 7});
        bool ok = true;
        // All cells are tested before one is written; otherwise the blob's own cells would block
        // it. A rejected position is drawn again, and only successes count towards kObjects.
        for (auto [x, y] : cells) ok = ok && freeAround(x, y);
        if (!ok) continue;
        for (auto [x, y] : cells) g[x][y] = 7;
        ++placed;
    }
    for (int placed = 0; placed < 2000;) {
        const int x = at(rng), y = at(rng);
        if (!freeAround(x, y)) continue;
        g[x][y] = 1;
        ++placed;
    }
    std::ofstream out(name);
    out << "1 " << kN << " 1 " << kN << "\n";
    for (int x = 1; x <= kN; ++x) {
        for (int y = 1; y <= kN; ++y) out << g[x][y] << ' ';
        out << '\n';
    }
}

void PlaceObjects(benchmark::State& s) {
    HeadlessScript script;
    App app(MakeHeadlessHooks(script));
    State& st = app.st;
    st.GridNX = st.GridNY = kN;
    SetLength(st.PatternGrid, 2, kN + 6, kN + 6);
    SetLength(st.StudyMask, kN + 6, kN + 6);
    SetLength(st.MarkGrid, kN + 7, kN + 7);
    SetLength(st.CellCategory, kN + 7, kN + 7);
    for (int x = 1; x <= kN; ++x)
        for (int y = 1; y <= kN; ++y) st.StudyMask[x][y] = 1;
    std::vector<Individuum> objects(kObjects);
    // Every object gets the same 50 cells as the blobs in the map, with coordinates from 1.
    for (Individuum& o : objects) {
        for (int k = 0; k < kCells; ++k) {
            o.CellX.push_back(1 + k % 7);
            o.CellY.push_back(1 + k / 7);
        }
        o.X0 = o.Y0 = 1;
        // Width and Height are the largest minus the smallest coordinate, not cell counts: x runs
        // from 1 to 7, giving 6, and y from 1 to 8, giving 7.
        o.Width = 6;
        o.Height = 7;
        o.NCells = kCells;
    }
    WriteObjectFile("bench.pa1", objects);
    st.ShapeFile1 = "bench.pa1";
    st.ShapeEdgeCorrection = "none";
    st.OnePointPerCell = true;
    for (auto _ : s) {
        // Each pass starts with pattern 1 empty, so objects of the pass before do not take up
        // room. The clearing is part of the measured time.
        for (int x = 1; x <= kN; ++x)
            for (int y = 1; y <= kN; ++y) st.PatternGrid[0][x][y] = 0;
        PlaceObjectsRandomly(st, 0, 0, "12random", "1");
    }
}
BENCHMARK(PlaceObjects)->Unit(benchmark::kMillisecond);

void WholeRun(benchmark::State& s) {
    for (auto _ : s) {
        // A new app for each pass keeps settings and results of an earlier run out. Building it
        // and pressing the controls is not timed, since the benchmark uses the manual time set
        // below.
        HeadlessScript script;
        App app(MakeHeadlessHooks(script));
        TForm1& f = *app.Form1;
        f.FileListBox1.Refresh();
        if (!f.FileListBox1.UserSelect("shape_bench.dat")) {
            s.SkipWithError("the data file is not in the list");
            return;
        }
        f.ButtonRadMax.UserClick();
        f.EditRadmax.UserType("50");
        f.RadMaxOK.UserClick();
        f.CheckBoxConfidence.UserClick();
        f.CheckBoxSPat1Shape.UserClick();
        f.RadioButtonTEC.UserClick();
        f.CheckBox999sim.UserClick();
        const auto start = std::chrono::steady_clock::now();
        f.ButtonStart.UserClick();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // A message in the log or a count other than 999 means the run did not finish as planned;
        // it is reported as an error and no time is set.
        if (!script.log.empty() || app.st.SimulationCount != 999) {
            s.SkipWithError(script.log.empty() ? "the run did not complete" : script.log.front().text.c_str());
            return;
        }
        s.SetIterationTime(seconds);
        s.counters["ms_per_sim"] = 1000 * seconds / 999;
    }
}
BENCHMARK(WholeRun)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const auto dir = std::filesystem::temp_directory_path() / ("tessavo_shape_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    WriteDataFile("shape_bench.dat");
    benchmark::RunSpecifiedBenchmarks();
    // The process steps out of the scratch directory before deleting it with all files the runs
    // wrote.
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(dir);
    benchmark::Shutdown();
    return 0;
}
