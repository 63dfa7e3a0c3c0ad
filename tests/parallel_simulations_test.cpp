// Simulations counted in parallel write, byte for byte, what the simulations
// one after another write: every file of a whole run through the window
// (confidence files, count files, "temp_indO.dat", result files) for 1, 2, 4
// and all threads, the envelopes in memory and the map the window shows at
// every turn of the message loop; Stop keeps exactly the simulations
// evaluated before it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/threads_setting.h"
#include "engine/monte_carlo.h"
#include "engine/ring_statistics.h"
#include "model/app.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct RunCase {
    const char* name;
    const char* file;  // an example, or "" for the large generated list
    bool list;         // point list in a grid
    bool circle;
    const char* model;  // "12random", "2random", "subsample", "move"
    bool combine;       // "Combine replicates": the replicate count files
    const char* simulations;
    // Chooses a null model of its own after the data are read; the model
    // above names the keyword it gives.
    std::function<void(TForm1&)> choose = {};
};

struct RunOutput {
    std::map<std::string, std::string> files;
    std::vector<double> envelopes;  // EnvelopeArray1..4
    int simulations = 0;
    std::vector<std::string> boxes;
    std::vector<std::size_t> maps;  // the simulated map at every turn of the message loop
    std::size_t lastMap = 0;        // and when the run has ended
    Grid3<int> copy;                // the copy of the patterns the run leaves
};

std::size_t PictureHash(const Bitmap& b) {
    std::size_t h = std::hash<int>()(b.Width() * 100003 + b.Height());
    for (int y = 0; y < b.Height(); ++y)
        h = h * 1000003 ^ std::hash<std::string_view>()(std::string_view(
                               reinterpret_cast<const char*>(b.ScanLine(y)), static_cast<std::size_t>(b.Width()) * 3));
    return h;
}

// 6500 points of pattern 1 and 800 of pattern 2 on 90 x 90 cells: above
// 6000 points the evaluation draws its subsample of focal points.
void WriteLargeList(const std::string& name) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> cell(1, 90);
    std::ofstream out(name);
    out << "1 90 1 90 7300\n";
    for (int i = 0; i < 7300; ++i) out << cell(rng) << ' ' << cell(rng) << ' ' << (i < 6500 ? "1 0" : "0 1") << '\n';
}

// A list of 40 x 40 cells whose empty cells of the habitat are listed too.
constexpr const char* kHabitatList = "habitat_list.dat";
void WriteHabitatList(const std::string& name) {
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> draw(0, 9);
    std::ostringstream rows;
    int n = 0;
    for (int x = 1; x <= 40; ++x)
        for (int y = 1; y <= 40; ++y) {
            const int d = draw(rng);
            if (d >= 7) continue;  // not habitat
            rows << x << ' ' << y << ' ' << (d == 0 ? "1 0" : d == 1 ? "0 1" : d == 2 ? "2 1" : "0 0") << '\n';
            ++n;
        }
    std::ofstream(name) << "1 40 1 40 " << n << '\n' << rows.str();
}

// 21000 points on 150 x 150 cells, 1000 of pattern 2: the exchange of labels
// makes more than 2^20 rounds and takes a turn of the message loop inside.
constexpr const char* kManyLabels = "many_labels.dat";
void WriteManyLabels(const std::string& name) {
    std::vector<int> cells(150 * 150);
    for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<int>(i);
    std::shuffle(cells.begin(), cells.end(), std::mt19937(13));
    std::ofstream out(name);
    out << "1 150 1 150 21000\n";
    for (int i = 0; i < 21000; ++i)
        out << cells[i] / 150 + 1 << ' ' << cells[i] % 150 + 1 << ' ' << (i < 20000 ? "1 0" : "0 1") << '\n';
}

// 200 points of pattern 1 and 100 of pattern 2 at distinct cells of an
// n x n grid ("sparse_<n>.dat").
void WriteSparseList(const std::string& name, int n) {
    std::mt19937 rng(17);
    std::uniform_int_distribution<int> cell(1, n);
    std::set<std::pair<int, int>> used;
    std::ofstream out(name);
    out << "1 " << n << " 1 " << n << " 300\n";
    while (used.size() < 300) {
        const std::pair<int, int> c{cell(rng), cell(rng)};
        if (used.insert(c).second) out << c.first << ' ' << c.second << ' ' << (used.size() <= 200 ? "1 0" : "0 1") << '\n';
    }
}

struct ParallelSimulationsTest : TempDirTest {
    // Which new maps the screen would show (empty: every one).
    std::function<bool(const Control&)> pictureShown;

    // One whole run in a folder of its own: observed data, then confidence
    // limits with the given null model.
    RunOutput Run(const RunCase& c, MonteCarloRoad road, const char* threads, int stopAtTurn = 0,
                  const std::function<void(TForm1&, int)>& atTurn = {},
                  const std::function<void(TForm1&)>& beforeSecondRun = {}) {
        static int runs = 0;
        const fs::path here = fs::current_path();
        const fs::path folder = here / ("run" + std::to_string(++runs));
        fs::create_directories(folder);
        fs::current_path(folder);
        const std::string file = *c.file ? c.file : "large_list.dat";
        if (std::string(c.file) == kHabitatList)
            WriteHabitatList(file);
        else if (std::string(c.file) == kManyLabels)
            WriteManyLabels(file);
        else if (std::string(c.file).starts_with("sparse_"))
            WriteSparseList(file, std::stoi(std::string(c.file).substr(7)));
        else if (*c.file)
            fs::copy_file(fs::path(TESSAVO_EXAMPLES_DIR) / c.file, file);
        else
            WriteLargeList(file);

        ThreadsSetting setting(threads);
        HeadlessScript script;
        script.pictureShown = pictureShown;
        App app(MakeHeadlessHooks(script));
        SetMonteCarloRoad(app.st, road);
        TForm1& f = *app.Form1;
        f.FileListBox1.Refresh();
        EXPECT_TRUE(f.FileListBox1.UserSelect(file));
        if (c.list) {
            f.RadioButtonList.UserClick();
            f.RadioButtonMultiple.UserClick();
        }
        if (c.circle) f.RadioButtonCircle.UserClick();
        f.CheckBoxConfidence.UserClick();
        f.EditAnzRep.UserType(c.simulations);
        const std::string m = c.model;
        if (c.choose) {
            c.choose(f);
            script.log.clear();  // hints of the fit; the run's own boxes count
        }
        RadioButton& model = m == "2random"     ? (c.list ? f.RadioButtonM2Random : f.RadioButtonS2Random)
                             : m == "subsample" ? (c.list ? f.RadioButtonMSubSample : f.RadioButtonSSubSample)
                             : m == "move"      ? (c.list ? f.RadioButtonMMove : f.RadioButtonSMove)
                                                : (c.list ? f.RadioButtonM12Random : f.RadioButtonS12Random);
        if (!c.choose) model.UserClick();
        if (c.combine) f.CheckBoxCombineReplicates.UserClick();
        RunOutput out;
        script.onTurn = [&](int turn) {
            out.maps.push_back(PictureHash(f.MapIndex.Picture()));
            if (turn == stopAtTurn) f.ButtonStop.UserClick();
            if (atTurn) atTurn(f, turn);
        };
        f.ButtonStart.UserClick();
        if (beforeSecondRun) {
            beforeSecondRun(f);
            f.ButtonStart.UserClick();
        }

        EXPECT_EQ(app.st.NullModel, m) << c.name;
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().filename() != file) out.files[e.path().filename().string()] = ReadFile(e.path().string());
        for (const auto* a : {&app.st.EnvelopeArray1, &app.st.EnvelopeArray2, &app.st.EnvelopeArray3,
                              &app.st.EnvelopeArray4})
            for (int r = 0; r <= app.st.RadMax; ++r) out.envelopes.push_back((*a)[r]);
        out.simulations = app.st.SimulationCount;
        out.lastMap = PictureHash(f.MapIndex.Picture());
        out.copy = app.st.PatternGridCopy;
        for (const auto& b : script.log) out.boxes.push_back(b.text);
        fs::current_path(here);
        return out;
    }

    static void ExpectSame(const RunOutput& a, const RunOutput& b, const std::string& what) {
        EXPECT_EQ(a.simulations, b.simulations) << what;
        EXPECT_EQ(a.boxes, b.boxes) << what;
        EXPECT_TRUE(a.maps == b.maps) << what << ": the window showed other maps during the run";
        EXPECT_EQ(a.lastMap, b.lastMap) << what << ": the map the run ends with";
        EXPECT_TRUE(a.envelopes == b.envelopes) << what;
        EXPECT_TRUE(a.copy == b.copy) << what << ": the copy of the patterns";
        ASSERT_EQ(a.files.size(), b.files.size()) << what;
        for (const auto& [name, text] : a.files) {
            auto it = b.files.find(name);
            ASSERT_NE(it, b.files.end()) << what << ": " << name;
            EXPECT_TRUE(it->second == text) << what << ": " << name << " differs";
        }
    }
};

const RunCase kCases[] = {
    {"matrix ring, pattern 1 and 2 random", "trees_clustered.dat", false, false, "12random", false, "19"},
    {"matrix circle, pattern 1 and 2 random", "trees_clustered.dat", false, true, "12random", false, "19"},
    {"matrix ring, random labelling", "trees_clustered.dat", false, false, "subsample", false, "12"},
    {"matrix circle, random labelling, replicates", "trees_clustered.dat", false, true, "subsample", true, "12"},
    {"matrix ring, toroidal shift, replicates", "trees_clustered.dat", false, false, "move", true, "9"},
    {"list ring, pattern 2 random", "saplings_list.dat", true, false, "2random", false, "19"},
    {"list circle, random labelling", "saplings_list.dat", true, true, "subsample", false, "12"},
    {"list ring above 6000 points, subsample of focal points", "", true, false, "12random", false, "4"},
    // Cells outside the plot, analysed as all of the rectangle.
    {"irregular map as a rectangle, random labelling", "meadow_irregular.dat", false, false, "subsample", false, "9"},
    {"irregular map as a rectangle, toroidal shift", "meadow_irregular.dat", false, true, "move", false, "9"},
};

// The cluster panel: "ok" computes the observed curves, the fit, then its
// parameters taken for the simulations.
void ChooseThomas(TForm1& f, RadioButton TForm1::*model, const std::function<void()>& more = {}) {
    (f.RadioButtonList.Checked() ? f.RadioButtonMCluster : f.RadioButtonSCluster).UserClick();
    (f.*model).UserClick();
    f.EditClusterRmax.UserType("10");
    f.ButtonokCluster.UserClick();
    f.Button25.UserClick();
    f.EditSigma.UserType("2");
    f.EditRoh.UserType("0.5");
    if (more) more();
    f.Button39.UserClick();
}

const RunCase kMoreModels[] = {
    {"list ring, Thomas process of pattern 1", "saplings_list.dat", true, false, "cluster1", false, "9",
     [](TForm1& f) { ChooseThomas(f, &TForm1::RadioButtonCluster1); }},
    {"list circle, Thomas process of pattern 2", "saplings_list.dat", true, true, "cluster2", false, "9",
     [](TForm1& f) { ChooseThomas(f, &TForm1::RadioButtonCluster2); }},
    {"list ring, Thomas process of both patterns", "saplings_list.dat", true, false, "cluster12", false, "9",
     [](TForm1& f) {
         ChooseThomas(f, &TForm1::RadioButtonCluster12, [&f] {
             f.EditSigma1.UserType("2");
             f.EditSigma2.UserType("3");
             f.Editroh1.UserType("0.4");
             f.Editroh2.UserType("0.2");
             f.ButtonOKBivariateSharedNS.UserClick();
         });
     }},
    {"list ring, pattern 2 clustered around pattern 1", "saplings_list.dat", true, false, "cluster21", false, "9",
     [](TForm1& f) {
         ChooseThomas(f, &TForm1::RadioButtonCluster21, [&f] {
             f.EditSigma1D.UserType("2");
             f.EditRoh1D.UserType("0.5");
             f.ButtonOKDoubleNS.UserClick();
         });
     }},
    {"matrix ring, hard core of pattern 1", "trees_clustered.dat", false, false, "12random", false, "9",
     [](TForm1& f) {
         f.RadioButtonS12Random.UserClick();
         f.CheckBoxSHardCore.UserClick();
         f.CheckBoxHardCore1.UserClick();
         f.ButtonHardCore.UserClick();
     }},
    {"matrix ring, heterogeneous Poisson of an intensity file", "trees_clustered.dat", false, false, "12random",
     false, "9",
     [](TForm1& f) {
         fs::copy_file(fs::path(TESSAVO_EXAMPLES_DIR) / "trees_gradient.int", "trees_gradient.int");
         f.CheckBoxConfidence.UserClick();
         f.ButtonStart.UserClick();  // the observed run writes the grids the factors come from
         f.CheckBoxConfidence.UserClick();
         f.EditAnzRep.UserType("9");
         f.CheckBoxSHeterogeneity.UserClick();
         f.CheckBoxIntFile.UserClick();
         f.FileListBox4.Refresh();
         EXPECT_TRUE(f.FileListBox4.UserSelect("trees_gradient.int"));
         f.ButtonOKfromfile.UserClick();
         EXPECT_TRUE(f.st.HeteroPoisson);
     }},
    // Saved realisations: every file of every simulation, written in order.
    {"matrix ring, pattern 1 and 2 random, saved", "trees_clustered.dat", false, false, "12random", false, "9",
     [](TForm1& f) {
         f.RadioButtonS12Random.UserClick();
         f.CheckBoxSSaveNullModel.UserClick();
         f.EditSSaveNullModel.UserType("sim");
     }},
    {"list circle, random labelling, saved, replicates", "saplings_list.dat", true, true, "subsample", true, "9",
     [](TForm1& f) {
         f.RadioButtonMSubSample.UserClick();
         f.CheckBoxMSaveNullModel.UserClick();
         f.EditMSaveNullModel.UserType("rl");
     }},
    {"habitat list ring, pattern 2 relabelled over the habitat, saved", kHabitatList, true, false, "2randomlabeling",
     false, "9",
     [](TForm1& f) {
         f.RadioButtonhab.UserClick();
         f.RadioButtonHRandomLabelingSpecial.UserClick();
         f.CheckBoxHSaveNullModel.UserClick();
         f.EditHSaveNullModel.UserType("hab");
     }},
    {"list ring, double cluster, univariate", "saplings_list.dat", true, false, "cluster11", false, "9",
     [](TForm1& f) {
         ChooseThomas(f, &TForm1::RadioButtonCluster22, [&f] {
             f.RadioButtonUniDoubleCluster.UserClick();
             f.EditSigma1D2.UserType("4");
             f.EditRoh1D2.UserType("0.3");
             f.ButtonOKUniDoubleNS.UserClick();
         });
     }},
    {"list circle, double cluster, bivariate", "saplings_list.dat", true, true, "cluster22", false, "9",
     [](TForm1& f) {
         ChooseThomas(f, &TForm1::RadioButtonCluster22, [&f] {
             f.RadioButtonBiDoubleCluster.UserClick();
             f.EditSigma1D1.UserType("4");
             f.EditRoh1D1.UserType("0.3");
             f.ButtonOKUniDoubleNS.UserClick();
         });
     }},
    {"list ring, pattern 2 in the cells of pattern 1", "saplings_list.dat", true, false, "ferolt", false, "9",
     [](TForm1& f) {
         f.RadioButtonMFerolt.UserClick();
         f.EditExponentFerolt.UserType("1.5");
     }},
    {"habitat list circle, cells permuted", kHabitatList, true, true, "quorbel", false, "9",
     [](TForm1& f) {
         f.RadioButtonhab.UserClick();
         f.RadioButtonHQuorbel.UserClick();
     }},
    {"habitat list ring, cells permuted together", kHabitatList, true, false, "quorbel", false, "9",
     [](TForm1& f) {
         f.RadioButtonhab.UserClick();
         f.RadioButtonHQuorbel.UserClick();
         f.CheckBoxHQuorbel.UserClick();
     }},
    {"habitat list ring, pattern 2 relabelled over the habitat", kHabitatList, true, false, "2randomlabeling", false,
     "9",
     [](TForm1& f) {
         f.RadioButtonhab.UserClick();
         f.RadioButtonHRandomLabelingSpecial.UserClick();
     }},
    // The study mask read back from the files has cells outside the habitat.
    {"habitat list circle, random labelling", kHabitatList, true, true, "subsample", false, "9",
     [](TForm1& f) {
         f.RadioButtonhab.UserClick();
         f.RadioButtonHSubsample.UserClick();
     }},
};

TEST_F(ParallelSimulationsTest, EveryThreadCountWritesWhatTheSequentialRoadWrites) {
    std::vector<RunCase> all(std::begin(kCases), std::end(kCases));
    all.insert(all.end(), std::begin(kMoreModels), std::end(kMoreModels));
    for (const RunCase& c : all) {
        const RunOutput sequential = Run(c, MonteCarloRoad::Sequential, nullptr);
        ASSERT_TRUE(sequential.boxes.empty()) << c.name << ": " << sequential.boxes.front();
        ASSERT_GT(sequential.simulations, 0) << c.name;
        for (const char* file : {"Uni_confidence.dat", "Bi_confidence.dat", "temp_indO.dat"})
            EXPECT_EQ(sequential.files.count(file), 1u) << c.name << ": " << file;
        if (std::string(c.model) == "subsample")
            for (const char* file : {"RL_join_1.rlb", "RL_join_2.rlb"})
                EXPECT_EQ(sequential.files.count(file), 1u) << c.name << ": " << file;
        if (std::string(c.name).ends_with(", saved") || std::string(c.name).find(", saved,") != std::string::npos) {
            int saved = 0;
            for (const auto& [name, text] : sequential.files) saved += name.ends_with("_1.dat") || name.ends_with("_9.dat");
            EXPECT_GE(saved, 2) << c.name << ": the first and the last realisation saved";
        }
        if (c.combine) {
            bool replicate = false;
            for (const auto& [name, text] : sequential.files) replicate |= name.ends_with(".rep");
            EXPECT_TRUE(replicate) << c.name << ": a replicate count file";
        }
        for (const char* threads : {"1", "2", "4", static_cast<const char*>(nullptr)})
            ExpectSame(sequential, Run(c, MonteCarloRoad::Pipeline, threads),
                       std::string(c.name) + ", threads " + (threads ? threads : "all"));
    }
}

// Random labelling counts each realisation once: the second order (pattern 2
// as focal points) follows from the first, and the run writes what the
// sequential road, which counts both orders, writes.
TEST_F(ParallelSimulationsTest, RandomLabellingDerivesItsSecondOrderAndWritesTheSame) {
    const RunCase cases[] = {
        {"list ring, random labelling", "saplings_list.dat", true, false, "subsample", false, "9"},
        {"matrix circle, random labelling, replicates", "trees_clustered.dat", false, true, "subsample", true, "9"},
        {"habitat list circle, random labelling", kHabitatList, true, true, "subsample", false, "9",
         [](TForm1& f) {
             f.RadioButtonhab.UserClick();
             f.RadioButtonHSubsample.UserClick();
         }},
    };
    for (const RunCase& c : cases) {
        const RunOutput sequential = Run(c, MonteCarloRoad::Sequential, nullptr);
        ASSERT_TRUE(sequential.boxes.empty()) << c.name << ": " << sequential.boxes.front();
        ASSERT_EQ(sequential.simulations, 9) << c.name;
        for (const char* threads : {"1", static_cast<const char*>(nullptr)}) {
            const long long before = ExchangedCountsDerivations();
            const RunOutput pipelined = Run(c, MonteCarloRoad::Pipeline, threads);
            const std::string what = std::string(c.name) + ", threads " + (threads ? threads : "all");
            EXPECT_EQ(ExchangedCountsDerivations() - before, 9) << what << ": one derivation per simulation";
            ExpectSame(sequential, pipelined, what);
        }
    }
}

// Stop at a turn of the message loop: the simulations drawn before it are
// evaluated and written, the one in progress is not, whatever the threads.
TEST_F(ParallelSimulationsTest, StopKeepsTheSimulationsEvaluatedBeforeIt) {
    const RunCase cases[] = {
        {"matrix ring, pattern 1 and 2 random", "trees_clustered.dat", false, false, "12random", false, "99"},
        {"list circle, random labelling", "saplings_list.dat", true, true, "subsample", false, "99"},
    };
    for (const RunCase& c : cases)
        for (int stopAt : {6, 13, 26}) {
            const RunOutput sequential = Run(c, MonteCarloRoad::Sequential, nullptr, stopAt);
            EXPECT_GT(sequential.simulations, 0) << c.name << " " << stopAt;
            EXPECT_LT(sequential.simulations, 99) << c.name << " " << stopAt;
            for (const char* threads : {"1", "4"})
                ExpectSame(sequential, Run(c, MonteCarloRoad::Pipeline, threads, stopAt),
                           std::string(c.name) + ", stop at turn " + std::to_string(stopAt) + ", threads " + threads);
        }
}

}  // namespace

namespace {

// The settings are those of the moment the run started: a ring width typed
// while the simulations run leaves the running analysis as it was.
TEST_F(ParallelSimulationsTest, SettingsTypedDuringTheRunDoNotAlterIt) {
    const RunCase c{"matrix ring, pattern 1 and 2 random", "trees_clustered.dat", false, false, "12random", false, "19"};
    const RunOutput untouched = Run(c, MonteCarloRoad::Pipeline, "4");
    for (int turn : {5, 20}) {
        RunOutput typed = Run(c, MonteCarloRoad::Pipeline, "4", 0, [turn](TForm1& f, int now) {
            if (now == turn) f.EditRingWidth.UserType("3");
        });
        ExpectSame(untouched, typed, "ring width 3 typed at turn " + std::to_string(turn));
    }
}

}  // namespace

namespace {

// Zooming and moving the point map while the simulations run changes the
// picture only: both roads evaluate the realisations they drew.
TEST_F(ParallelSimulationsTest, ZoomingTheMapDuringTheRunLeavesTheRealisations) {
    const RunCase c{"list ring, pattern 1 and 2 random", "saplings_list.dat", true, false, "12random", false, "19"};
    for (MonteCarloRoad road : {MonteCarloRoad::Sequential, MonteCarloRoad::Pipeline}) {
        RunOutput untouched = Run(c, road, "4");
        RunOutput zoomed = Run(c, road, "4", 0, [](TForm1& f, int now) {
            if (now == 4) f.TrackBarZoom.UserSetPosition(600);
            if (now == 7) f.TrackBarPosx.UserSetPosition(300);
            if (now == 11) f.TrackBarZoom.UserSetPosition(0);
        });
        EXPECT_FALSE(untouched.maps == zoomed.maps) << "the zoom shows in the window";
        untouched.maps.clear();
        zoomed.maps.clear();
        ExpectSame(untouched, zoomed, road == MonteCarloRoad::Sequential ? "sequential" : "parallel");
    }
}

// The realisations keep the cells they set for the next one, the map and
// the evaluation; a handler that rewrites the grids at a turn, or data read
// again between two runs, must leave the run as the sequential road has it.
TEST_F(ParallelSimulationsTest, GridsRewrittenAtATurnOrBetweenRunsGiveWhatTheSequentialRoadGives) {
    struct Case {
        RunCase run;
        int turn;  // the patterns exchanged (data read again) at this turn; 0 = a second run
    };
    const Case cases[] = {
        {{"list ring, pattern 1 and 2 random", "saplings_list.dat", true, false, "12random", false, "19"}, 7},
        {{"list circle, pattern 2 random", "saplings_list.dat", true, true, "2random", false, "19"}, 12},
        {{"matrix ring, pattern 1 and 2 random", "trees_clustered.dat", false, false, "12random", false, "19"}, 9},
        {{"list ring, pattern 1 and 2 random, run twice", "saplings_list.dat", true, false, "12random", false, "9"}, 0},
        {{"list ring, pattern 2 random, run twice", "saplings_list.dat", true, false, "2random", false, "9"}, 0},
        {{"list ring, random labelling", "saplings_list.dat", true, false, "subsample", false, "19"}, 8},
        {{"matrix circle, random labelling", "trees_clustered.dat", false, true, "subsample", false, "12"}, 11},
        {{"list circle, random labelling, run twice", "saplings_list.dat", true, true, "subsample", false, "9"}, 0},
    };
    for (const Case& c : cases) {
        auto atTurn = [&c](TForm1& f, int now) {
            if (c.turn > 0 && now == c.turn) f.CheckBoxExchangePattern.UserClick();
        };
        std::function<void(TForm1&)> again;
        if (c.turn == 0)
            again = [file = std::string(c.run.file)](TForm1& f) { EXPECT_TRUE(f.FileListBox1.UserSelect(file)); };
        const RunOutput sequential = Run(c.run, MonteCarloRoad::Sequential, nullptr, 0, atTurn, again);
        ASSERT_GT(sequential.simulations, 0) << c.run.name;
        for (const char* threads : {"1", "4"})
            ExpectSame(sequential, Run(c.run, MonteCarloRoad::Pipeline, threads, 0, atTurn, again),
                       std::string(c.run.name) + ", threads " + threads);
    }
}

}  // namespace

namespace {

// The screen shows only some of the realisations' maps: the window draws
// those and the last, each as it is drawn when every map is shown, gives the
// message loop the same turns and writes the same files; after Stop it ends
// with the map of the realisation in progress (drawn then, with the turn of
// its drawing, when the screen did not get it).
TEST_F(ParallelSimulationsTest, OnlyTheMapsTheScreenShowsAreDrawnEachAsItsRealisationsMap) {
    const RunCase cases[] = {
        {"list ring, pattern 1 and 2 random (point map)", "saplings_list.dat", true, false, "12random", false, "19"},
        {"matrix ring, random labelling (cell map)", "trees_clustered.dat", false, false, "subsample", false, "12"},
    };
    struct Road {
        MonteCarloRoad road;
        const char* threads;
    };
    for (const RunCase& c : cases)
        for (int stopAt : {0, 17})
            for (const Road road : {Road{MonteCarloRoad::Sequential, nullptr}, Road{MonteCarloRoad::Pipeline, "1"},
                                    Road{MonteCarloRoad::Pipeline, "4"}}) {
                const std::string what = std::string(c.name) + (stopAt ? ", stopped" : "") + ", threads " +
                                         (road.threads ? road.threads : "sequential");
                const RunOutput every = Run(c, road.road, road.threads, stopAt);
                int everyDrawn = 0;
                for (std::size_t t = 1; t < every.maps.size(); ++t) everyDrawn += every.maps[t] != every.maps[t - 1];
                int asked = 0;
                pictureShown = [&asked](const Control&) { return ++asked % 4 == 0; };
                RunOutput some = Run(c, road.road, road.threads, stopAt);
                pictureShown = nullptr;
                EXPECT_GT(asked, 0) << what;
                const std::size_t turns = every.maps.size();
                if (stopAt && some.maps.size() == turns + 1) {
                    EXPECT_EQ(some.maps.back(), every.lastMap) << what;
                    some.maps.pop_back();
                }
                ASSERT_EQ(some.maps.size(), turns) << what << ": the turns of the message loop";
                int drawn = 0;
                for (std::size_t t = 1; t < some.maps.size(); ++t) {
                    if (some.maps[t] == some.maps[t - 1]) continue;
                    ++drawn;
                    EXPECT_EQ(some.maps[t], every.maps[t]) << what << ": the map shown at turn " << t;
                }
                EXPECT_GT(drawn, 0) << what;
                EXPECT_LT(drawn, everyDrawn) << what << ": the maps not shown are not drawn";
                some.maps = every.maps;
                ExpectSame(every, some, what);
            }
}

// Random labelling of so many points that its exchange takes a turn of the
// message loop: Stop at that turn keeps the labels exchanged before it, as
// one simulation after another does.
TEST_F(ParallelSimulationsTest, StopDuringTheExchangeOfLabelsKeepsWhatWasExchanged) {
    const RunCase c{"list ring, random labelling of 21000 points", kManyLabels, true, false, "subsample", false, "4"};
    for (int stopIn : {0, 2}) {
        bool pressed = false;
        auto atTurn = [&pressed, stopIn](TForm1& f, int) {
            if (stopIn > 0 && !pressed && f.st.SimulationIndex == stopIn) {
                pressed = true;  // the first turn of that simulation: inside its exchange
                f.ButtonStop.UserClick();
            }
        };
        const RunOutput sequential = Run(c, MonteCarloRoad::Sequential, nullptr, 0, atTurn);
        EXPECT_TRUE(sequential.boxes.empty()) << stopIn;
        EXPECT_EQ(sequential.simulations, stopIn ? stopIn - 1 : 4);
        for (const char* threads : {"1", "4"}) {
            pressed = false;
            ExpectSame(sequential, Run(c, MonteCarloRoad::Pipeline, threads, 0, atTurn),
                       "stop in simulation " + std::to_string(stopIn) + ", threads " + threads);
        }
    }
}

}  // namespace

namespace {

// Random labelling relabels the observed points: a simulation takes about as
// long on a large grid as on a small one with the same points, without a
// pass over the grid (nor the temporary files read again) per simulation.
TEST_F(ParallelSimulationsTest, RandomLabellingTakesNoPassOverTheGridPerSimulation) {
    auto perSimulation = [&](const char* file) {
        const RunCase c{file, file, true, false, "subsample", false, "24", [](TForm1& f) {
                            f.EditRadmax.UserType("5");
                            f.RadioButtonMSubSample.UserClick();
                        }};
        using Clock = std::chrono::steady_clock;
        std::vector<Clock::time_point> starts;  // the first turn of each simulation
        int seen = 0;
        const RunOutput out = Run(c, MonteCarloRoad::Pipeline, "1", 0, [&](TForm1& f, int) {
            if (f.st.SimulationIndex > seen) {
                seen = f.st.SimulationIndex;
                starts.push_back(Clock::now());
            }
        });
        EXPECT_TRUE(out.boxes.empty()) << file;
        EXPECT_EQ(out.simulations, 24) << file;
        std::vector<double> gaps;
        for (std::size_t k = 2; k < starts.size(); ++k)
            gaps.push_back(std::chrono::duration<double, std::milli>(starts[k] - starts[k - 1]).count());
        std::sort(gaps.begin(), gaps.end());
        return gaps.empty() ? 0.0 : gaps[gaps.size() / 2];
    };
    const double small = perSimulation("sparse_100.dat");
    const double large = perSimulation("sparse_1000.dat");  // 100 times the cells
    EXPECT_LT(large, 4 * small + 0.5) << "ms per simulation: " << small << " on 100 x 100 cells, " << large
                                       << " on 1000 x 1000";
}

}  // namespace
