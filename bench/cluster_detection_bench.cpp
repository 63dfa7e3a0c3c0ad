// Cluster detection of 20,000 points with sigma 5: the cell index against the
// pairwise count of the literal rules. Both give the same cluster file and
// the same map (checked here); the time ratio is printed at the end.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "cluster/cluster_detection.h"
#include "model/app.h"

namespace fs = std::filesystem;

namespace {

// 400 clusters of 40 make 16,000 points; WritePattern fills the rest with uniform points, so the
// header count and the number of rows agree.
constexpr int kPoints = 20000;

// 400 clusters of 40 points (normal around their parent, sd 5) and 4,000
// CSR points on 1000 x 1000.
void WritePattern(const std::string& name) {
    // The fixed seed writes the same pattern in every benchmark. main compares results from
    // separate Detect calls, which means something only on equal input.
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(0, 1000);
    std::normal_distribution<double> g(0, 5);
    std::ostringstream rows;
    for (int c = 0; c < 400; ++c) {
        const double px = u(rng), py = u(rng);
        // Offspring beyond the border are moved onto it, not dropped, so each cluster keeps its 40
        // points: an x of 1003.2 becomes 1000.
        for (int i = 0; i < 40; ++i)
            rows << std::min(1000.0, std::max(0.0, px + g(rng))) << ' ' << std::min(1000.0, std::max(0.0, py + g(rng)))
                 << " 1 0\n";
    }
    for (int i = 0; i < kPoints - 16000; ++i) rows << u(rng) << ' ' << u(rng) << " 1 0\n";
    // The unnamed stream is closed at the end of this statement, so the file is complete on disk
    // before Detect selects it.
    std::ofstream(name) << "0 1000 0 1000 " << kPoints << "\n" << rows.str();
}

struct Result {
    std::string cls;
    Bitmap map;
};
// Filled by Detect under the name of the run and read by main once all benchmarks have ended.
std::map<std::string, Result> results;
std::map<std::string, double> seconds;

// Runs the detection through the controls of a headless form and keeps the cluster file and the
// map under name. Only the loop is timed; pattern, App and settings are made before it.
void Detect(benchmark::State& s, bool literal, int clusters, const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("tessavo_clbench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // File names here are relative, so the run moves into a directory of its own process and goes
    // back before that directory is deleted.
    const fs::path here = fs::current_path();
    fs::current_path(dir);
    WritePattern("pattern.dat");
    HeadlessScript script;
    App app(MakeHeadlessHooks(script));
    TForm1& f = *app.Form1;
    f.FileListBox1.Refresh();
    f.FileListBox1.UserSelect("pattern.dat");
    f.Edit10.SetText("5");
    f.EditNoClusters.SetText(std::to_string(clusters));
    f.EditPRandomP.SetText("20");
    UseLiteralNeighbourCountForTests(app.st, literal);
    for (auto _ : s) {
        // Each iteration starts from the same seed and a cleared picture with a black pen, so its
        // output does not depend on the iterations before it.
        app.st.Rand.seed = 1;
        f.OriginalMap.ClearPicture();
        f.OriginalMap.Canvas().pen.color = colors::Black;
        f.ButtonClusterDetection.UserClick();
    }
    // An entry in the script's log turns the run into a reported error that shows the first text.
    if (!script.log.empty()) s.SkipWithError(script.log[0].text.c_str());
    std::ifstream in("pattern.cls");
    std::ostringstream text;
    text << in.rdbuf();
    results[name] = {text.str(), f.OriginalMap.Picture()};
    fs::current_path(here);
    fs::remove_all(dir);
}

void BM_Detect400Fast(benchmark::State& s) { Detect(s, false, 400, "fast400"); }
void BM_Detect10Fast(benchmark::State& s) { Detect(s, false, 10, "fast10"); }
void BM_Detect10Literal(benchmark::State& s) { Detect(s, true, 10, "literal10"); }

class Recorder : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // The key is the full benchmark name with its suffix, such as
        // "BM_Detect10Fast/iterations:1". main looks the times up by that text, so a change of
        // Iterations(1) must be made there too.
        for (const Run& r : runs) seconds[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

BENCHMARK(BM_Detect400Fast)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_Detect10Fast)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_Detect10Literal)->Unit(benchmark::kSecond)->Iterations(1);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Recorder reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // A benchmark filter can leave out either run; then nothing is compared and the exit code is
    // 0.
    if (results.count("fast10") && results.count("literal10")) {
        const bool same = results["fast10"].cls == results["literal10"].cls &&
                          results["fast10"].map == results["literal10"].map;
        // Literal time over fast time: 30 s against 2 s prints 15.0.
        std::printf("cell index vs pairwise count, 10 clusters: %s output, literal/fast = %.1f\n",
                    same ? "identical" : "DIFFERENT",
                    seconds["BM_Detect10Literal/iterations:1"] / seconds["BM_Detect10Fast/iterations:1"]);
        if (!same) return 1;
    }
    return 0;
}
