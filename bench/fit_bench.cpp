// The cluster fit of a Thomas pattern of 3045 points (105 parents with 29
// offspring each, sigma 4, on 300 x 300 cells; the fit's rmax 50) as the user
// meets it: "fit" pressed in the Qt window (offscreen platform), timed from
// the click until the window has painted the fit. The first fit of a new
// window and the tenth fit in one window; the same fits with the curves and
// outputs of every new best drawn (the road that draws at each best), which
// must end in the same report "temp.fit", outputs and curves (checked); and
// the first fit in the headless window, for the share of the computation.
// Medians of three; the ratios are printed at the end.
//
//   tessavo_fit_bench [--pattern-out=FILE]   also copies the pattern file there
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cluster/cluster_fit.h"
#include "gui/qt_front_end.h"
#include "gui/widget_factory.h"
#include "model/app.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSide = 300, kParents = 105, kOffspring = 29;
constexpr char kPattern[] = "thomas3045.dat";

// A list in a grid: "1 300 1 300 cells", then "x y count 0" per occupied cell.
void WritePattern(const std::string& name) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0, kSide);
    std::normal_distribution<double> g(0, 4);
    std::vector<std::vector<int>> count(kSide + 1, std::vector<int>(kSide + 1, 0));
    for (int c = 0; c < kParents; ++c) {
        const double px = u(rng), py = u(rng);
        for (int i = 0; i < kOffspring; ++i) {
            double x, y;
            do {
                x = px + g(rng);
                y = py + g(rng);
            } while (x < 0 || x >= kSide || y < 0 || y >= kSide);
            ++count[static_cast<int>(x) + 1][static_cast<int>(y) + 1];
        }
    }
    std::ostringstream rows;
    int cells = 0;
    for (int x = 1; x <= kSide; ++x)
        for (int y = 1; y <= kSide; ++y)
            if (count[x][y] > 0) {
                rows << x << ' ' << y << ' ' << count[x][y] << " 0\n";
                ++cells;
            }
    std::ofstream(name) << "1 " << kSide << " 1 " << kSide << " " << cells << "\n" << rows.str();
}

// What a fit leaves: the report, the seven outputs and the two fitted curves.
struct FitEnd {
    std::string report;
    std::vector<std::string> outputs;
    std::vector<double> g, l;
    bool operator==(const FitEnd&) const = default;
};
std::map<std::string, FitEnd> g_ends;
std::map<std::string, double> g_ms;  // medians
std::vector<std::string> g_boxes;

FitEnd EndOf(const TForm1& f) {
    FitEnd e;
    std::ifstream in("temp.fit", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    e.report = text.str();
    for (const Edit* edit : {&f.EditSigma, &f.EditRoh, &f.Editssr, &f.EditParents, &f.EditParentsRectangle,
                             &f.EditClusterSize, &f.EditPropCluster})
        e.outputs.push_back(edit->Text());
    for (const ChartPoint& p : f.Series11.Points()) e.g.push_back(p.y);
    for (const ChartPoint& p : f.Series12.Points()) e.l.push_back(p.y);
    return e;
}

// A new window with the pattern chosen and the Thomas model taken ("ok" of
// the null-model group), with or without the Qt front end.
struct Window {
    explicit Window(bool qt) {
        if (qt) {
            fe = std::make_unique<QtFrontEnd>();
            fe->SetMessageBoxHandler([](const std::string& text, const std::string&, int) {
                g_boxes.push_back(text);
                return IDOK;
            });
            app = std::make_unique<App>(fe->MakeHooks());
            fe->Attach(*app);
        } else {
            app = std::make_unique<App>(MakeHeadlessHooks(script));
        }
        TForm1& f = *app->Form1;
        Act([&] {
            f.FileListBox1.Refresh();
            f.FileListBox1.UserSelect(kPattern);
            f.RadioButtonList.UserClick();
            f.RadioButtonMultiple.UserClick();
            f.CheckBoxConfidence.UserClick();
            f.RadioButtonMCluster.UserClick();
            f.ButtonokCluster.UserClick();
        });
        if (fe) {
            fe->WindowFor(f)->show();
            QApplication::processEvents();
        }
    }
    void Act(const std::function<void()>& action) {
        if (fe)
            fe->Dispatch(action);
        else
            action();
    }
    // "fit" as the user presses it; returns the seconds until the window shows the fit.
    double Fit() {
        TForm1& f = *app->Form1;
        const auto start = std::chrono::steady_clock::now();
        if (fe) {
            qobject_cast<QPushButton*>(fe->WidgetFor(f.Button25))->click();
            QApplication::processEvents();
        } else {
            f.Button25.UserClick();
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    HeadlessScript script;
    std::unique_ptr<QtFrontEnd> fe;
    std::unique_ptr<App> app;
};

void FitNumber(benchmark::State& s, int number, bool qt, bool everyBest, const std::string& name) {
    ShowEveryFitBestForTests(everyBest);
    for (auto _ : s) {
        Window w(qt);
        for (int k = 1; k < number; ++k) w.Fit();
        s.SetIterationTime(w.Fit());
        if (w.app->st.Fit.FitHistoryCount != number) s.SkipWithError("a fit was refused");
        g_ends[name] = EndOf(*w.app->Form1);
        for (const auto& box : w.script.log) g_boxes.push_back(box.text);
    }
    ShowEveryFitBestForTests(false);
}

void BM_FirstFit(benchmark::State& s) { FitNumber(s, 1, true, false, "first"); }
void BM_TenthFit(benchmark::State& s) { FitNumber(s, 10, true, false, "tenth"); }
void BM_FirstFitEveryBest(benchmark::State& s) { FitNumber(s, 1, true, true, "first_every"); }
void BM_TenthFitEveryBest(benchmark::State& s) { FitNumber(s, 10, true, true, "tenth_every"); }
void BM_FirstFitHeadless(benchmark::State& s) { FitNumber(s, 1, false, false, "first_headless"); }

class Recorder : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.aggregate_name == "median") g_ms[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

#define FIT_BENCH(name)                                                                          \
    BENCHMARK(name)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3) \
        ->ReportAggregatesOnly(true)
FIT_BENCH(BM_FirstFit);
FIT_BENCH(BM_TenthFit);
FIT_BENCH(BM_FirstFitEveryBest);
FIT_BENCH(BM_TenthFitEveryBest);
FIT_BENCH(BM_FirstFitHeadless);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::string patternOut;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--pattern-out=", 14) == 0) patternOut = fs::absolute(argv[i] + 14).string();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    char qtName[] = "tessavo_fit_bench";
    char* qtArgv[] = {qtName, nullptr};
    QApplication qt(qtArgc, qtArgv);
    QApplication::setFont(TessavoFont());
    QApplication::setQuitOnLastWindowClosed(false);

    const fs::path dir = fs::temp_directory_path() / ("tessavo_fitbench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path here = fs::current_path();
    fs::current_path(dir);
    WritePattern(kPattern);
    if (!patternOut.empty()) fs::copy_file(kPattern, patternOut, fs::copy_options::overwrite_existing);

    Recorder reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    fs::current_path(here);
    fs::remove_all(dir);

    int status = 0;
    if (!g_boxes.empty()) {
        std::printf("message boxes during the fits, first: %s\n", g_boxes.front().c_str());
        status = 1;
    }
    for (const char* fit : {"first", "tenth"}) {
        const std::string every = std::string(fit) + "_every";
        if (!g_ends.count(fit) || !g_ends.count(every)) continue;
        const bool same = g_ends[fit] == g_ends[every];
        std::printf("%s fit, drawn at screen rate vs at every best: %s report, outputs and curves\n", fit,
                    same ? "identical" : "DIFFERENT");
        if (!same) status = 1;
    }
    auto ms = [](const char* name) { return g_ms[name]; };
    if (g_ms.count("BM_FirstFit") && g_ms.count("BM_TenthFit"))
        std::printf("fit in the window: first %.0f ms, tenth %.0f ms (tenth / first = %.2f)\n", ms("BM_FirstFit"),
                    ms("BM_TenthFit"), g_ms["BM_TenthFit"] / g_ms["BM_FirstFit"]);
    if (g_ms.count("BM_FirstFitEveryBest") && g_ms.count("BM_TenthFitEveryBest"))
        std::printf("every best drawn: first %.0f ms, tenth %.0f ms (%.1fx and %.1fx the fits at screen rate)\n",
                    ms("BM_FirstFitEveryBest"), ms("BM_TenthFitEveryBest"),
                    g_ms["BM_FirstFitEveryBest"] / g_ms["BM_FirstFit"],
                    g_ms["BM_TenthFitEveryBest"] / g_ms["BM_TenthFit"]);
    if (g_ms.count("BM_FirstFitHeadless"))
        std::printf("first fit in the headless window: %.0f ms\n", ms("BM_FirstFitHeadless"));
    return status;
}
