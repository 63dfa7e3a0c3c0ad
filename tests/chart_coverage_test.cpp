// Every chart a user meets says what it shows: in every panel state that the
// walk-throughs reach, on both screens and after a change of screen, each
// showing chart names both axes, steps its axes by round numbers and draws
// its reference lines light and beneath the curves; the result charts are
// titled after the curves they show.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/axis_step.h"
#include "support/app_test.h"

namespace {

// What is wrong with the showing charts of a window, one line each.
std::vector<std::string> ChartProblems(const Form& form) {
    std::vector<std::string> out;
    for (const Control* c : form.AllControls()) {
        // Charts on a hidden panel are passed over, so an empty result also comes from a window
        // that shows no chart. A step that depends on a chart has to check for it separately.
        if (c->Kind() != ControlKind::Chart || !c->Showing()) continue;
        const Chart& chart = static_cast<const Chart&>(*c);
        const std::string name = form.Name() + "." + chart.Name();
        const std::pair<const char*, const ChartAxis*> axes[] = {{"bottom", &chart.BottomAxis},
                                                                  {"left", &chart.LeftAxis}};
        for (const auto& [where, axis] : axes) {
            if (axis->title.empty()) out.push_back(name + ": no " + where + " axis title");
            // An increment of 0 is not judged; any other must pass IsRoundAxisStep.
            if (axis->increment != 0 && !IsRoundAxisStep(axis->increment))
                out.push_back(name + ": " + where + " axis steps by " + std::to_string(axis->increment));
        }
        for (const Series* s : chart.SeriesList())
            for (const ChartPoint& p : s->Points()) {
                const bool white = p.color == colors::White;
                // Light means that even the darkest channel is at least 150, without being white:
                // (200, 200, 210) passes, while (255, 255, 100) fails on its blue.
                const bool light = std::min({p.color.r, p.color.g, p.color.b}) >= 150 && !white;
                // The two kinds of series have different rules: a reference series must be light
                // at each point, and any other is at fault only if it is a line with a white
                // point.
                if (s->Reference() ? !light : white && s->Kind() == kLineSeries) {
                    out.push_back(name + "." + s->Name() + ": a line that cannot be told from the plot or the curve");
                    // Leaves the loop over the points only, so a series is reported once however
                    // many of its points fail, and the next series is still looked at.
                    break;
                }
            }
    }
    return out;
}

// Comparing the joined text with an empty one makes a failing test print all the problems at once,
// one to a line.
std::string Joined(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& line : v) s += line + "\n";
    return s;
}

// One action of a walk-through with what must be on screen after it. A title left null is not
// checked, but the general chart rules still apply. The actions build on each other, since the
// window keeps its state from step to step.
struct Step {
    const char* what;
    std::function<void()> act;
    // Value-axis titles of the two result charts, when the step shows them.
    const char* uni = nullptr;
    const char* bi = nullptr;
};

struct ChartCoverageTest : AppTest {
    // A new program in an empty working directory.
    void Restart() {
        // The old program goes first, so that it is gone before its files are removed and before
        // the script behind its hooks is replaced. Only the contents of the directory are removed,
        // since the new program works in it.
        app.reset();
        for (const auto& e : std::filesystem::directory_iterator(dir_)) std::filesystem::remove_all(e.path());
        script = HeadlessScript{};
        app = std::make_unique<App>(MakeHeadlessHooks(script));
    }
    void Choose(const std::string& example) {
        // A walk may choose the same example again, so the file is fetched only when it is absent.
        // The refresh is needed before the selection because the list would not yet hold a new
        // file.
        if (!std::filesystem::exists(example)) ChooseExample(example);
        f().FileListBox1.Refresh();
        ASSERT_TRUE(f().FileListBox1.UserSelect(example));
    }

    // The steps on one screen, then a change to the other screen.
    void Walk(bool small, const std::vector<Step>& steps) {
        (small ? f().RadioButtonSmallScreen : f().RadioButtonLargeScreen).UserClick();
        const char* screen = small ? "800 x 600" : "1024 x 768";
        for (const Step& s : steps) {
            // The checks follow each step at once, so a fault is reported under the step that
            // caused it and not only at the end of the walk.
            s.act();
            Check(std::string(s.what) + " on " + screen, s);
        }
        (small ? f().RadioButtonLargeScreen : f().RadioButtonSmallScreen).UserClick();
        // The last step's titles are expected again, so its charts must survive the change of
        // screen. The list of steps must not be empty.
        Check(std::string("screen changed after ") + steps.back().what, steps.back());
    }

    void Check(const std::string& where, const Step& s) {
        SCOPED_TRACE(where);
        EXPECT_EQ(Joined(ChartProblems(f())), "");
        // The second window is checked after each step too; while it is hidden, its charts add
        // nothing.
        EXPECT_EQ(Joined(ChartProblems(*app->FormDensityDistribution)), "");
        if (s.uni) {
            // A failed ASSERT leaves Check at once, so the remaining checks of this step are
            // skipped, but the walk itself goes on.
            ASSERT_TRUE(f().PlotCorrelation.Showing());
            EXPECT_EQ(f().PlotCorrelation.LeftAxis.title, s.uni);
        }
        if (s.bi) {
            ASSERT_TRUE(f().PlotCrossCorr.Showing());
            EXPECT_EQ(f().PlotCrossCorr.LeftAxis.title, s.bi);
        }
        // The score map of a fit names its two parameters.
        const bool scoreMap = f().PanelCluster.Showing() && f().MapIndex.Showing() && st().FitCounter > 0;
        // Checked both ways: the notes must show with a score map and must be gone without one,
        // for instance when the same map shows the pattern again.
        EXPECT_EQ(f().NoteScoreAcross.Showing(), scoreMap);
        EXPECT_EQ(f().NoteScoreDown.Showing(), scoreMap);
        for (const Label* note : {&f().NoteScoreAcross, &f().NoteScoreDown})
            if (note->Showing()) EXPECT_NE(note->Caption(), "");
    }
};

TEST_F(ChartCoverageTest, PointPatternResultsAndTheirSaveBox) {
    for (bool small : {false, true}) {
        Restart();
        Walk(small, {
            {"ring run", [&] { Choose("trees_clustered.dat"); f().CheckBoxConfidence.UserClick(); f().ButtonStart.UserClick(); },
             "O11(r)", "O12(r)"},
            {"save box", [&] { f().ButtonSaveResultsPP.UserClick(); }, "O11(r)", "O12(r)"},
            {"saved", [&] { f().EditResultsNamePP.UserType("site1"); f().ButtonOKResultsPP.UserClick(); },
             "O11(r)", "O12(r)"},
            {"circle run", [&] { f().RadioButtonCircle.UserClick(); f().ButtonStart.UserClick(); },
             "L11(r) - r", "L12(r) - r"},
            // The settings of the ring run restored: the curves on screen are
            // still those of the circles, also when "Apply" turns the map.
            {"ring result restored", [&] {
                 // Restoring "site1.res" brings back the settings of the ring run but calculates
                 // nothing, so the titles must still be those of the circle run. The chart may be
                 // hidden at this point, which is why the title is tested here under a condition
                 // and not given to the step.
                 f().ButtonExample.UserClick();
                 ASSERT_TRUE(f().FileListBoxExample.UserSelect("site1.res"));
                 f().Button11.UserClick();
                 ASSERT_TRUE(f().RadioButtonRing.Checked());
                 if (f().PlotCorrelation.Showing()) EXPECT_EQ(f().PlotCorrelation.LeftAxis.title, "L11(r) - r");
             }},
            {"map turned", [&] { f().RadioButtonRotate90.UserClick(); f().Button2.UserClick(); },
             "L11(r) - r", "L12(r) - r"},
            {"ring run", [&] { f().ButtonStart.UserClick(); }, "O11(r)", "O12(r)"},
            {"random labelling", [&] { f().RadioButtonSSubSample.UserClick(); f().ButtonStart.UserClick(); },
             "g11(r)", "g12(r)"},
            {"real shape", [&] {
                 // The step before ran under random labelling, where a click on RadioButtonTEC
                 // falls back to "none", so another null model is chosen before the torus is asked
                 // for.
                 f().RadioButtonS12Random.UserClick();
                 Choose("shrub_patches.dat");
                 // The first click makes the mode "1shape" and the second "12shape". The patch
                 // rule is then confirmed, which closes its panel, and the torus is chosen before
                 // Button48 closes the edge-correction panel.
                 f().CheckBoxSPat1Shape.UserClick();
                 f().CheckBoxSPat2Shape.UserClick();
                 f().ButtonOKpatch.UserClick();
                 f().RadioButtonTEC.UserClick();
                 f().Button48.UserClick();
                 f().ButtonStart.UserClick();
             }, "O11(r)", "O12(r)"},
        });
    }
}

TEST_F(ChartCoverageTest, ClusterFitWithZoomReportAndItsEnvelopes) {
    for (bool small : {false, true}) {
        Restart();
        Walk(small, {
            {"cluster panel", [&] {
                 // The confidence box is checked before the cluster model is chosen, and the
                 // radius of 15 is typed before the ok button takes the panel's fields.
                 Choose("trees_clustered.dat");
                 f().CheckBoxConfidence.UserClick();
                 f().RadioButtonSCluster.UserClick();
                 f().EditClusterRmax.UserType("15");
                 f().ButtonokCluster.UserClick();
             }},
            {"fit", [&] { f().Button25.UserClick(); }},
            {"zoom and fit", [&] {
                 // The fit is run again after the zoom, and the note on the map then has to name
                 // the error limit: 0.050 when FitErrorFactor is 2, otherwise 0.025.
                 f().ButtonConfCluster.UserClick();
                 f().Button25.UserClick();
                 // Black is what zoom paints black.
                 EXPECT_EQ(f().NoteNoData.Caption(), "error\n> " + std::string(st().FitErrorFactor == 2 ? "0.050" : "0.025"));
             }},
            {"turned score map", [&] { f().RadioButtonRotate90.UserClick(); f().Button2.UserClick(); }},
            {"report box", [&] { f().Button34.UserClick(); f().EditClusterFitName.UserType("trees"); }},
            {"report written", [&] { f().Button16.UserClick(); }},
            {"parameters taken", [&] {
                 // Once the parameters are taken, the note must give up the error limit and read
                 // "no data" again.
                 f().Button39.UserClick();
                 EXPECT_EQ(f().NoteNoData.Caption(), "no data");
             }},
            {"envelopes of the fitted process", [&] { f().RadioButtonRotate0.UserClick(); f().ButtonStart.UserClick(); },
             "O11(r)", "O12(r)"},
        });
    }
}

TEST_F(ChartCoverageTest, IntensityReplicatesCorrelationHomogeneityAndRunningMean) {
    for (bool small : {false, true}) {
        Restart();
        Walk(small, {
            {"intensity from file", [&] {
                 // Copied by hand because Choose selects in FileListBox1, while the intensity file
                 // is picked from FileListBox4.
                 std::filesystem::copy_file(std::filesystem::path(TESSAVO_EXAMPLES_DIR) / "trees_gradient.int",
                                            "trees_gradient.int");
                 Choose("trees_clustered.dat");
                 f().ButtonStart.UserClick();
                 f().CheckBoxConfidence.UserClick();
                 f().CheckBoxSHeterogeneity.UserClick();
                 f().CheckBoxIntFile.UserClick();
                 // The list must be read again after the copy, or the new file could not be
                 // selected in it.
                 f().FileListBox4.Refresh();
                 ASSERT_TRUE(f().FileListBox4.UserSelect("trees_gradient.int"));
                 f().ButtonOKfromfile.UserClick();
                 f().ButtonStart.UserClick();
             }, "O11(r)", "O12(r)"},
            {"replicates panel", [&] { f().ButtonReplicate.UserClick(); }},
            // The correlograms after a point-pattern run: not its titles.
            {"correlation", [&] {
                 // The charts were last titled "O11(r)" and "O12(r)" in this walk, so titles left
                 // over from that run would fail the step.
                 Choose("soil_cover.dat");
                 f().RadioButtonList.UserClick();
                 f().RadioButtonAutocorrelation.UserClick();
                 f().ButtonStart.UserClick();
             }, "Autocorrelation", "Crosscorrelation"},
            {"homogeneity test", [&] {
                 Choose("oaks_coordinates.dat");
                 f().RadioButtonList.UserClick();
                 f().RadioButtonPunkte.UserClick();
                 f().Edit6.UserType("1");
                 f().ButtonOKChangeGrid.UserClick();
                 f().RadioButtonHom.UserClick();
                 f().ButtonStart.UserClick();
                 // Needed because hidden charts are passed over by the general check: without this
                 // line a test that opened no distribution chart would pass unexamined.
                 EXPECT_TRUE(app->FormDensityDistribution->PlotDistribution.Showing());
             }},
            {"running mean", [&] {
                 // The steps before read their data as lists, so the matrix format is chosen again
                 // for this file. No titles are given for the step, so only the general rules for
                 // showing charts apply.
                 Choose("litter_depth.dat");
                 f().RadioButtonMatrix.UserClick();
                 f().RadioButtonStandard.UserClick();
                 f().RadioButtonRunningMean.UserClick();
                 f().ButtonStart.UserClick();
             }},
        });
    }
}

}  // namespace
