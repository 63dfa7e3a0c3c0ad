// The program's side of the bench against R's spatstat (bench/peer_bench.sh):
// one analysis of a data file in the working directory, run as a user runs
// it in the headless window, timed three times, each in a new window.
//
//   tessavo_peer_bench envelope FILE method=ring|circle rmax=N sims=N [labelling=1]
//       a point list in a grid, confidence limits of "Pattern 1 and 2 random"
//       (or "Random labeling"), timed from the press of "Calculate Index" to
//       the last file
//   tessavo_peer_bench hom FILE R=N
//       the homogeneity test of pattern 1 with circle radius R: the press to
//       the count distribution
//   tessavo_peer_bench homtest FILE R=N
//       the test alone, as the press calls it (the file read once before)
//   tessavo_peer_bench intensity FILE R=N
//       the Epanechnikov kernel estimate of the heterogeneous Poisson null
//       model with radius R, as the start of its run calls it (the file read
//       once before)
//   tessavo_peer_bench corr FILE rmax=N sims=N
//       the spatial autocorrelation of a list in a grid of two variables with
//       the envelopes of N permutations
//
// Prints "seconds T1 T2 T3 median M"; exits 1 when a run shows a message box
// or does not complete.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "grid/homogeneity.h"
#include "model/app.h"

namespace {

std::map<std::string, std::string> g_options;

int Option(const char* name, int fallback) {
    const auto it = g_options.find(name);
    return it == g_options.end() ? fallback : std::atoi(it->second.c_str());
}

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "tessavo_peer_bench: %s\n", what.c_str());
    std::exit(1);
}

void ExpectNoBox(const HeadlessScript& script, const char* when) {
    if (!script.log.empty()) Fail(std::string(when) + ": message box \"" + script.log.front().text + "\"");
}

using Clock = std::chrono::steady_clock;
double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void ChoosePointList(TForm1& f, const std::string& file) {
    f.FileListBox1.Refresh();
    if (!f.FileListBox1.UserSelect(file)) Fail(file + " is not in the file list");
    f.RadioButtonList.UserClick();
    f.RadioButtonMultiple.UserClick();
}

// "rmax" pressed, the largest distance typed, "ok".
void SetRmax(TForm1& f) {
    f.ButtonRadMax.UserClick();
    f.EditRadmax.UserType(std::to_string(Option("rmax", 50)));
    f.RadMaxOK.UserClick();
}

double Envelope(const std::string& file) {
    const int sims = Option("sims", 99);
    HeadlessScript script;
    App app(MakeHeadlessHooks(script));
    TForm1& f = *app.Form1;
    ChoosePointList(f, file);
    if (g_options["method"] == "circle") f.RadioButtonCircle.UserClick();
    SetRmax(f);
    f.CheckBoxConfidence.UserClick();
    if (Option("labelling", 0)) f.RadioButtonMSubSample.UserClick();
    f.EditAnzRep.UserType(std::to_string(sims));
    const auto start = Clock::now();
    f.ButtonStart.UserClick();
    const double seconds = Since(start);
    ExpectNoBox(script, "envelope");
    if (app.st.SimulationCount != sims) Fail("the run made " + std::to_string(app.st.SimulationCount) + " simulations");
    if (app.st.RadMax != Option("rmax", 50)) Fail("rmax is " + std::to_string(app.st.RadMax));
    return seconds;
}

double Homogeneity(const std::string& file) {
    HeadlessScript script;
    App app(MakeHeadlessHooks(script));
    TForm1& f = *app.Form1;
    ChoosePointList(f, file);
    f.RadioButtonHom.UserClick();
    f.EditHomRadius.UserType(std::to_string(Option("R", 5)));
    const auto start = Clock::now();
    f.ButtonStart.UserClick();
    const double seconds = Since(start);
    ExpectNoBox(script, "homogeneity test");
    if (!app.FormDensityDistribution->Visible()) Fail("the test showed no count distribution");
    return seconds;
}

// The window values alone: the homogeneity test, or (kernel) the intensity
// estimate of a heterogeneous Poisson run, after a first test of the whole
// rectangle has read the file into the grid.
double WindowValues(const std::string& file, bool kernel) {
    HeadlessScript script;
    App app(MakeHeadlessHooks(script));
    TForm1& f = *app.Form1;
    ChoosePointList(f, file);
    f.RadioButtonHom.UserClick();
    f.ButtonStart.UserClick();
    ExpectNoBox(script, "reading the data");
    if (kernel) {
        f.RadioButtonPointPattern.UserClick();
        f.CheckBoxKernel.SetChecked(true);
        app.st.AnalysisMode = "pp";
    }
    const auto start = Clock::now();
    HomogeneityTest(f, Option("R", 5), 0.0);
    const double seconds = Since(start);
    ExpectNoBox(script, kernel ? "intensity estimate" : "homogeneity test");
    return seconds;
}
double HomogeneityAlone(const std::string& file) { return WindowValues(file, false); }
double Intensity(const std::string& file) { return WindowValues(file, true); }

double Correlation(const std::string& file) {
    const int sims = Option("sims", 99);
    HeadlessScript script;
    App app(MakeHeadlessHooks(script));
    TForm1& f = *app.Form1;
    f.FileListBox1.Refresh();
    if (!f.FileListBox1.UserSelect(file)) Fail(file + " is not in the file list");
    f.RadioButtonList.UserClick();
    f.RadioButtonAutocorrelation.UserClick();
    SetRmax(f);
    f.CheckBoxConfidence.UserClick();
    f.EditAnzRep.UserType(std::to_string(sims));
    const auto start = Clock::now();
    f.ButtonStart.UserClick();
    const double seconds = Since(start);
    ExpectNoBox(script, "correlation");
    if (app.st.PermutationsEvaluated != sims)
        Fail("the run evaluated " + std::to_string(app.st.PermutationsEvaluated) + " permutations");
    if (app.st.RadMax != Option("rmax", 50)) Fail("rmax is " + std::to_string(app.st.RadMax));
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) Fail("usage: tessavo_peer_bench envelope|hom|homtest|intensity|corr FILE [name=value ...]");
    const std::string kind = argv[1], file = argv[2];
    for (int i = 3; i < argc; ++i) {
        const char* eq = std::strchr(argv[i], '=');
        if (!eq) Fail(std::string("not name=value: ") + argv[i]);
        g_options[std::string(argv[i], static_cast<std::size_t>(eq - argv[i]))] = eq + 1;
    }
    double (*run)(const std::string&) = kind == "envelope"    ? Envelope
                                        : kind == "hom"       ? Homogeneity
                                        : kind == "homtest"   ? HomogeneityAlone
                                        : kind == "intensity" ? Intensity
                                        : kind == "corr"      ? Correlation
                                                              : nullptr;
    if (!run) Fail("unknown case " + kind);
    std::vector<double> seconds;
    for (int k = 0; k < Option("repeats", 3); ++k) seconds.push_back(run(file));
    std::printf("seconds");
    for (double s : seconds) std::printf(" %.6f", s);
    std::sort(seconds.begin(), seconds.end());
    std::printf(" median %.6f\n", seconds[seconds.size() / 2]);
}
