// The Monte-Carlo loop with deterministic realisations: envelopes, the Stop
// button, the confidence files and the share warnings.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "data/result_file.h"
#include "engine/envelopes.h"
#include "engine/monte_carlo.h"
#include "platform/pascal.h"
#include "support/app_test.h"
#include "model/app.h"
#include "ui/settings_reader.h"

namespace {

// Fixture for tests that run the whole simulation loop on one example data set but replace the
// random part. SetUp computes the observed statistic and keeps the observed grid. Run then fills
// the form, installs a Simulate hook that only shifts that grid, and starts the loop. Because the
// realisations are known, ExpectEnvelopes can work out the envelopes again from the curves the run
// wrote to the two confidence files and compare them with the arrays in the state.
struct MonteCarloTest : AppTest {
    void SetUp() override {
        AppTest::SetUp();
        ChooseExample("trees_clustered.dat");
        f().ButtonStart.UserClick();  // the observed statistic
        // A fatal failure here makes gtest skip the test body, so each test starts with an empty
        // log and can count its own messages.
        ASSERT_TRUE(script.log.empty());
        // Taken before any Run, because the hook overwrites layer 0 of the grid.
        observed = app->st.PatternGrid;
    }

    // Confidence limits with `count` simulations; realisation s shifts
    // pattern 1 by s cells and reports the given shares of placed points.
    void Run(const std::string& count, double share1 = 1.0, double share2 = 1.0) {
        // The fields come first, since ReadNullModelSettings takes the count from the form. A test
        // that wants one of the envelope boxes ticks it before calling Run.
        f().CheckBoxConfidence.SetChecked(true);
        f().EditAnzRep.SetText(count);
        ReadNullModelSettings(f());
        // The shares are captured by value because the hook stays in the engine after Run has
        // returned.
        app->engine.Simulate = [this, share1, share2](TForm1&, int, int, const std::string& keyword) {
            keywords.push_back(keyword);
            // The length of keywords is the number of this realisation, so a test that calls Run
            // again clears the list first to start at shift 1.
            const int shift = static_cast<int>(keywords.size());
            const int nx = st().GridNX;
            // Columns wrap round: with shift 1, column 1 takes observed column 2 and column nx
            // takes column 1. The number of points in pattern 1 therefore stays the same. Each
            // realisation is built from the observed grid, not from the one before, so shifts do
            // not add up.
            for (int x = 1; x <= nx; ++x)
                for (int y = 1; y <= st().GridNY; ++y)
                    st().PatternGrid[0][x][y] = observed[0][(x - 1 + shift) % nx + 1][y];
            // Shares are added, not set; after the run the state holds their mean. Tests that
            // check them start from 0.
            st().NullModelShare[0] += share1;
            st().NullModelShare[1] += share2;
        };
        f().UserAction([&] { RunNullModelSimulations(f()); });
    }

    // The simulated curves of a confidence file: [simulation][r].
    static std::vector<std::vector<double>> Curves(const std::string& file) {
        std::istringstream in(ReadFile(file));
        std::string line;
        // The first line holds the column headings. The curves end at the first empty line, which
        // keeps the settings block below it out of the result.
        std::getline(in, line);
        std::vector<std::vector<double>> curves;
        while (std::getline(in, line) && !line.empty()) {
            std::istringstream ls(line);
            curves.emplace_back();
            for (double v; ls >> v;) curves.back().push_back(v);
        }
        return curves;
    }
    // Ranks count from 1, and rank must not exceed the number of curves. With 99 curves, rank 5
    // gives v[4] as the 5th lowest and v[94] as the 5th highest value.
    static double Column(const std::vector<std::vector<double>>& c, int r, bool highest, int rank) {
        std::vector<double> v;
        for (const auto& curve : c) v.push_back(curve[r]);
        std::sort(v.begin(), v.end());
        return highest ? v[v.size() - rank] : v[rank - 1];
    }
    // Envelopes against the rank-th lowest and highest value of each class.
    void ExpectEnvelopes(int rank, int sims) {
        const auto uni = Curves("Uni_confidence.dat"), bi = Curves("Bi_confidence.dat");
        // Checked before any call of Column, which indexes without a bounds check. A failure
        // leaves only this helper; the calling test goes on.
        ASSERT_EQ(static_cast<int>(uni.size()), sims);
        ASSERT_EQ(static_cast<int>(bi.size()), sims);
        for (int r = 0; r <= st().RadMax; ++r) {
            // Curves are written with six decimals, so a value from the file can be off by up to
            // 5e-7; the tolerance lies just above that.
            EXPECT_NEAR(st().EnvelopeArray1[r], Column(uni, r, false, rank), 6e-7) << r;
            EXPECT_NEAR(st().EnvelopeArray2[r], Column(uni, r, true, rank), 6e-7) << r;
            EXPECT_NEAR(st().EnvelopeArray3[r], Column(bi, r, false, rank), 6e-7) << r;
            EXPECT_NEAR(st().EnvelopeArray4[r], Column(bi, r, true, rank), 6e-7) << r;
        }
    }

    Grid3<int> observed;
    // One entry per call of the Simulate hook, in call order. It also serves as the count of
    // realisations drawn so far.
    std::vector<std::string> keywords;
};

TEST_F(MonteCarloTest, NineteenSimulationsGiveMinimumAndMaximumPerClass) {
    Run("19");
    EXPECT_TRUE(script.log.empty());
    EXPECT_EQ(keywords, std::vector<std::string>(19, "12random"));
    EXPECT_EQ(st().SimulationCount, 19);
    EXPECT_EQ(st().EnvelopeFifth, 0);
    ExpectEnvelopes(1, 19);
    const auto bi = Curves("Bi_confidence.dat");
    // If all curves were equal, lowest and highest would coincide and the envelope check could not
    // tell them apart.
    EXPECT_NE(Column(bi, 3, false, 1), Column(bi, 3, true, 1)) << "the realisations differ";
    EXPECT_FALSE(f().Memo4.Visible());
    EXPECT_EQ(f().Memo4.Lines(), std::vector<std::string>{"19"});
}

// Realisations with other numbers of points (a cluster process, a model
// that could not place every point): what goes with the observed curves
// afterwards, the counts, the intensities and the g columns of a saved
// result, is the observed data's.
TEST_F(MonteCarloTest, TheObservedCountsGoWithTheObservedCurvesAfterTheRun) {
    // Read before the run, while the state still describes the observed data.
    const double n1 = st().CountPattern1, n2 = st().CountPattern2, area = st().StudyArea;
    const double lambda1 = st().Lambda1, lambda2 = st().Lambda2;
    ASSERT_GT(n1, 10);
    f().CheckBoxConfidence.SetChecked(true);
    f().EditAnzRep.SetText("5");
    ReadNullModelSettings(f());
    // Run is not used here because its shifted grids keep the number of points. This hook keeps
    // columns 1 to 20 of pattern 1 and empties the others.
    app->engine.Simulate = [this](TForm1&, int, int, const std::string&) {
        for (int x = 1; x <= st().GridNX; ++x)
            for (int y = 1; y <= st().GridNY; ++y) st().PatternGrid[0][x][y] = x <= 20 ? observed[0][x][y] : 0;
    };
    f().UserAction([&] { RunNullModelSimulations(f()); });
    // Without this difference the equalities below would hold even if the counts of the last
    // realisation were left in the state.
    ASSERT_LT(st().SimPoints1[5], n1) << "the realisations hold fewer points";
    EXPECT_EQ(st().CountPattern1, n1);
    EXPECT_EQ(st().CountPattern2, n2);
    EXPECT_EQ(st().StudyArea, area);
    EXPECT_EQ(st().Lambda1, lambda1);
    EXPECT_EQ(st().Lambda2, lambda2);

    // The g columns of a saved result: O11 times the area per observed point.
    std::istringstream text(ResultFileText(st(), ResultFileMode::ResultTable));
    std::string line;
    EXPECT_NE(text.str().find(" of pattern 1 =" + FormatReal(n1, 5, 0) + "\n"), std::string::npos) << text.str();
    // Skips to the row of class 1, whose number is right-aligned to six characters.
    while (std::getline(text, line) && line.rfind("     1 ", 0) != 0) {}
    std::istringstream row(line);
    std::string r, m1, m2;
    double o11 = 0, e1 = 0, e2 = 0, o12 = 0, e3 = 0, e4 = 0, g11 = 0;
    row >> r >> m1 >> m2 >> o11 >> e1 >> e2 >> o12 >> e3 >> e4 >> g11;
    ASSERT_TRUE(row) << line;
    // Dividing by the smaller count of a realisation would make g11 too large, so this line shows
    // which count was used.
    EXPECT_NEAR(g11, o11 * area / n1, 2e-6) << line;
}

// The loop reaches ui only through the App's engine hooks: a test that
// replaces the map drawers sees every realisation's map.
TEST_F(MonteCarloTest, RealisationMapsGoThroughTheEngineHooks) {
    int maps = 0;
    // Run replaces only the Simulate hook, so these two stay in force. Both raise the same
    // counter, and 19 means one map per realisation, whichever of them drew it.
    app->engine.DrawIndexMap = [&](TForm1&, int) { ++maps; };
    app->engine.DrawSimulatedPatternMap = [&](TForm1&, int, const std::string&) { ++maps; };
    Run("19");
    EXPECT_EQ(maps, 19);
    ExpectEnvelopes(1, 19);
}

// The double cluster on either road: each simulation draws the clustered
// parents, switches to the offspring stage with its legend and back; after
// the run the window shows the bivariate double cluster and the legend of the
// patterns again. The window is reached through the hooks only.
TEST_F(MonteCarloTest, DoubleClusterStagesReachTheWindowInTheSameOrderOnBothRoads) {
    std::vector<std::string> events;
    auto logged = [&](auto& hook, const std::string& name) {
        // The init capture copies the old hook before the assignment replaces it; the wrapper
        // would otherwise have nothing to forward to. Arguments are appended to the name, so the
        // counter hook called with 1 logs "counter 1", and a hook without further arguments logs
        // its name alone.
        hook = [&events, name, ui = hook](TForm1& form, auto... args) {
            std::string event = name;
            ((event += " " + std::to_string(args)), ...);
            events.push_back(event);
            ui(form, args...);
        };
    };
    EngineHooks& h = app->engine;
    logged(h.SimulationCounter, "counter");
    logged(h.SwitchToDoubleClusterOffspring, "offspring");
    logged(h.SwitchToDoubleClusterParents, "parents");
    logged(h.HideParentsLegend, "legend");
    logged(h.SwitchToBivariateDoubleCluster, "bivariate");
    logged(h.ShowPatternLegendCaptions, "captions");
    // Three events for each of the three simulations, then four that restore the window, among
    // them the counter once more with the final count.
    const std::vector<std::string> expected = {"counter 1", "offspring", "parents",  "counter 2", "offspring",
                                               "parents",   "counter 3", "offspring", "parents",   "legend",
                                               "bivariate", "counter 3", "captions"};
    f().RadioButtonSCluster.SetChecked(true);
    f().RadioButtonCluster22.SetChecked(true);
    for (const MonteCarloRoad road : {MonteCarloRoad::Pipeline, MonteCarloRoad::Sequential}) {
        SCOPED_TRACE(road == MonteCarloRoad::Pipeline ? "pipeline" : "sequential");
        SetMonteCarloRoad(st(), road);
        // The run before leaves the bivariate button checked and both lists filled, so the second
        // road would not start from the same state without these resets.
        events.clear();
        keywords.clear();
        st().DoubleClusterStage = 0;
        f().RadioButtonUniDoubleCluster.SetChecked(true);
        Run("3");
        EXPECT_EQ(events, expected);
        const std::vector<std::string> stages = {"cluster11", "cluster22"};
        // Two stages in each of three simulations: even positions are the parents' stage, odd ones
        // the offspring's.
        EXPECT_EQ(keywords.size(), 6u);
        for (std::size_t k = 0; k < keywords.size(); ++k) EXPECT_EQ(keywords[k], stages[k % 2]) << k;
        EXPECT_EQ(st().NullModel, "cluster22");
        EXPECT_TRUE(f().RadioButtonBiDoubleCluster.Checked());
        EXPECT_FALSE(f().RadioButtonUniDoubleCluster.Checked());
        EXPECT_FALSE(f().RadioButtonParents.Visible());
        EXPECT_TRUE(f().Memo3.Visible());
        EXPECT_EQ(f().Label34.Caption(), "Point(s) of pattern 2");
        EXPECT_EQ(st().SimulationCount, 3);
    }
}

TEST_F(MonteCarloTest, NinetyNineWithTheBoxGiveFifthLowestAndHighest) {
    f().CheckBox99sim.SetChecked(true);
    Run("99");
    EXPECT_EQ(st().SimulationCount, 99);
    EXPECT_EQ(st().EnvelopeFifth, 1);
    // Rank 5 is what the ticked box asks for; EnvelopeFifth is 1 exactly in this case among the
    // tests here.
    ExpectEnvelopes(5, 99);
    EXPECT_TRUE(f().CheckBox99sim.Checked());
    EXPECT_NE(ReadFile("Uni_confidence.dat").find("5th lowest and highest values"), std::string::npos)
        << "the settings block is written after the 5th values";
}

TEST_F(MonteCarloTest, FewerThanFiveSimulationsKeepMinimumAndMaximum) {
    f().CheckBox99sim.SetChecked(true);
    Run("3");  // the count typed after the box was ticked
    // Three curves have no 5th lowest value, so the count overrules the ticked box.
    EXPECT_EQ(st().EnvelopeFifth, 0);
    ExpectEnvelopes(1, 3);
}

// Stop during the turn after a realisation is drawn: that realisation is not
// evaluated, so it is neither written, folded nor counted; a stop at a later
// turn of the same simulation keeps it.
TEST_F(MonteCarloTest, StopKeepsOnlyEvaluatedSimulations) {
    struct Case {
        int stopDrawn;  // Stop at the turn after the stopDrawn-th drawing
        int used;
    };
    // Stopping after the 4th drawing leaves three evaluated simulations; stopping after the 1st
    // leaves none.
    for (const Case c : {Case{4, 3}, Case{1, 0}}) {
        SCOPED_TRACE(c.stopDrawn);
        keywords.clear();
        // Ticked again for each case, because a stopped run clears the box, as checked below.
        f().CheckBox99sim.SetChecked(true);
        st().NullModelShare[0] = st().NullModelShare[1] = 0;
        script.onTurn = [&](int) {
            // The size first equals stopDrawn at the turn right after that drawing, before the
            // realisation is evaluated.
            if (static_cast<int>(keywords.size()) == c.stopDrawn) f().ButtonStop.UserClick();
        };
        Run("99", 0.5, 1.0);
        // The callback refers to the loop variable c and must not outlive this pass.
        script.onTurn = nullptr;
        EXPECT_EQ(static_cast<int>(keywords.size()), c.stopDrawn);
        EXPECT_EQ(st().SimulationCount, c.used);
        EXPECT_EQ(f().Memo4.Lines(), std::vector<std::string>{std::to_string(c.used)});
        EXPECT_EQ(f().EditAnzRep.Text(), "99") << "the field keeps the number asked for";
        EXPECT_EQ(st().EnvelopeFifth, 0);
        EXPECT_FALSE(f().CheckBox99sim.Checked());
        EXPECT_FALSE(f().CheckBox999sim.Checked());
        if (c.used > 0) {
            ExpectEnvelopes(1, c.used);
            // Four drawings added 0.5 each. Dividing that sum of 2.0 by the three evaluated ones
            // would give 0.667, so the share of the dropped realisation must not count.
            EXPECT_NEAR(st().NullModelShare[0], 0.5, 1e-12) << "the mean over the evaluated realisations";
        } else {
            EXPECT_TRUE(Curves("Uni_confidence.dat").empty());
            EXPECT_EQ(st().EnvelopeArray1[2], 100000);
        }
        const std::string settings = ReadFile("Uni_confidence.dat");
        // The leading space keeps a count of 0 or 3 from matching the end of a longer number such
        // as 10 or 13.
        EXPECT_NE(settings.find(" " + std::to_string(c.used) + " replicates for confidence limits"),
                  std::string::npos)
            << settings;
    }
}

TEST_F(MonteCarloTest, ConfidenceFileLayout) {
    Run("3");
    // Ensures that both heading widths below occur.
    ASSERT_GE(st().RadMax, 10);
    std::istringstream in(ReadFile("Uni_confidence.dat"));
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_GE(lines.size(), 7u);
    std::string header, last;
    for (int r = 0; r <= st().RadMax; ++r) {
        // Headings fill ten characters: "r=9" with 7 blanks, "r=10" with 6. That matches a value
        // of eight characters followed by two blanks.
        header += "r=" + std::to_string(r) + std::string(r < 10 ? 7 : 6, ' ');
        last += FormatReal(st().ResultArrayA[r], 8, 6) + "  ";
    }
    EXPECT_EQ(lines[0], header);
    // ResultArrayA still holds the curve of the third simulation after the run, so the text can be
    // compared exactly.
    EXPECT_EQ(lines[3], last) << "the last simulation's curve";
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines[5], "");
    EXPECT_EQ(lines[6], "Pointpattern analysis of file trees_clustered.dat");
}

TEST_F(MonteCarloTest, ShareWarningsShowTheFirstThresholdOnce) {
    struct Case {
        double share1, share2;
        std::vector<std::string> texts;
    };
    // A share of 0.05 lies below both 50% and 10%, yet only the 10% message may appear; 0.95 gives
    // none.
    const std::vector<Case> cases = {
        {1.0, 1.0, {}},
        {0.45, 1.0, {"Null model could only distribute <50% of all points of pattern 1"}},
        {0.95, 0.05,
         {"Null model could only distribute <10% of all points of pattern 2"}},
    };
    for (const auto& c : cases) {
        // Log, drawing count and shares carry over from one case to the next unless cleared.
        script.log.clear();
        keywords.clear();
        st().NullModelShare[0] = st().NullModelShare[1] = 0;
        Run("5", c.share1, c.share2);
        std::vector<std::string> texts;
        for (const auto& b : script.log) {
            texts.push_back(b.text);
            EXPECT_EQ(b.caption, "   Error!   ");
        }
        EXPECT_EQ(texts, c.texts) << c.share1 << " " << c.share2;
        EXPECT_EQ(st().SimulationCount, 5) << "the run goes on";
    }
    EXPECT_NEAR(st().NullModelShare[1], 0.05, 1e-12) << "the share is the mean over the simulations";
}

TEST_F(MonteCarloTest, WithoutSimulationsTheEnvelopesKeepTheirStartValuesAndNothingIsWarned) {
    Run("0", 0.0, 0.0);
    EXPECT_TRUE(keywords.empty());
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty log.
    EXPECT_TRUE(script.log.empty()) << "no simulation, no share to warn about: " << script.log.front().text;
    EXPECT_EQ(st().SimulationCount, 0);
    for (int r = 0; r <= st().RadMax; ++r) {
        // The lower envelopes start very high and the upper ones very low, so that ordinary
        // simulated values replace them. The start value of EnvelopeArray2 differs from that of
        // EnvelopeArray4.
        EXPECT_EQ(st().EnvelopeArray1[r], 100000);
        EXPECT_EQ(st().EnvelopeArray2[r], -1000000);
        EXPECT_EQ(st().EnvelopeArray3[r], 100000);
        EXPECT_EQ(st().EnvelopeArray4[r], -100000);
    }
    EXPECT_TRUE(Curves("Bi_confidence.dat").empty());
}

TEST_F(MonteCarloTest, ConfidenceFilesThatCannotBeWrittenOrReadSaySo) {
    // A directory of that name makes opening the file for writing fail, whatever the user's
    // rights.
    std::filesystem::create_directory("Bi_confidence.dat");
    Run("3");
    EXPECT_TRUE(keywords.empty()) << "no simulation without its file";
    ASSERT_EQ(script.log.size(), 1u);
    EXPECT_NE(script.log[0].text.find("Bi_confidence.dat"), std::string::npos);

    script.log.clear();
    std::filesystem::remove("Bi_confidence.dat");
    // Removing a file that does not exist is no error here, so it does not matter whether the
    // failed run had already created this one.
    std::filesystem::remove("Uni_confidence.dat");
    // Set by hand, since no run has counted simulations; the envelopes are then asked for without
    // a file to read the curves from.
    st().SimulationCount = 99;
    f().UserAction([&] { ComputeSimulationEnvelopes(st(), "uni"); });
    ASSERT_EQ(script.log.size(), 1u);
    EXPECT_NE(script.log[0].text.find("Uni_confidence.dat"), std::string::npos);
}

TEST_F(MonteCarloTest, ParentsFileHasOneLinePerParent) {
    // NumParents is the last index, not the count: 1 means parents 0 and 1. Parents[0] holds the x
    // and Parents[1] the y values, so the first line pairs 3 with 7.
    st().NumParents = 1;
    st().Parents = {{3, 120}, {7, 45}};
    WriteParentsFile(st());
    EXPECT_EQ(ReadFile("parpar.dat"), "     3      7\n   120     45\n");
}

}  // namespace
