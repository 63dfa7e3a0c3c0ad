// "Calculate Index" through the window model: dispatch, stops and messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/temp_dir.h"
#include "model/app.h"

namespace {

struct RunDriverTest : TempDirTest {
    // The base set-up comes first because the example files are copied to bare names, that is,
    // into the current directory. App is built after the copies, so the tests can select these
    // files without a Refresh.
    void SetUp() override {
        TempDirTest::SetUp();
        for (const char* name : {"trees_clustered.dat", "saplings_list.dat"})
            std::filesystem::copy_file(std::filesystem::path(TESSAVO_EXAMPLES_DIR) / name, name);
        app = std::make_unique<App>(MakeHeadlessHooks(script));
    }
    // App goes before the base class tears down, so nothing in the window model outlives the
    // directory it worked in.
    void TearDown() override {
        app.reset();
        TempDirTest::TearDown();
    }
    // Looks the form up through app on each call, so it follows a test that replaces app. A
    // reference kept from before such a replacement would dangle.
    TForm1& f() { return *app->Form1; }
    // Joins caption and text with a bar, in the order the boxes appeared, so one comparison covers
    // number, order, captions and texts. An empty result means that no box was shown since the log
    // was last cleared.
    std::vector<std::string> Boxes() const {
        std::vector<std::string> t;
        for (const auto& b : script.log) t.push_back(b.caption + "|" + b.text);
        return t;
    }
    // Declared before app and so destroyed after it: the hooks write into this object, which has
    // to outlive the App that holds them.
    HeadlessScript script;
    std::unique_ptr<App> app;
};

TEST_F(RunDriverTest, PointPatternRunFillsChartsAndFiles) {
    ASSERT_TRUE(f().FileListBox1.UserSelect("trees_clustered.dat"));
    f().ButtonStart.UserClick();
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(app->st.GridNX, 60);
    // The curve has one point fewer than the RadMax + 1 classes 0 to RadMax, as class 0 is not
    // charted.
    EXPECT_EQ(f().Series1.Count(), app->st.RadMax);
    EXPECT_TRUE(f().PlotCorrelation.Showing());
    EXPECT_TRUE(f().ButtonExample.Showing());
    EXPECT_FALSE(app->st.RunInProgress);
    for (const char* file : {"temp_indO.dat", "tempp1.dat", "tempp2.dat", "tempp12.dat", "temphab.dat"})
        EXPECT_TRUE(std::filesystem::exists(file)) << file;
}

TEST_F(RunDriverTest, ASecondPressDuringARunIsIgnoredAndStopOrCloseAreHeard) {
    ASSERT_TRUE(f().FileListBox1.UserSelect("trees_clustered.dat"));
    int pressed = 0;
    script.onTurn = [&](int) {
        // The counter lets the first turn through and returns on later ones, so the three clicks
        // happen once, also if a click should itself lead to another turn.
        if (pressed++ > 0) return;
        EXPECT_TRUE(app->st.RunInProgress);
        // Compared with the log after the clicks: neither the ignored Start nor Stop nor Close may
        // open a box in the middle of a run.
        const int boxes = static_cast<int>(script.log.size());
        f().ButtonStart.UserClick();  // ignored while the run goes on
        f().ButtonStop.UserClick();
        f().ButtonClose.UserClick();
        EXPECT_EQ(static_cast<int>(script.log.size()), boxes);
    };
    f().ButtonStart.UserClick();
    EXPECT_GT(pressed, 0) << "the run gives the message loop a turn";
    // An index one past the count is how a finished simulation loop looks, so a stopped run leaves
    // the same final state as one that ran through.
    EXPECT_EQ(app->st.SimulationIndex, app->st.SimulationCount + 1);
    EXPECT_EQ(script.terminatedWith, 0) << "Close ends the program normally";
    EXPECT_FALSE(app->st.RunInProgress);
}

// No number is typed here, so the 19 comes from the field's own start value. The envelopes are
// then computed a second time from the confidence file, independently of the arrays in the state.
TEST_F(RunDriverTest, ConfidenceLimitsGiveEnvelopesFromNineteenSimulations) {
    ASSERT_TRUE(f().FileListBox1.UserSelect("trees_clustered.dat"));
    f().CheckBoxConfidence.UserClick();
    f().ButtonStart.UserClick();
    EXPECT_TRUE(Boxes().empty());
    const State& st = app->st;
    EXPECT_EQ(st.NullModel, "12random");
    EXPECT_EQ(st.SimulationCount, 19);
    // The clustered trees lie far above the envelope of random patterns at short range.
    EXPECT_GT(st.ResultUni[1], st.EnvelopeArray2[1]);
    // EnvelopeArray1 holds the lower limit and EnvelopeArray2 the upper one. Class 0 is left out
    // here and in the comparison with the file.
    for (int r = 1; r <= st.RadMax; ++r) EXPECT_LE(st.EnvelopeArray1[r], st.EnvelopeArray2[r]) << r;
    EXPECT_EQ(f().Series5.Count(), st.RadMax);
    // The envelopes are the lowest and highest of the 19 curves the
    // confidence file lists (written with 6 decimals), class by class.
    std::ifstream in("Uni_confidence.dat");
    std::string header;
    ASSERT_TRUE(std::getline(in, header));
    // Start values far outside any curve, so the first row read replaces both. The vectors have
    // RadMax + 1 entries because the file's rows begin with class 0.
    std::vector<double> low(st.RadMax + 1, 1e300), high(st.RadMax + 1, -1e300);
    int curves = 0;
    // Reading ends at the first empty line or at the end of the file, so text after a blank line
    // is not taken for a curve. The count of 19 below confirms that the block was not cut short.
    for (std::string l; std::getline(in, l) && !l.empty(); ++curves) {
        std::istringstream row(l);
        for (int r = 0; r <= st.RadMax; ++r) {
            double v = 0;
            ASSERT_TRUE(row >> v) << "curve " << curves << ", class " << r;
            low[r] = std::min(low[r], v);
            high[r] = std::max(high[r], v);
        }
    }
    EXPECT_EQ(curves, 19);
    for (int r = 1; r <= st.RadMax; ++r) {
        // Rounding to 6 decimals moves a value by at most 0.0000005, so a tolerance of 0.000001
        // accepts the rounding and little more.
        EXPECT_NEAR(st.EnvelopeArray1[r], low[r], 1e-6) << r;
        EXPECT_NEAR(st.EnvelopeArray2[r], high[r], 1e-6) << r;
    }
    // Nineteen copies of one curve would satisfy the checks above with low equal to high; this
    // rules that out.
    EXPECT_LT(low[1], high[1]) << "the simulations differ";
}

// After a run with simulations the grids hold the last realisation; "Apply"
// and the zoom bars still draw the observed data, as after a run without
// simulations, and leave the grids as they are. A cell map of grid data and
// a point map of a list file, whose second zoom step once drew the realisation.
TEST_F(RunDriverTest, ApplyAndZoomAfterSimulationsDrawTheObservedData) {
    for (const bool list : {false, true}) {
        SCOPED_TRACE(list ? "list file" : "grid file");
        // The new App is built before the old one is released, and both use the same script, so
        // boxes of the previous pass would still be in the log without the clear.
        app = std::make_unique<App>(MakeHeadlessHooks(script));
        script.log.clear();
        ASSERT_TRUE(f().FileListBox1.UserSelect(list ? "saplings_list.dat" : "trees_clustered.dat"));
        if (list) {
            f().RadioButtonList.UserClick();
            f().RadioButtonMultiple.UserClick();
        }
        // Gives four pictures in a fixed order: 0 after "Apply", 1 and 2 after the zoom steps 500
        // and 700, 3 after the horizontal move. The index in a failure message names the step, and
        // both calls must make the same moves for the pictures to be comparable.
        auto redraws = [&] {
            std::vector<Bitmap> maps;
            f().Button2.UserClick();
            maps.push_back(f().OriginalMap.Picture());
            for (const int zoom : {500, 700}) {
                f().TrackBarZoom.UserSetPosition(zoom);
                maps.push_back(f().OriginalMap.Picture());
            }
            f().TrackBarPosx.UserSetPosition(400);
            maps.push_back(f().OriginalMap.Picture());
            return maps;
        };
        f().ButtonStart.UserClick();
        // Taken after a run without simulations, when the grids still hold the data: this is the
        // reference for the redraws after the second run.
        const std::vector<Bitmap> observed = redraws();

        f().CheckBoxConfidence.UserClick();
        f().ButtonStart.UserClick();
        ASSERT_TRUE(Boxes().empty());
        ASSERT_EQ(app->st.SimulationCount, 19);
        // Copies by value, taken before redrawing. A redraw that loaded the observed data into the
        // grids and left it there would show up as a difference below.
        const Grid3<int> pattern = app->st.PatternGrid, copy = app->st.PatternGridCopy;
        const Grid2<std::uint8_t> mask = app->st.StudyMask;
        const std::vector<Bitmap> after = redraws();
        ASSERT_EQ(after.size(), observed.size());
        for (std::size_t k = 0; k < after.size(); ++k)
            EXPECT_TRUE(after[k] == observed[k]) << "redraw " << k << " shows the data, not the last simulation";
        EXPECT_TRUE(Boxes().empty());
        EXPECT_EQ(app->st.PatternGrid, pattern);
        EXPECT_EQ(app->st.PatternGridCopy, copy);
        EXPECT_EQ(app->st.StudyMask, mask);
    }
}

// No simulation folded into the envelopes (none asked for, or Stop before
// the first was evaluated): the charts show the observed curves only, no
// warning, and the window's counter says 0.
TEST_F(RunDriverTest, WithoutAnEvaluatedSimulationNoEnvelopesAreDrawn) {
    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "Stop at the first turn" : "0 simulations");
        app = std::make_unique<App>(MakeHeadlessHooks(script));
        script.log.clear();
        ASSERT_TRUE(f().FileListBox1.UserSelect("trees_clustered.dat"));
        f().CheckBoxConfidence.UserClick();
        f().EditAnzRep.UserType(stop ? "19" : "0");
        script.onTurn = [&](int) {
            // At index 1 the first realisation exists but has not been evaluated, so Stop here
            // leaves zero finished simulations although 19 were asked for.
            if (stop && app->st.SimulationIndex == 1) f().ButtonStop.UserClick();  // the first realisation drawn
        };
        f().ButtonStart.UserClick();
        // The callback refers to the loop's local variable stop, so it is taken out before that
        // variable goes out of scope.
        script.onTurn = nullptr;
        // The streamed part of a gtest expectation is evaluated on failure, so front() is reached
        // when there is at least one box and not on an empty vector.
        EXPECT_TRUE(Boxes().empty()) << Boxes().front();
        const State& st = app->st;
        EXPECT_EQ(st.SimulationCount, 0);
        EXPECT_EQ(f().Memo4.Lines(), std::vector<std::string>{"0"});
        EXPECT_EQ(f().Series1.Count(), st.RadMax) << "the observed curve";
        for (const Series* s : {&f().Series5, &f().Series6, &f().Series7, &f().Series8})
            EXPECT_EQ(s->Count(), 0) << s->Name();
        // Limits that no simulation has narrowed keep their extreme start values; drawn or used
        // for scaling, they would push the axes far beyond these bounds.
        EXPECT_LT(f().PlotCorrelation.LeftAxis.maximum, 1000) << "no axis stretched to the start values";
        EXPECT_GT(f().PlotCrossCorr.LeftAxis.minimum, -1000);
    }
}

// Stop after some of the simulations: the counter, the confidence files and
// the saved result state the number run, the field keeps the number asked
// for, and the next run runs all of them.
TEST_F(RunDriverTest, StopKeepsTheNumberAskedForInTheField) {
    ASSERT_TRUE(f().FileListBox1.UserSelect("trees_clustered.dat"));
    f().CheckBoxConfidence.UserClick();
    f().EditAnzRep.UserType("19");
    script.onTurn = [&](int) {
        // Stop comes while the 8th realisation is drawn but not yet evaluated, so 8 - 1 = 7
        // simulations count.
        if (app->st.SimulationIndex == 8) f().ButtonStop.UserClick();  // the 8th realisation drawn
    };
    f().ButtonStart.UserClick();
    script.onTurn = nullptr;
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    EXPECT_EQ(app->st.SimulationCount, 7);
    EXPECT_EQ(f().Memo4.Lines(), std::vector<std::string>{"7"});
    EXPECT_EQ(f().EditAnzRep.Text(), "19");
    // Returns the second line of the file: the second getline overwrites what the first one read.
    auto header = [](const std::string& file) {
        std::ifstream in(file);
        std::string line;
        std::getline(in, line);
        std::getline(in, line);
        return line;
    };
    // Returns the last line that mentions the replicates, or an empty string if there is none or
    // the file cannot be read. The search in the result then gives npos and the expectation fails.
    auto settingsOf = [](const std::string& file) {
        std::ifstream in(file);
        std::string line, found;
        while (std::getline(in, line))
            if (line.find("replicates for confidence limits") != std::string::npos) found = line;
        return found;
    };
    // The number is padded to three characters after one space, so 7 appears as "with   7" and 19
    // further down as "with  19". The blanks are part of the comparison.
    EXPECT_NE(settingsOf("Uni_confidence.dat").find("with   7 replicates"), std::string::npos)
        << settingsOf("Uni_confidence.dat");
    f().ButtonSaveResultsPP.UserClick();
    f().EditResultsNamePP.UserType("stopped");
    f().ButtonOKResultsPP.UserClick();
    EXPECT_NE(header("stopped.res").find("with   7 replicates"), std::string::npos) << header("stopped.res");

    // Started again without typing into the field. Had the stopped run written its 7 back as the
    // number to run, this run would end at 7 instead of 19.
    f().ButtonStart.UserClick();
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    EXPECT_EQ(app->st.SimulationCount, 19);
    EXPECT_EQ(f().Memo4.Lines(), std::vector<std::string>{"19"});
    EXPECT_NE(settingsOf("Bi_confidence.dat").find("with  19 replicates"), std::string::npos)
        << settingsOf("Bi_confidence.dat");
}

// Null models that need both patterns, on a list whose pattern 2 is empty:
// one message, and the run ends without a chart.
TEST_F(RunDriverTest, ANullModelOfTwoPatternsWithoutPatternTwoStopsAfterOneMessage) {
    struct Case {
        const char* what;
        bool habitat;
        // A pointer to member names the button independently of any form, since each case builds a
        // new App and the table is filled before that.
        RadioButton TForm1::*model;
        std::string box;
    };
    const Case cases[] = {
        {"Permutate cells", true, &TForm1::RadioButtonHQuorbel,
         "   Error!!   |No second pattern, null model does not apply!"},
        {"Random labeling", false, &TForm1::RadioButtonMSubSample, "   Error!   |No points of pattern 2!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app = std::make_unique<App>(MakeHeadlessHooks(script));
        script.log.clear();
        // The last column is 0 in all three point rows, which leaves pattern 2 empty while pattern
        // 1 has points.
        WriteFile("one.dat", "1 10 1 10 3\n2 3 1 0\n5 5 1 0\n7 7 2 0\n");
        // The file is written after App was built, so the list has to be read again before the
        // name can be selected.
        f().FileListBox1.Refresh();
        ASSERT_TRUE(f().FileListBox1.UserSelect("one.dat"));
        f().RadioButtonList.UserClick();
        f().RadioButtonMultiple.UserClick();
        if (c.habitat) f().RadioButtonhab.UserClick();
        f().CheckBoxConfidence.UserClick();
        f().EditAnzRep.UserType("5");
        (f().*c.model).UserClick();
        f().ButtonStart.UserClick();
        // Comparing the whole vector demands exactly one box and fixes its caption, blanks
        // included. A second message from a later stage of the run would fail here.
        EXPECT_EQ(Boxes(), std::vector<std::string>{c.box});
        EXPECT_EQ(f().Series1.Count(), 0) << "no chart of a run that cannot simulate";
        EXPECT_EQ(f().Series5.Count(), 0);
        EXPECT_TRUE(f().ButtonExample.Showing()) << "the run ends";
    }
}

// Saved realisations of random labelling hold the patterns as the user sees
// them: pattern 1 coded 1, pattern 2 coded 2, the observed data included.
TEST_F(RunDriverTest, SavedRealisationsOfRandomLabelingKeepThePatternOrder) {
    ASSERT_TRUE(f().FileListBox1.UserSelect("trees_clustered.dat"));
    f().CheckBoxConfidence.UserClick();
    f().EditAnzRep.UserType("3");
    f().RadioButtonSSubSample.UserClick();
    f().CheckBoxSSaveNullModel.UserClick();
    f().EditSSaveNullModel.UserType("real");
    f().ButtonStart.UserClick();
    for (const auto& b : script.log) ADD_FAILURE() << b.caption << "|" << b.text;
    const State& st = app->st;
    // Entry 0 belongs to the observed data. Random labelling redistributes labels among the same
    // points, so these two totals hold for the simulated files too.
    const int points1 = static_cast<int>(st.SimPoints1[0]), points2 = static_cast<int>(st.SimPoints2[0]);
    // With equal sizes, files with codes 1 and 2 swapped would give the same counts and the test
    // could not notice.
    ASSERT_NE(points1, points2) << "the fixture tells the patterns apart by their sizes";
    // File 0 is the observed data and files 1 to 3 are the simulations asked for, four files in
    // all.
    for (int s = 0; s <= 3; ++s) {
        SCOPED_TRACE(s);
        std::ifstream in("real_" + std::to_string(s) + ".dat");
        ASSERT_TRUE(in);
        // The four header numbers must be read in this order before the cells; nx and ny then give
        // the number of cell values that follow.
        int x0, nx, y0, ny;
        in >> x0 >> nx >> y0 >> ny;
        int ones = 0, twos = 0;
        for (int i = 0; i < nx * ny; ++i) {
            int v;
            in >> v;
            ones += v == 1;
            twos += v == 2;
        }
        EXPECT_EQ(ones, points1);
        EXPECT_EQ(twos, points2);
    }
}

// The memory panel is there where its L curves with envelopes exist: after
// a run of the circle method with simulations; and its "Remove" works.
TEST_F(RunDriverTest, MemoryPanelShowsAfterCircleRunsWithSimulations) {
    struct Case {
        bool circle, confidence;
        const char* sims;
        bool shown;
    };
    // The first row meets all three conditions: circle method, confidence limits and at least one
    // simulation. Each other row drops one of them, so a panel that ignored that condition would
    // fail in its row.
    const Case cases[] = {
        {true, true, "5", true}, {false, true, "5", false}, {true, false, "5", false}, {true, true, "0", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.circle ? "circle" : "ring") + (c.confidence ? " with " : " without ") + c.sims);
        app = std::make_unique<App>(MakeHeadlessHooks(script));
        script.log.clear();
        ASSERT_TRUE(f().FileListBox1.UserSelect("trees_clustered.dat"));
        (c.circle ? f().RadioButtonCircle : f().RadioButtonRing).UserClick();
        // Without confidence limits the number is not typed; in that row it appears in the trace
        // text alone.
        if (c.confidence) {
            f().CheckBoxConfidence.UserClick();
            f().EditAnzRep.UserType(c.sims);
        }
        f().ButtonStart.UserClick();
        EXPECT_TRUE(Boxes().empty()) << Boxes().front();
        EXPECT_EQ(f().PanelMemory.Showing(), c.shown);
        if (!c.shown) continue;
        EXPECT_TRUE(f().ButtonRemoveMemory.Showing());
        f().Edit8.UserType("3");
        f().ButtonRemoveMemory.UserClick();
        EXPECT_TRUE(Boxes().empty()) << Boxes().front();
        EXPECT_EQ(app->st.BiasScale, 3);
        // The curve runs from r = 3 to RadMax with both ends included, hence the + 1: a RadMax of
        // 10 would give the 8 points 3 to 10.
        EXPECT_EQ(f().Series17.Count(), app->st.RadMax - 3 + 1) << "the transformed L11 from r* on";
    }
}

// The boxes of features not built say so when checked and take their check
// back, so that the settings stay as they were and later runs go on.
// A run without confidence limits after one with them keeps nothing of the
// earlier simulations: its saved result names no replicate, no 5th values,
// and marks no value against stale envelopes.
TEST_F(RunDriverTest, ARunWithoutConfidenceLimitsSavesNoEnvelopesOfAnEarlierRun) {
    ASSERT_TRUE(f().FileListBox1.UserSelect("trees_clustered.dat"));
    f().CheckBoxConfidence.UserClick();
    f().ButtonStart.UserClick();
    ASSERT_EQ(app->st.SimulationCount, 19);
    // A second click takes the check back, so the next run has no simulations while the state
    // still comes from a run with 19.
    f().CheckBoxConfidence.UserClick();
    f().ButtonStart.UserClick();
    f().ButtonSaveResultsPP.UserClick();
    f().EditResultsNamePP.UserType("single");
    f().ButtonOKResultsPP.UserClick();
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    std::ifstream in("single.res");
    ASSERT_TRUE(in);
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        if (line.find("replicates") != std::string::npos) EXPECT_NE(line.find("with   0 replicates"), std::string::npos) << line;
        std::istringstream ls(line);
        int r;
        std::string m1, m2;
        double uni, e1, e2;
        // Picks the value rows out of the result file: four leading blanks, then a class number,
        // two marks and three numbers. Other lines fail one of these tests and are skipped.
        if (line.rfind("    ", 0) != 0 || !(ls >> r >> m1 >> m2 >> uni >> e1 >> e2)) continue;
        ++rows;
        // Extraction never yields an empty word, so a joined "rr" means that both marks are "r".
        // The limits e1 and e2 must be 0 and not what the first run left.
        EXPECT_EQ(m1 + m2, "rr") << line;
        EXPECT_EQ(e1, 0) << line;
        EXPECT_EQ(e2, 0) << line;
    }
    // One row for each class from 0 to RadMax. Without this count, a change of format that made
    // the filter skip every row would let the test pass unchecked.
    EXPECT_EQ(rows, app->st.RadMax + 1);
}

// A null model that cannot move the objects stops the run before anything is drawn.
TEST_F(RunDriverTest, RealShapeRunRefusesANullModelThatDoesNotMoveItsObjects) {
    ASSERT_TRUE(f().FileListBox1.UserSelect("trees_clustered.dat"));
    f().CheckBoxConfidence.UserClick();
    f().CheckBoxSPat1Shape.UserClick();
    f().RadioButtonS2Random.UserClick();
    // Boxes from setting up the controls are dropped, so the count below covers those of the Start
    // click alone.
    script.log.clear();
    f().ButtonStart.UserClick();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("\"Pattern 1 fix, pattern 2 random\" keeps pattern 1"), std::string::npos) << Boxes()[0];
    // The missing file shows that the refusal came before any simulation output was written.
    EXPECT_FALSE(std::filesystem::exists("Uni_confidence.dat"));
    EXPECT_FALSE(app->st.RunInProgress);
}

// Random labelling of objects: the patches keep their places and take new labels.
TEST_F(RunDriverTest, RandomLabellingOfObjectsRuns) {
    ASSERT_TRUE(f().FileListBox1.UserSelect("trees_clustered.dat"));
    f().CheckBoxConfidence.UserClick();
    f().CheckBoxSPat1Shape.UserClick();
    f().CheckBoxSPat2Shape.UserClick();
    f().RadioButtonSSubSample.UserClick();
    f().EditAnzRep.UserType("3");
    script.log.clear();
    f().ButtonStart.UserClick();
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    EXPECT_EQ(app->st.ShapeMode, "12shape");
    EXPECT_EQ(app->st.NullModel, "subsample");
    // Both patterns' objects form one pool from which the labels are drawn again.
    const int objects = app->st.NumObjects1 + app->st.NumObjects2;
    EXPECT_GT(objects, 2);
    int ones = 0;
    // Labels may move between the two lists, but the total of 1s must stay. With 3 and 2 objects,
    // the lists 1,2,1 and 1,2 would be valid, as they hold three 1s.
    for (int l : app->st.ObjectLabel1) ones += l == 1;
    for (int l : app->st.ObjectLabel2) ones += l == 1;
    EXPECT_EQ(ones, app->st.NumObjects1);
    EXPECT_EQ(f().Series5.Count(), app->st.RadMax);
}

TEST_F(RunDriverTest, RandomLabelingGivesThePairAndItsEnvelopes) {
    ASSERT_TRUE(f().FileListBox1.UserSelect("trees_clustered.dat"));
    f().CheckBoxConfidence.UserClick();
    f().RadioButtonSSubSample.UserClick();
    f().ButtonStart.UserClick();
    // Reports each box as a failure of its own, so that all texts are seen and not just the first.
    for (const auto& b : script.log) ADD_FAILURE() << b.caption << "|" << b.text;
    const State& st = app->st;
    EXPECT_EQ(st.NullModel, "subsample");
    EXPECT_EQ(st.StatisticPair, "g12");
    EXPECT_EQ(f().PlotCrossCorr.LeftAxis.title, "g12(r)");  // the result file keeps "g12"
    for (int r = 1; r <= st.RadMax; ++r) EXPECT_LE(st.EnvelopeArray3[r], st.EnvelopeArray4[r]) << r;
    for (const char* file : {"RL_join_1.rlb", "RL_join_2.rlb"}) EXPECT_TRUE(std::filesystem::exists(file)) << file;
}

TEST_F(RunDriverTest, CombiningReplicatesWritesTheCountFileOfTheObservedData) {
    ASSERT_TRUE(f().FileListBox1.UserSelect("trees_clustered.dat"));
    f().CheckBoxCombineReplicates.UserClick();
    f().ButtonStart.UserClick();
    EXPECT_TRUE(Boxes().empty());
    const State& st = app->st;
    // The prefix of the count file follows the method, VB_ for "V-B" and R_ otherwise, so the test
    // does not depend on which method the window starts with.
    std::ifstream in(st.MethodName == "V-B" ? "VB_trees_clustered.rep" : "R_trees_clustered.rep");
    ASSERT_TRUE(in) << "the replicate's count file";
    int lines = 0;
    for (std::string l; std::getline(in, l);) ++lines;
    // One heading line plus classes 0 to RadMax: a RadMax of 10 would give 12 lines. More lines
    // would mean that something beyond the observed data was written.
    EXPECT_EQ(lines, 1 + st.RadMax + 1) << "line 1 and the rows of the observed data";
}

// A width of 0 is raised to 1 with a message and the run continues, unlike text that is not a
// number, which ends the run in the next test.
TEST_F(RunDriverTest, RingWidthCorrectionDoesNotStopTheRun) {
    ASSERT_TRUE(f().FileListBox1.UserSelect("trees_clustered.dat"));
    f().EditRingWidth.UserType("0");
    f().ButtonStart.UserClick();
    ASSERT_FALSE(script.log.empty());
    EXPECT_EQ(script.log[0].text, "Minimal ring width = 1!");
    EXPECT_EQ(app->st.RingWidth, 1);
    EXPECT_EQ(f().Series1.Count(), app->st.RadMax) << "the run went on";
}

TEST_F(RunDriverTest, BadNumberInAFieldEndsTheRunWithAMessage) {
    ASSERT_TRUE(f().FileListBox1.UserSelect("trees_clustered.dat"));
    f().EditRingWidth.UserType("two");
    f().ButtonStart.UserClick();
    ASSERT_EQ(script.log.size(), 1u);
    EXPECT_EQ(script.log[0].caption, " ERROR ");
    EXPECT_NE(script.log[0].text.find("'two'"), std::string::npos);
    // The flag has to be cleared on the error path too. If it stayed set, the next press of Start
    // would be ignored like one during a run, and the chart check at the end would fail.
    EXPECT_FALSE(app->st.RunInProgress) << "a later run can start";
    f().EditRingWidth.UserType("1");
    f().ButtonStart.UserClick();
    EXPECT_EQ(f().Series1.Count(), app->st.RadMax);
}

}  // namespace
