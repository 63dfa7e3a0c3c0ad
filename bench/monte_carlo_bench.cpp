// Whole Monte-Carlo runs through the headless window: a point list in a grid
// chosen in the file list, confidence limits with 999 or 99 simulations of
// "Pattern 1 and 2 random" (or "Random labeling", or a Thomas process),
// "Calculate Index" pressed.
// Times the run from the press to the last file written, on all cores and on
// one (TESSAVO_THREADS), and on the sequential road (simulations one after another, only the counting inside
// each in parallel) as the baseline. Prints milliseconds per simulation and
// checks that every road writes the same confidence files.
#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/monte_carlo.h"
#include "model/app.h"

namespace {

struct BenchCase {
    const char* name;
    int n;  // n x n cells
    int points1, points2;
    bool circle;
    int simulations;  // 99 or 999
    bool labelling = false;  // "Random labeling" instead of "Pattern 1 and 2 random"
    bool thomas = false;     // a Thomas process of pattern 1 (sigma 3, 0.05 % of the cells parents)
    bool matrix = false;     // a coded matrix map (codes 7 and 1) instead of a list
    const char* plain = nullptr;  // random labelling: the case of the same points with "Pattern 1 and 2 random"
};

const BenchCase kCases[] = {
    {"a_200x200_2000pts_ring_999", 200, 2000, 1000, false, 999},
    {"b_200x200_2000pts_circle_999", 200, 2000, 1000, true, 999},
    {"c_1000x1000_20000pts_ring_99", 1000, 20000, 10000, false, 99},
    {"d_200x200_2000pts_labelling_999", 200, 2000, 1000, false, 999, true},
    {"e_200x200_2000pts_thomas_999", 200, 2000, 1000, false, 999, false, true},
    {"f_1000x1000_matrix_20000pts_ring_99", 1000, 20000, 10000, false, 99, false, false, true},
    // Random labelling against the plain L road of the same points.
    {"g_200x200_200pts_circle_999", 200, 200, 100, true, 999},
    {"h_200x200_200pts_labelling_circle_999", 200, 200, 100, true, 999, true, false, false,
     "g_200x200_200pts_circle_999"},
    {"i_200x200_2000pts_labelling_circle_999", 200, 2000, 1000, true, 999, true, false, false,
     "b_200x200_2000pts_circle_999"},
    {"j_1000x1000_20000pts_circle_99", 1000, 20000, 10000, true, 99},
    {"k_1000x1000_20000pts_labelling_circle_99", 1000, 20000, 10000, true, 99, true, false, false,
     "j_1000x1000_20000pts_circle_99"},
};

struct Road {
    const char* name;
    MonteCarloRoad road;
    bool oneCore;
};

const Road kRoads[] = {
    {"all_cores", MonteCarloRoad::Pipeline, false},
    {"one_core", MonteCarloRoad::Pipeline, true},
    {"baseline_sequential", MonteCarloRoad::Sequential, false},
};

std::string FileName(const BenchCase& c) { return std::string(c.name) + ".dat"; }

// A list in a grid of n x n unit cells: points1 points of pattern 1 and
// points2 of pattern 2 at distinct uniform random cells.
void WriteDataFile(const BenchCase& c) {
    std::vector<int> cells(static_cast<std::size_t>(c.n) * c.n);
    std::iota(cells.begin(), cells.end(), 0);
    std::mt19937 rng(20261226);
    std::shuffle(cells.begin(), cells.end(), rng);
    std::ofstream out(FileName(c));
    if (c.matrix) {
        std::vector<char> code(cells.size(), '0');
        for (int i = 0; i < c.points1 + c.points2; ++i) code[cells[i]] = i < c.points1 ? '7' : '1';
        out << "1 " << c.n << " 1 " << c.n << "\n";
        std::string line;
        for (int r = 0; r < c.n; ++r) {
            line.clear();
            for (int k = 0; k < c.n; ++k) {
                line += code[static_cast<std::size_t>(r) * c.n + k];
                line += k + 1 < c.n ? ' ' : '\n';
            }
            out << line;
        }
        return;
    }
    out << "1 " << c.n << " 1 " << c.n << " " << c.points1 + c.points2 << "\n";
    for (int i = 0; i < c.points1 + c.points2; ++i)
        out << cells[i] / c.n + 1 << ' ' << cells[i] % c.n + 1 << ' ' << (i < c.points1 ? "1 0" : "0 1") << '\n';
}

std::string ReadAll(const std::string& name) {
    std::ifstream in(name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The threads that "all cores" means: TESSAVO_THREADS as given to the
// benchmark, else every hardware thread.
std::string g_allCores;

void SetThreads(bool oneCore) {
    if (oneCore)
        setenv("TESSAVO_THREADS", "1", 1);
    else if (g_allCores.empty())
        unsetenv("TESSAVO_THREADS");
    else
        setenv("TESSAVO_THREADS", g_allCores.c_str(), 1);
}

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

// One run as a user starts it; returns the seconds from the press to the end
// and the CPU seconds of this (the window's) thread in `ownCpu`.
double RunOnce(const BenchCase& c, const Road& road, std::string& confidence, double& ownCpu) {
    SetThreads(road.oneCore);
    HeadlessScript script;
    // The maps of the realisations as the screen shows them: one per frame.
    script.pictureShown = ScreenRatePictures(std::chrono::milliseconds(40));
    App app(MakeHeadlessHooks(script));
    SetMonteCarloRoad(app.st, road.road);
    TForm1& f = *app.Form1;
    f.FileListBox1.Refresh();
    if (!f.FileListBox1.UserSelect(FileName(c))) {
        std::fprintf(stderr, "%s: the data file is not in the list\n", c.name);
        std::exit(1);
    }
    if (!c.matrix) {
        f.RadioButtonList.UserClick();
        f.RadioButtonMultiple.UserClick();
    }
    if (c.circle) f.RadioButtonCircle.UserClick();
    f.CheckBoxConfidence.UserClick();
    if (c.labelling) f.RadioButtonMSubSample.UserClick();
    if (c.thomas) {
        f.RadioButtonMCluster.UserClick();
        f.RadioButtonCluster1.UserClick();
        f.ButtonokCluster.UserClick();
        f.EditSigma.UserType("3");
        f.EditRoh.UserType("0.05");
        f.Button39.UserClick();
    }
    (c.simulations == 999 ? f.CheckBox999sim : f.CheckBox99sim).UserClick();
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ThreadSeconds();
    f.ButtonStart.UserClick();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ownCpu = ThreadSeconds() - cpuStart;
    if (!script.log.empty() || app.st.SimulationCount != c.simulations) {
        std::fprintf(stderr, "%s/%s: the run did not complete (%d simulations, %zu messages%s%s)\n", c.name,
                     road.name, app.st.SimulationCount, script.log.size(), script.log.empty() ? "" : ": ",
                     script.log.empty() ? "" : script.log.front().text.c_str());
        std::exit(1);
    }
    confidence = ReadAll("Uni_confidence.dat") + ReadAll("Bi_confidence.dat");
    if (c.labelling) confidence += ReadAll("RL_join_1.rlb") + ReadAll("RL_join_2.rlb");
    return seconds;
}

std::map<std::string, double> g_msPerSimulation, g_ownCpuPerSimulation;
std::map<std::string, std::string> g_confidence;

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (const char* t = std::getenv("TESSAVO_THREADS")) g_allCores = t;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tessavo_mc_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    for (const BenchCase& c : kCases) WriteDataFile(c);

    for (const BenchCase& c : kCases)
        for (const Road& road : kRoads) {
            const std::string name = std::string(c.name) + "/" + road.name;
            benchmark::RegisterBenchmark(name.c_str(), [c, road, name](benchmark::State& s) {
                for (auto _ : s) {
                    std::string confidence;
                    double ownCpu = 0;
                    const double seconds = RunOnce(c, road, confidence, ownCpu);
                    g_ownCpuPerSimulation[name] = 1000 * ownCpu / c.simulations;
                    s.SetIterationTime(seconds);
                    g_msPerSimulation[name] = 1000 * seconds / c.simulations;
                    s.counters["ms_per_sim"] = 1000 * seconds / c.simulations;
                    g_confidence[name] = std::move(confidence);
                }
            })->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
        }
    benchmark::RunSpecifiedBenchmarks();

    const int threads = g_allCores.empty() ? static_cast<int>(std::thread::hardware_concurrency())
                                           : std::atoi(g_allCores.c_str());
    std::printf("\nms per simulation (all cores = %d threads)\n", threads);
    std::printf("  %-32s %9s %9s %9s %10s %10s %11s\n", "case", "all", "one", "baseline", "base/all", "one/all",
                "window cpu");
    bool same = true;
    for (const BenchCase& c : kCases) {
        const std::string base = std::string(c.name) + "/";
        auto at = [&](const char* road) {
            auto it = g_msPerSimulation.find(base + road);
            return it == g_msPerSimulation.end() ? 0.0 : it->second;
        };
        const double all = at("all_cores"), one = at("one_core"), baseline = at("baseline_sequential");
        if (all == 0) continue;
        // The window's thread draws and folds every simulation: its CPU time
        // is the floor of the wall time whatever the cores.
        std::printf("  %-32s %9.3f %9.3f %9.3f %9.1fx %9.1fx %11.3f\n", c.name, all, one, baseline,
                    baseline > 0 ? baseline / all : 0.0, one > 0 ? one / all : 0.0,
                    g_ownCpuPerSimulation[base + "all_cores"]);
        for (const Road& road : kRoads) {
            auto it = g_confidence.find(base + road.name);
            if (it != g_confidence.end() && it->second != g_confidence[base + "all_cores"]) {
                std::printf("  %s: the confidence files of %s differ from all cores\n", c.name, road.name);
                same = false;
            }
        }
    }
    if (same) std::printf("  every road wrote the same confidence files\n");
    std::printf("\nrandom labelling / pattern 1 and 2 random of the same points, ms per simulation\n");
    std::printf("  %-42s %9s %9s %9s %9s %9s %9s\n", "case", "all", "plain", "ratio", "one", "plain", "ratio");
    for (const BenchCase& c : kCases) {
        if (!c.plain) continue;
        auto at = [&](const std::string& name, const char* road) {
            auto it = g_msPerSimulation.find(name + "/" + road);
            return it == g_msPerSimulation.end() ? 0.0 : it->second;
        };
        const double all = at(c.name, "all_cores"), plainAll = at(c.plain, "all_cores");
        const double one = at(c.name, "one_core"), plainOne = at(c.plain, "one_core");
        if (all == 0 || plainAll == 0) continue;
        std::printf("  %-42s %9.3f %9.3f %8.2fx %9.3f %9.3f %8.2fx\n", c.name, all, plainAll, all / plainAll, one,
                    plainOne, plainOne > 0 ? one / plainOne : 0.0);
    }
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(dir);
    benchmark::Shutdown();
    return same ? 0 : 1;
}
