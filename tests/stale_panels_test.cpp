// What a step no longer uses leaves the window; what it still offers stays.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "support/app_test.h"

namespace {

struct StalePanelsTest : AppTest {
    void Choose(const std::string& file) {
        f().FileListBox1.Refresh();
        ASSERT_TRUE(f().FileListBox1.UserSelect(file));
    }
    void RunTrees(bool confidence) {
        if (std::filesystem::exists("trees_clustered.dat")) Choose("trees_clustered.dat");
        else ChooseExample("trees_clustered.dat");
        if (f().CheckBoxConfidence.Checked() != confidence) f().CheckBoxConfidence.UserClick();
        f().ButtonStart.UserClick();
        ASSERT_TRUE(script.log.empty()) << script.log.front().text;
        ASSERT_TRUE(f().OriginalMap.Showing());
    }
    // The oak coordinates as points without a grid, their map drawn.
    void RunOakPoints() {
        ChooseExample("oaks_coordinates.dat");
        f().RadioButtonList.UserClick();
        f().RadioButtonPunkte.UserClick();
        f().ButtonOKChangeGrid.UserClick();
        f().ButtonStart.UserClick();
        script.log.clear();  // the switch to point data corrects the one-point options
    }
};

// The running mean simulates nothing: settings reads in that mode leave the
// null-model panel hidden, though the hidden confidence box stays ticked.
TEST_F(StalePanelsTest, TheNullModelPanelStaysHiddenInTheRunningMean) {
    RunTrees(true);
    ASSERT_TRUE(f().PanelNullModel.Showing());
    ChooseExample("litter_depth.dat");
    f().RadioButtonRunningMean.UserClick();
    EXPECT_FALSE(f().PanelNullModel.Visible());
    f().RadioButtonCircle.UserClick();  // reads the settings again
    EXPECT_FALSE(f().PanelNullModel.Visible());
    f().RadioButtonSmallScreen.UserClick();
    EXPECT_FALSE(f().PanelNullModel.Visible());
    f().ButtonStart.UserClick();
    EXPECT_FALSE(f().PanelNullModel.Visible());
    f().RadioButtonPointPattern.UserClick();
    EXPECT_TRUE(f().PanelNullModel.Visible()) << "back in the point patterns with confidence limits ticked";
}

// "Change grid", the zoom bars and the point legend belong to the map of point
// coordinates: a cell map drawn after it takes them away.
TEST_F(StalePanelsTest, TheGridOfPointDataGoesWithTheirMap) {
    RunOakPoints();
    ASSERT_TRUE(f().ButtonChangeGrid.Showing());
    ASSERT_TRUE(f().PanelZoom.Showing());
    f().RadioButtonMatrix.UserClick();
    f().RadioButtonStandard.UserClick();
    script.log.clear();
    RunTrees(false);
    EXPECT_FALSE(f().ButtonChangeGrid.Visible());
    EXPECT_FALSE(f().PanelZoom.Visible());
    EXPECT_FALSE(f().PanelLegendePP.Visible());
    EXPECT_TRUE(f().ButtonSaveMap.Showing());
}

// A data file that cannot be read: the map and the curves on screen are those
// of the file before, so they go; the examples stay offered after any failed run.
TEST_F(StalePanelsTest, AFailedRunTakesTheOldResultsAwayAndKeepsTheExamples) {
    RunTrees(false);
    ASSERT_TRUE(f().PlotCorrelation.Showing());
    WriteFile("bad.dat", "1 3 1 2\n7 x\n1 7\n7 1\n");
    Choose("bad.dat");
    f().ButtonStart.UserClick();
    ASSERT_EQ(script.log.size(), 1u);
    EXPECT_NE(script.log[0].text.find("bad.dat"), std::string::npos) << script.log[0].text;
    for (const Control* c : {static_cast<const Control*>(&f().OriginalMap), static_cast<const Control*>(&f().ButtonSaveMap),
                             static_cast<const Control*>(&f().PlotCorrelation),
                             static_cast<const Control*>(&f().PlotCrossCorr), static_cast<const Control*>(&f().PanelMirrow)})
        EXPECT_FALSE(c->Showing()) << c->Name();
    EXPECT_TRUE(f().ButtonExample.Showing());

    // A run that ends in a conversion error offers the examples as well.
    script.log.clear();
    Choose("trees_clustered.dat");
    f().EditRingWidth.UserType("abc");
    f().ButtonStart.UserClick();
    ASSERT_EQ(script.log.size(), 1u);
    EXPECT_TRUE(f().ButtonExample.Showing());
    f().EditRingWidth.UserType("1");
    f().ButtonStart.UserClick();
    EXPECT_TRUE(f().OriginalMap.Showing()) << "the next good run shows its map";
}

// The fit panel opens in the place of the pattern map: the map hides while
// it is open and shows again when "ok" takes the fit; the fit's score map, its
// colour scale and its ridge chart go with the panel.
TEST_F(StalePanelsTest, TheScoreMapGoesWithTheFitPanel) {
    RunTrees(true);
    const Bitmap map = f().OriginalMap.Picture();
    f().RadioButtonSCluster.UserClick();
    ASSERT_TRUE(f().PanelCluster.Showing());
    EXPECT_FALSE(f().OriginalMap.Visible()) << "under the fit panel";
    EXPECT_FALSE(f().ButtonSaveMap.Visible());
    f().EditClusterRmax.UserType("15");
    f().ButtonokCluster.UserClick();
    f().Button25.UserClick();
    ASSERT_TRUE(script.log.empty()) << script.log.front().text;
    ASSERT_TRUE(f().MapIndex.Showing()) << "the score map";
    ASSERT_TRUE(f().Panel6.Showing()) << "the ridge chart";
    f().Button39.UserClick();  // "ok": take the fitted values
    EXPECT_FALSE(f().PanelCluster.Visible());
    EXPECT_FALSE(f().MapIndex.Visible());
    EXPECT_FALSE(f().ButtonSaveIndex.Visible());
    EXPECT_FALSE(f().PanelColor.Visible());
    EXPECT_FALSE(f().Panel6.Visible());
    EXPECT_TRUE(f().OriginalMap.Showing());
    EXPECT_TRUE(f().ButtonSaveMap.Showing());
    EXPECT_EQ(f().OriginalMap.Picture(), map) << "the pattern map as it was";
}

// The fit panel opens over the map of point coordinates: the fit reads the
// points again, which would show the zoom bars of the hidden map under the
// panel; they stay hidden with the map and come back with it when the panel
// closes.
struct ZoomBarsUnderTheFitPanelTest : StalePanelsTest, ::testing::WithParamInterface<bool> {};

TEST_P(ZoomBarsUnderTheFitPanelTest, StayWithTheirMap) {
    if (GetParam()) f().RadioButtonSmallScreen.UserClick();
    RunOakPoints();
    ASSERT_TRUE(f().PanelZoom.Showing());
    f().CheckBoxConfidence.UserClick();
    f().RadioButtonMCluster.UserClick();
    ASSERT_TRUE(f().PanelCluster.Showing());
    EXPECT_FALSE(f().PanelZoom.Visible()) << "under the fit panel";
    f().ButtonokCluster.UserClick();
    f().Button25.UserClick();
    ASSERT_TRUE(script.log.empty()) << script.log.front().text;
    EXPECT_FALSE(f().PanelZoom.Visible()) << "the fit read the points again";
    EXPECT_FALSE(f().OriginalMap.Visible());
    f().Button36.UserClick();  // "Close"
    EXPECT_FALSE(f().PanelCluster.Visible());
    EXPECT_TRUE(f().OriginalMap.Showing());
    EXPECT_TRUE(f().PanelZoom.Showing()) << "back with the map";
    EXPECT_TRUE(f().TrackBarZoom.Showing());
}

INSTANTIATE_TEST_SUITE_P(BothScreens, ZoomBarsUnderTheFitPanelTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Small" : "Large"; });

// A step of the user, named for the trace.
struct UserStep {
    const char* step;
    std::function<void(TForm1&)> act;
};

// A run on a coded matrix map ticks "Only one point per cell" on the tabs of
// its null models; when a later step leaves the matrix maps the program clears
// the boxes itself, without a message: the user chose nothing to refuse.
TEST_F(StalePanelsTest, LeavingTheMatrixMapsClearsTheOnePointBoxesWithoutAWord) {
    const UserStep cases[] = {
        {"running mean", [](TForm1& f) { f.RadioButtonRunningMean.UserClick(); }},
        {"correlation", [](TForm1& f) { f.RadioButtonAutocorrelation.UserClick(); }},
        {"homogeneity test", [](TForm1& f) { f.RadioButtonHom.UserClick(); }},
        {"distance map", [](TForm1& f) { f.RadioButtonDist.UserClick(); }},
        {"list data", [](TForm1& f) { f.RadioButtonList.UserClick(); }},
        {"point coordinates", [](TForm1& f) {
             f.RadioButtonList.UserClick();
             f.RadioButtonPunkte.UserClick();
         }},
    };
    for (const UserStep& c : cases) {
        SCOPED_TRACE(c.step);
        script = HeadlessScript{};
        app = std::make_unique<App>(MakeHeadlessHooks(script));
        RunTrees(true);
        ASSERT_TRUE(f().CheckBoxHOnePoint.Checked());
        c.act(f());
        EXPECT_TRUE(script.log.empty()) << script.log.front().text;
        EXPECT_FALSE(f().CheckBoxHOnePoint.Checked() && st().DataMode != "standard");
    }
}

// The density distribution belongs to the homogeneity test that drew it: a
// change of screen keeps it, every other mode takes it away.
TEST_F(StalePanelsTest, TheDensityDistributionGoesWithTheHomogeneityTest) {
    const UserStep cases[] = {
        {"point patterns", [](TForm1& f) { f.RadioButtonPointPattern.UserClick(); }},
        {"running mean", [](TForm1& f) { f.RadioButtonRunningMean.UserClick(); }},
        {"correlation", [](TForm1& f) { f.RadioButtonAutocorrelation.UserClick(); }},
        {"distance map", [](TForm1& f) { f.RadioButtonDist.UserClick(); }},
    };
    for (const UserStep& c : cases) {
        SCOPED_TRACE(c.step);
        script = HeadlessScript{};
        app = std::make_unique<App>(MakeHeadlessHooks(script));
        const TFormDensityDistribution& window = *app->FormDensityDistribution;
        RunTrees(false);
        f().RadioButtonHom.UserClick();
        f().ButtonStart.UserClick();
        ASSERT_TRUE(window.Visible());
        f().RadioButtonSmallScreen.UserClick();
        EXPECT_TRUE(window.Visible()) << "the test's result on the other screen";
        c.act(f());
        EXPECT_FALSE(window.Visible());
    }
}

}  // namespace
