// The screen layouts of the main window and the geometry check.
#include <climits>
#include <functional>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/app.h"
#include "ui/layout_check.h"
#include "ui/layouts.h"
#include "support/app_test.h"

namespace {

// Turns the findings into one string, so that a failed comparison with "" prints every finding; no
// findings give "".
std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}

Bounds B(int l, int t, int w, int h) { return Bounds{l, t, w, h}; }

// Every test gets a fresh application in its design state. The members depend on their order: app
// takes hooks made from script, and f refers to the main window that app owns.
class LayoutTest : public ::testing::Test {
protected:
    HeadlessScript script;
    App app{MakeHeadlessHooks(script)};
    TForm1& f = *app.Form1;
};

// Checked before any layout routine is called, since a layout that sets only a position would
// leave a missing size at zero.
TEST_F(LayoutTest, EveryControlHasADesignSize) {
    for (const Control* c : f.AllControls()) {
        EXPECT_GT(c->Width(), 0) << c->Name();
        EXPECT_GT(c->Height(), 0) << c->Name();
    }
}

TEST_F(LayoutTest, DesignStateIsClean) {
    EXPECT_EQ(Joined(CheckLayout(f)), "");
}

TEST_F(LayoutTest, SmallLayoutIsClean) {
    SetSmallScreenLayout(f);
    EXPECT_EQ(Joined(CheckLayout(f)), "");
}

TEST_F(LayoutTest, LargeLayoutIsClean) {
    SetLargeScreenLayout(f);
    EXPECT_EQ(Joined(CheckLayout(f)), "");
}

// Switching must leave nothing of the small layout behind that does not fit the large one; the
// large layout alone would not show this.
TEST_F(LayoutTest, SmallThenLargeIsClean) {
    SetSmallScreenLayout(f);
    SetLargeScreenLayout(f);
    EXPECT_EQ(Joined(CheckLayout(f)), "");
}

TEST_F(LayoutTest, SmallLayoutWindowAndSettings) {
    SetSmallScreenLayout(f);
    EXPECT_EQ(f.GetBounds(), B(0, 0, 800, 572));
    EXPECT_EQ(app.st.ScreenSize, "small");
    EXPECT_EQ(app.st.MapSizePx, 290);
    EXPECT_EQ(f.Caption(), "Tessavo - spatial point pattern analysis");
    EXPECT_FALSE(f.Label62.Visible());
    EXPECT_FALSE(f.CheckBoxQuillon.Visible());
    EXPECT_FALSE(f.PanelMirrow.Visible());
}

TEST_F(LayoutTest, SmallLayoutTable) {
    SetSmallScreenLayout(f);
    EXPECT_EQ(f.PanelSettings1.Top(), 0);
    EXPECT_EQ(f.FileListBox1.Height(), 37);
    EXPECT_EQ(f.Label1.Top(), 66);
    EXPECT_EQ(f.ButtonHelpDataModus.Top(), 82);
    EXPECT_EQ(f.RadioButtonList.Top(), 82);
    EXPECT_EQ(f.RadioButtonMatrix.Top(), 98);
    EXPECT_EQ(f.PanelHabitat.Top(), 252);
    EXPECT_EQ(f.PanelMethod.Top(), 296);
    EXPECT_EQ(f.PanelModus.Top(), 436);
    EXPECT_EQ(f.PanelMaps.GetBounds(), B(190, 0, 590, 299));
    EXPECT_EQ(f.OriginalMap.Left(), 2);
    EXPECT_EQ(f.OriginalMap.Top(), 2);
    EXPECT_EQ(f.MapIndex.Top(), 2);
    EXPECT_EQ(f.MapIndex.Width(), f.OriginalMap.Width());
    EXPECT_EQ(f.MapIndex.Height(), f.OriginalMap.Height());
    EXPECT_EQ(f.PanelZoom.Top(), 273);
    EXPECT_EQ(f.PanelZoom.Left(), f.OriginalMap.Left());
    EXPECT_EQ(f.PanelZoom.Width(), 235);
    EXPECT_EQ(f.TrackBarZoom.Width(), 75);
    EXPECT_EQ(f.TrackBarPosx.Left(), 116);
    EXPECT_EQ(f.TrackBarPosx.Width(), 50);
    EXPECT_EQ(f.TrackBarPosy.Left(), 183);
    EXPECT_EQ(f.TrackBarPosy.Width(), 50);
    EXPECT_EQ(f.Label135.Left(), f.TrackBarPosx.Left() - 8);
    EXPECT_EQ(f.Label136.Left(), f.TrackBarPosy.Left() - 8);
    EXPECT_EQ(f.PlotCorrelation.Width(), 280);
    EXPECT_EQ(f.PlotCorrelation.Height(), 133);
    // "Save results" in the chart's bottom right corner (it lies on the chart).
    EXPECT_EQ(f.ButtonSaveResultsPP.Left(), 200);
    EXPECT_EQ(f.ButtonSaveResultsPP.Top(), 111);
    EXPECT_EQ(f.ButtonStart.Left(), 375);
    EXPECT_EQ(f.ButtonStart.Top(), 495);
    EXPECT_EQ(f.ButtonStart.Width(), 90);
    EXPECT_EQ(f.ButtonClose.Left(), 463);
    EXPECT_EQ(f.ButtonClose.Width(), 50);
    EXPECT_EQ(f.ButtonClose.Top(), f.ButtonStart.Top());
    EXPECT_EQ(f.ButtonStop.Left(), 512);
    EXPECT_EQ(f.ButtonStop.Width(), 48);
    EXPECT_EQ(f.ButtonStop.Top(), f.ButtonStart.Top());
    EXPECT_EQ(f.PanelNullModel.Top(), 296);
    EXPECT_EQ(f.PanelNullModel.Left(), 560);
    EXPECT_EQ(f.Progress.Top(), 296);
    EXPECT_EQ(f.Progress.Width(), 337);
    EXPECT_EQ(f.Memo4.Top(), 296);
    EXPECT_EQ(f.PanelColor.Top(), 315);
    EXPECT_EQ(f.PanelColor.Left(), 191);
    EXPECT_EQ(f.PanelColor.Width(), 185);
    // The cell-size panel below the maps, right of the settings column, left of
    // "Calculate Index" and above its row.
    EXPECT_EQ(f.PanelCellSize.Top(), f.PanelMaps.Top() + f.PanelMaps.Height() + 1);
    EXPECT_EQ(f.PanelCellSize.Left(), f.PanelMaps.Left() + 1);
    EXPECT_LE(f.PanelCellSize.Left() + f.PanelCellSize.Width(), f.ButtonStart.Left());
    EXPECT_LE(f.PanelCellSize.Top() + f.PanelCellSize.Height(), f.ButtonStart.Top());
    EXPECT_EQ(f.PanelMirrow.Top(), 315);
    EXPECT_EQ(f.PanelMirrow.Left(), 375);
    EXPECT_EQ(f.PanelMirrow.Width(), 185);
    // The Poisson quantities below the colour scale (not on the point-map
    // legend, whose place they shared), the patch sizes and the count range
    // of the homogeneity test below the maps.
    EXPECT_EQ(f.PanelPoisson.Left(), f.PanelColor.Left());
    EXPECT_EQ(f.PanelPoisson.Top(), f.PanelColor.Top() + f.PanelColor.Height() + 2);
    EXPECT_EQ(f.PanelPoisson.Width(), 185);
    EXPECT_EQ(f.PanelLegendePP.Left(), 375);
    EXPECT_EQ(f.PanelLegendePP.Top(), 376);
    EXPECT_EQ(f.PanelLegendePP.Width(), 185);
    EXPECT_EQ(f.PanelRadmax.Top(), 220);
    EXPECT_EQ(f.PanelSaveMap.Top(), 267);
    EXPECT_GE(f.PanelDefinePatch.Top(), f.PanelMaps.Top() + f.PanelMaps.Height());
    EXPECT_GE(f.PanelHomGiveRange.Top(), f.PanelMaps.Top() + f.PanelMaps.Height());
    // The fit panel reaches below the maps: the groups of a model's other scale
    // hold their captions at its foot, below the right column.
    EXPECT_EQ(f.PanelCluster.GetBounds(), B(f.PanelMaps.Left() + 2, 2, 333, 383));
    EXPECT_EQ(f.ChartCluster_g.GetBounds(), B(4, 17, 160, 100));
    EXPECT_EQ(f.ChartCluster_L.Top(), 117);
    EXPECT_EQ(f.GroupBoxParameterRanges.Left(), 171);
    EXPECT_EQ(f.GroupBoxParameterRanges.Top(), 17);
    EXPECT_EQ(f.GroupBoxBiCluster.GetBounds(), B(8, 316, 317, 65));
}

TEST_F(LayoutTest, LargeLayoutWindowAndSettings) {
    SetLargeScreenLayout(f);
    EXPECT_EQ(f.GetBounds(), B(0, 0, 1027, 740));
    EXPECT_EQ(app.st.ScreenSize, "large");
    EXPECT_EQ(f.Caption(), "Tessavo - spatial point pattern analysis");
    EXPECT_FALSE(f.PanelMirrow.Visible());
    // The large layout does not show them; they are shown in the design.
    EXPECT_TRUE(f.Label62.Visible());
    EXPECT_TRUE(f.CheckBoxQuillon.Visible());
}

TEST_F(LayoutTest, LargeLayoutTable) {
    SetSmallScreenLayout(f);  // so that every value below is written by the large layout
    SetLargeScreenLayout(f);
    EXPECT_EQ(f.PanelSettings1.Top(), 40);
    EXPECT_EQ(f.FileListBox1.Height(), 67);
    EXPECT_EQ(f.Label1.Top(), 96);
    EXPECT_EQ(f.ButtonHelpDataModus.Top(), 112);
    EXPECT_EQ(f.RadioButtonList.Top(), 112);
    EXPECT_EQ(f.RadioButtonMatrix.Top(), 128);
    EXPECT_EQ(f.PanelHabitat.Top(), 282);
    EXPECT_EQ(f.PanelMethod.Top(), 326);
    EXPECT_EQ(f.PanelModus.Top(), 466);
    EXPECT_EQ(f.PanelMaps.GetBounds(), B(190, 40, 815, 412));
    EXPECT_EQ(f.OriginalMap.Left(), 5);
    EXPECT_EQ(f.OriginalMap.Top(), 5);
    EXPECT_EQ(f.MapIndex.Top(), 5);
    EXPECT_EQ(f.MapIndex.Width(), f.OriginalMap.Width());
    EXPECT_GE(f.MapIndex.Left(), f.OriginalMap.Left() + f.OriginalMap.Width());  // beside it
    EXPECT_EQ(f.PanelZoom.Top(), 386);
    EXPECT_EQ(f.PanelZoom.Left(), f.OriginalMap.Left());
    EXPECT_EQ(f.PanelZoom.Width(), 310);
    EXPECT_EQ(f.TrackBarZoom.Width(), 100);
    EXPECT_EQ(f.TrackBarPosx.Left(), 141);
    EXPECT_EQ(f.TrackBarPosx.Width(), 75);
    EXPECT_EQ(f.TrackBarPosy.Left(), 233);
    EXPECT_EQ(f.TrackBarPosy.Width(), 75);
    EXPECT_EQ(f.Label135.Left(), f.TrackBarPosx.Left() - 8);
    EXPECT_EQ(f.Label136.Left(), f.TrackBarPosy.Left() - 8);
    EXPECT_EQ(f.PlotCorrelation.Width(), 400);
    EXPECT_EQ(f.PlotCorrelation.Height(), 193);
    EXPECT_EQ(f.PlotCorrelation.Top(), 5);
    EXPECT_EQ(f.ButtonSaveResultsPP.Left(), 320);
    EXPECT_EQ(f.ButtonSaveResultsPP.Top(), 171);
    EXPECT_EQ(f.ButtonStart.GetBounds(), B(391, 540, 89, 25));
    EXPECT_EQ(f.ButtonClose.Left(), 479);
    EXPECT_EQ(f.ButtonClose.Top(), 540);
    EXPECT_EQ(f.ButtonClose.Width(), 56);
    EXPECT_EQ(f.ButtonStop.Left(), 534);
    EXPECT_EQ(f.ButtonStop.Top(), 540);
    EXPECT_EQ(f.ButtonStop.Width(), 56);
    EXPECT_EQ(f.PanelNullModel.Top(), 456);
    EXPECT_EQ(f.PanelNullModel.Left(), 600);
    EXPECT_EQ(f.PanelNullModel.Width(), 211);
    EXPECT_EQ(f.Progress.Top(), 456);
    EXPECT_EQ(f.Progress.Width(), 365);
    EXPECT_EQ(f.Memo4.Top(), 456);
    EXPECT_EQ(f.PanelColor.Top(), 475);
    EXPECT_EQ(f.PanelColor.Left(), 191);
    EXPECT_EQ(f.PanelColor.Width(), 200);
    EXPECT_EQ(f.PanelCellSize.Top(), 475);
    EXPECT_EQ(f.PanelCellSize.Width(), 200);
    EXPECT_EQ(f.PanelMirrow.Top(), 475);
    EXPECT_EQ(f.PanelMirrow.Left(), 391);
    EXPECT_EQ(f.PanelMirrow.Width(), 200);
    EXPECT_EQ(f.PanelPoisson.Left(), 390);
    EXPECT_EQ(f.PanelPoisson.Top(), 582);
    EXPECT_EQ(f.PanelPoisson.Width(), 200);
    EXPECT_EQ(f.PanelLegendePP.Left(), 810);
    EXPECT_EQ(f.PanelLegendePP.Top(), 456);
    EXPECT_EQ(f.PanelLegendePP.Width(), 189);
    EXPECT_EQ(f.PanelRadmax.Top(), 360);
    EXPECT_EQ(f.PanelSaveMap.Top(), 272);
    EXPECT_GE(f.PanelDefinePatch.Top(), f.PanelMaps.Top() + f.PanelMaps.Height());  // below the maps
    EXPECT_GE(f.PanelHomGiveRange.Top(), f.PanelMaps.Top() + f.PanelMaps.Height());
    EXPECT_EQ(f.PanelQuillon.Top(), 56);
    EXPECT_EQ(f.PanelQuillon.Left(), 200);
    EXPECT_EQ(f.PanelCluster.GetBounds(), B(195, 45, 400, 400));
    EXPECT_EQ(f.ChartCluster_g.GetBounds(), B(4, 20, 221, 145));
    EXPECT_EQ(f.ChartCluster_L.GetBounds(), B(4, 165, 221, 145));
    EXPECT_EQ(f.GroupBoxParameterRanges.Left(), 235);
    EXPECT_EQ(f.GroupBoxParameterRanges.Top(), 20);
    EXPECT_EQ(f.GroupBoxBiCluster.Top(), 328);
    EXPECT_EQ(f.GroupBoxBiCluster.Width(), 254);  // the name of the fit report beside it
    EXPECT_EQ(f.GroupBoxBiCluster.Height(), 65);
}

// The large screen shows again what the small one hid, and its maps and
// charts take its size at once.
TEST_F(LayoutTest, SmallToLargeShowsHeadlineAndSeriesBoxAgain) {
    SetSmallScreenLayout(f);
    EXPECT_FALSE(f.Label62.Visible());
    EXPECT_FALSE(f.CheckBoxQuillon.Visible());
    SetLargeScreenLayout(f);
    EXPECT_TRUE(f.Label62.Visible());
    EXPECT_TRUE(f.CheckBoxQuillon.Visible());
    EXPECT_EQ(f.GetBounds(), B(0, 0, 1027, 740));
    EXPECT_EQ(app.st.ScreenSize, "large");
    EXPECT_EQ(app.st.MapSizePx, 400);
}

// A settings read on the same screen leaves the window where the user put it;
// a change of screen puts it at the top left corner.
TEST_F(LayoutTest, WindowIsPlacedOnlyForANewScreen) {
    // Moves the window but keeps its size, so the checks below can fail only through a new
    // placement.
    f.SetBounds(120, 80, f.Width(), f.Height());
    // Two option clicks make the form read its settings twice without a change of screen.
    f.RadioButtonCircle.UserClick();
    f.RadioButtonRing.UserClick();
    EXPECT_EQ(f.Left(), 120);
    EXPECT_EQ(f.Top(), 80);
    f.RadioButtonSmallScreen.UserClick();
    EXPECT_EQ(f.GetBounds(), B(0, 0, 800, 572));
}

TEST_F(LayoutTest, LayoutsKeepTheMapsAndChartsThatOtherPartsRelyOn) {
    SetSmallScreenLayout(f);
    EXPECT_EQ(f.PanelMaps.Width(), 590);
    EXPECT_EQ(f.PanelMaps.Height(), 299);
    SetLargeScreenLayout(f);
    EXPECT_EQ(f.PanelMaps.Width(), 815);
    EXPECT_EQ(f.PanelMaps.Height(), 412);
    EXPECT_EQ(f.PlotCorrelation.Width(), 400);
    EXPECT_EQ(f.PlotCorrelation.Height(), 193);
}

TEST_F(LayoutTest, HomogeneityTestShowsItsPanelInPlaceOfTheMethod) {
    // Set once before the loop: the layout routines read the chosen mode from the radio buttons,
    // so both screens are laid out for the homogeneity test.
    f.RadioButtonHom.SetChecked(true);
    for (bool small : {true, false}) {
        small ? SetSmallScreenLayout(f) : SetLargeScreenLayout(f);
        EXPECT_FALSE(f.PanelMethod.Visible());
        EXPECT_TRUE(f.PanelHom.Visible());
        EXPECT_TRUE(f.CheckBoxIntFile.Visible());
        EXPECT_EQ(f.PanelHom.Top(), f.PanelMethod.Top());
        // With the tops of the two tables the panel has 436 - 296 = 140 pixels on the small screen
        // and 466 - 326 = 140 on the large one; a taller panel would run into PanelModus.
        EXPECT_LE(f.PanelHom.Top() + f.PanelHom.Height(), f.PanelModus.Top());
    }
}

TEST_F(LayoutTest, OtherModesHideTheHomogeneityPanel) {
    // Shown by hand first, so the test proves that the layout hides the panel and not merely that
    // it was hidden from the start.
    f.PanelHom.Show();
    SetLargeScreenLayout(f);
    EXPECT_FALSE(f.PanelHom.Visible());
}

// The running mean keeps the headline "Which method will you use?": the
// range panel sits 17 pixels lower than 362 / 392 to make room for it.
TEST_F(LayoutTest, RunningMeanRangeUnderTheMethodPanelAndItsHeadline) {
    f.RadioButtonRunningMean.SetChecked(true);
    for (const bool small : {true, false}) {
        SCOPED_TRACE(small ? "small" : "large");
        // The screen buttons must agree with the layout called below. Their handlers are taken off
        // while they are set and put back afterwards, so no click reaction lays out the window in
        // between.
        for (RadioButton* b : {&f.RadioButtonLargeScreen, &f.RadioButtonSmallScreen}) {
            auto handler = b->OnClick;  // only the layout routine is under test
            b->OnClick = nullptr;
            // The comparison checks exactly one button: with small true, the small button gets
            // true == true and the large one false == true; with small false the results are
            // reversed.
            b->SetChecked((b == &f.RadioButtonSmallScreen) == small);
            b->OnClick = handler;
        }
        small ? SetSmallScreenLayout(f) : SetLargeScreenLayout(f);
        EXPECT_EQ(f.PanelRMeanRange.Top(), small ? 379 : 409);
        EXPECT_EQ(f.PanelRMeanRange.Left(), 1);
        // The method panel shrinks to end where the range panel begins: 379 - 296 = 83 pixels high
        // on the small screen, 409 - 326 = 83 on the large one.
        EXPECT_EQ(f.PanelMethod.Top() + f.PanelMethod.Height(), f.PanelRMeanRange.Top());
        EXPECT_TRUE(f.Label2.Visible());
        // The headline and the running-mean rows fit above the range panel, one below the other.
        int below = 0;
        // The list is in order from top to bottom, and below carries the bottom edge of the
        // control before. A control may touch the one above but not reach into it. The casts give
        // the list one element type, which the loop needs.
        for (const Control* c : {static_cast<const Control*>(&f.Label2), static_cast<const Control*>(&f.RadioButtonRing),
                                 static_cast<const Control*>(&f.RadioButtonCircle),
                                 static_cast<const Control*>(&f.EditScale),
                                 static_cast<const Control*>(&f.EditRingWidth)}) {
            EXPECT_GE(c->Top(), below) << c->Name();
            below = c->Top() + c->Height();
            EXPECT_LE(below, f.PanelMethod.Height()) << c->Name();
        }
        EXPECT_LE(f.PanelRMeanRange.Top() + f.PanelRMeanRange.Height(), f.PanelSettings1.Height());
    }
}

TEST_F(LayoutTest, LeavingTheRunningMeanRestoresTheMethodPanel) {
    f.RadioButtonRunningMean.SetChecked(true);
    SetLargeScreenLayout(f);
    // The second layout call has to undo the first: the running mean left the method panel only 83
    // pixels high, and the point pattern needs its 138 back.
    f.RadioButtonPointPattern.SetChecked(true);
    SetLargeScreenLayout(f);
    EXPECT_EQ(f.PanelMethod.Height(), 138);
    EXPECT_TRUE(f.Label2.Visible());
    EXPECT_EQ(Joined(CheckLayout(f)), "");
}

TEST_F(LayoutTest, SmallLayoutLeavesRoomForTheCorrelationNullModelPanel) {
    // In mode "corr" the settings reader moves PanelNullModel to left 613.
    f.RadioButtonAutocorrelation.SetChecked(true);
    SetSmallScreenLayout(f);
    // With a window 800 wide the panel may be at most 187 wide, although the layout itself puts it
    // further left, at 560.
    EXPECT_LE(613 + f.PanelNullModel.Width(), f.Width());
}

// CheckLayout on a window of its own.
class CheckLayoutTest : public ::testing::Test {
protected:
    HeadlessScript script;
    // Kept as a member declared before form, because the form is built with it and is destroyed
    // before it.
    Hooks hooks = MakeHeadlessHooks(script);
    Form form{"Test", "", hooks};
    Panel panel{form, &form, "Panel", "", 0};
    Button a{form, &panel, "A", "a", 0};
    Button b{form, &panel, "B", "b", 0};
    // Leaves gaps everywhere: the panel spans 10 to 210 of the form's 300 pixels, a spans 0 to 50
    // inside the panel and b 60 to 110. The tests below move one control at a time and work out
    // from these numbers what must be reported.
    void SetUp() override {
        form.SetBounds(0, 0, 300, 200);
        panel.SetBounds(10, 10, 200, 100);
        a.SetBounds(0, 0, 50, 20);
        b.SetBounds(60, 0, 50, 20);
    }
};

// The untouched window gives no findings, so the counts in the following tests come from their own
// changes alone.
TEST_F(CheckLayoutTest, CleanWindow) { EXPECT_TRUE(CheckLayout(form).empty()); }

TEST_F(CheckLayoutTest, ControlOutsideItsParent) {
    // The right edge becomes 160 + 50 = 210, beyond the panel's width of 200.
    b.SetLeft(160);
    ASSERT_EQ(CheckLayout(form).size(), 1u);
    EXPECT_NE(CheckLayout(form)[0].find("B"), std::string::npos);
    // The panel now ends at 450, beyond the form's 300. Since b is placed relative to the panel,
    // it still sticks out as before, which makes two findings.
    panel.SetBounds(250, 10, 200, 100);  // outside the form
    EXPECT_EQ(CheckLayout(form).size(), 2u);
}

TEST_F(CheckLayoutTest, HiddenControlsAreNotChecked) {
    b.SetLeft(160);
    b.Hide();
    EXPECT_TRUE(CheckLayout(form).empty());
    b.Show();
    // b is visible itself and still sticks out, but its parent is hidden, so it must not be
    // reported either.
    panel.Hide();
    EXPECT_TRUE(CheckLayout(form).empty());
}

TEST_F(CheckLayoutTest, ZeroSize) {
    b.SetWidth(0);
    ASSERT_EQ(CheckLayout(form).size(), 1u);
    EXPECT_NE(CheckLayout(form)[0].find("zero size"), std::string::npos);
}

TEST_F(CheckLayoutTest, OverlapOfSiblings) {
    b.SetLeft(40);
    ASSERT_EQ(CheckLayout(form).size(), 1u);
    EXPECT_EQ(CheckLayout(form)[0], "A (0,0 50x20) covered by B (40,0 50x20)") << "in their parent's coordinates";
    b.SetLeft(48);  // borders touching by 2 pixels
    EXPECT_TRUE(CheckLayout(form).empty());
}

// A panel that opens later lies on what it overlaps: the controls of a
// container, not its free room.
TEST_F(CheckLayoutTest, ALaterPanelMayLieOnlyOnTheFreeRoomOfAContainer) {
    Panel over{form, &form, "PanelCluster", "", 0};  // later in the order: drawn on top
    over.SetBounds(150, 50, 100, 100);                // on the panel's free room
    EXPECT_TRUE(CheckLayout(form).empty());
    over.SetBounds(100, 15, 100, 100);  // now on B
    ASSERT_EQ(CheckLayout(form).size(), 1u);
    EXPECT_EQ(CheckLayout(form)[0], "B (70,10 50x20) covered by PanelCluster (100,15 100x100)");
    Button later{form, &form, "Later", "x", 0};
    later.SetBounds(230, 20, 20, 20);
    over.SetBounds(220, 10, 60, 60);  // an opened panel covered by a control after it
    EXPECT_EQ(CheckLayout(form).size(), 1u);
}

}  // namespace

// Every analysis mode and data mode a user can click to, on both screens,
// leaves every showing control inside its parent and uncovered.
TEST_F(LayoutTest, EveryModeAUserReachesIsLaidOutCleanly) {
    struct Step {
        const char* what;
        std::function<void()> act;
    };
    const std::vector<Step> steps = {
        {"point pattern", [&] { f.RadioButtonPointPattern.UserClick(); }},
        {"confidence limits", [&] { f.CheckBoxConfidence.UserClick(); }},
        {"circle", [&] { f.RadioButtonCircle.UserClick(); }},
        {"list in grid", [&] { f.RadioButtonList.UserClick(); f.RadioButtonMultiple.UserClick(); }},
        {"irregular area", [&] { f.RadioButtonhab.UserClick(); }},
        {"rectangle", [&] { f.RadioButtonall.UserClick(); }},
        {"homogeneity test", [&] { f.RadioButtonHom.UserClick(); }},
        {"running mean", [&] { f.RadioButtonRunningMean.UserClick(); }},
        {"several variables", [&] { f.RadioButtonSpecial.UserClick(); }},
        {"one map", [&] { f.RadioButtonNormal.UserClick(); }},
        {"autocorrelation", [&] { f.RadioButtonAutocorrelation.UserClick(); }},
        {"back to point pattern", [&] { f.RadioButtonPointPattern.UserClick(); }},
    };
    for (RadioButton* screen : {&f.RadioButtonLargeScreen, &f.RadioButtonSmallScreen, &f.RadioButtonLargeScreen}) {
        screen->UserClick();
        for (const Step& s : steps) {
            s.act();
            EXPECT_EQ(Joined(CheckLayout(f)), "") << s.what << " on " << screen->Caption();
        }
    }
}

// A change of screen with results on screen lays out maps and charts as a run
// on that screen would: maps of the new side with their whole picture, charts
// beside them, inside the maps panel.
struct ScreenChangeWithResultsTest : AppTest {};

TEST_F(ScreenChangeWithResultsTest, MapsAndChartsTakeTheNewScreen) {
    ChooseExample("trees_clustered.dat");
    f().CheckBoxConfidence.UserClick();
    f().ButtonStart.UserClick();
    ASSERT_TRUE(script.log.empty()) << script.log[0].text;
    const Bitmap large = f().OriginalMap.Picture();
    for (bool small : {true, false}) {
        (small ? f().RadioButtonSmallScreen : f().RadioButtonLargeScreen).UserClick();
        const int mapSize = small ? 290 : 400, side = mapSize - 20;  // the row below holds the map buttons
        EXPECT_EQ(st().MapSizePx, mapSize);
        const Image& map = f().OriginalMap;
        EXPECT_EQ(map.Width(), side);
        EXPECT_EQ(map.Height(), side);
        EXPECT_GE(map.Picture().Width(), std::min(map.Width(), 62));  // a cell map: one pixel a cell, stretched
        for (const Chart* chart : {&f().PlotCorrelation, &f().PlotCrossCorr}) {
            EXPECT_TRUE(chart->Visible());
            EXPECT_GE(chart->Left(), map.Left() + map.Width()) << chart->Name() << " beside the map";
            EXPECT_LE(chart->Left() + chart->Width(), f().PanelMaps.Width()) << chart->Name();
            EXPECT_LE(chart->Top() + chart->Height(), f().PanelMaps.Height()) << chart->Name();
        }
        EXPECT_EQ(f().PlotCorrelation.Width(), mapSize + 20) << "2 x map size - map width";
    }
    EXPECT_EQ(f().OriginalMap.Picture(), large) << "a stretched map keeps its picture";
}

// After a run with confidence limits the orientation panel with "Apply" stays
// through option clicks and a change of screen.
TEST_F(ScreenChangeWithResultsTest, OrientationPanelStaysAfterARunWithConfidenceLimits) {
    ChooseExample("trees_clustered.dat");
    f().CheckBoxConfidence.UserClick();
    f().ButtonStart.UserClick();
    // Without the panel showing here, the later checks would say nothing about whether it stays.
    ASSERT_TRUE(f().PanelMirrow.Visible());
    f().RadioButtonCircle.UserClick();
    f().RadioButtonRing.UserClick();
    EXPECT_TRUE(f().PanelMirrow.Visible());
    f().RadioButtonSmallScreen.UserClick();
    EXPECT_TRUE(f().PanelMirrow.Visible());
    EXPECT_TRUE(f().Button2.Showing()) << "Apply";
}

// The null-model group of the cluster panel is taller than the layouts give it
// (its six model buttons need the room) and lies over the fit charts and the
// fit settings: none of these shows while it does, on either screen, before or
// after a fit.
struct ClusterPanelLayoutTest : AppTest {};

TEST_F(ClusterPanelLayoutTest, NullModelGroupOpensAlone) {
    ChooseExample("trees_clustered.dat");
    f().CheckBoxConfidence.UserClick();
    for (bool small : {false, true}) {
        (small ? f().RadioButtonSmallScreen : f().RadioButtonLargeScreen).UserClick();
        // Round 0 opens the group before a fit, round 1 after the fit that ends round 0, when
        // charts and settings are on screen and have to give way.
        for (int round = 0; round < 2; ++round) {
            // Choosing another null model first makes the next click a real change in round 1 too.
            f().RadioButtonS12Random.UserClick();
            f().RadioButtonSCluster.UserClick();
            ASSERT_TRUE(f().GroupBoxNullmodels.Showing()) << small;
            const Bounds g = f().GroupBoxNullmodels.GetBounds();
            // The children share one parent with the group, so their bounds can be compared
            // without conversion.
            for (const Control* c : f().PanelCluster.Children()) {
                if (c == &f().GroupBoxNullmodels || !c->Visible()) continue;
                const Bounds& b = c->GetBounds();
                // Strict comparisons let edges touch: a control that starts exactly where the
                // group ends does not overlap. Unlike CheckLayout, this test tolerates no shared
                // border pixels.
                const bool overlap = b.left < g.left + g.width && g.left < b.left + b.width &&
                                     b.top < g.top + g.height && g.top < b.top + b.height;
                EXPECT_FALSE(overlap) << c->Name() << (small ? " small" : " large") << " round " << round;
            }
            f().ButtonokCluster.UserClick();  // observed curves: the fit charts and settings show
            script.log.clear();
        }
    }
}

// Every place the layout table gives stands after each layout, but those the
// layouts set after the table from other controls' places.
TEST_F(LayoutTest, EveryPlaceOfTheTableStandsAfterItsLayout) {
    constexpr int _ = INT_MIN;
    for (const bool small : {true, false}) {
        SCOPED_TRACE(small ? "800 x 600" : "1024 x 768");
        if (small) {
            SetLargeScreenLayout(f);
            SetSmallScreenLayout(f);
        } else {
            SetSmallScreenLayout(f);
            SetLargeScreenLayout(f);
        }
        std::vector<std::string> moved;
        int checked = 0;
        const auto check = [&](const char* name, const Control& c, int sl, int st, int sw, int sh, int ll, int lt,
                               int lw, int lh) {
            const Bounds b = c.GetBounds();
            const int want[4] = {small ? sl : ll, small ? st : lt, small ? sw : lw, small ? sh : lh};
            const int have[4] = {b.left, b.top, b.width, b.height};
            const char* what[4] = {"left", "top", "width", "height"};
            for (int i = 0; i < 4; ++i) {
                if (want[i] == _) continue;
                ++checked;
                if (have[i] != want[i]) moved.push_back(std::string(name) + "." + what[i]);
            }
        };
#define FORM(sl, st, sw, sh, ll, lt, lw, lh) check("form", f, sl, st, sw, sh, ll, lt, lw, lh);
#define LAYOUT(name, sl, st, sw, sh, ll, lt, lw, lh) check(#name, f.name, sl, st, sw, sh, ll, lt, lw, lh);
#include "model/form1_layouts.def"
#undef LAYOUT
#undef FORM
        // Set after the table from the free room and the places of others.
        const std::string after =
            small ? "PanelCellSize.top\nPanelCellSize.width\nPanelPoisson.left\nPanelPoisson.top\n"
                    "GroupBoxNullmodels.top\nGroupBoxNullmodels.width\nGroupBoxNullmodels.height\n"
                    "PanelRandomLabeling.top\nPanelClusterSize.left\nPanelClusterSize.width\n"
                    "ChartClusterSize.left\nChartClusterSize.width\nChart2.left\nChart2.width\n"
                  : "GroupBoxNullmodels.top\nGroupBoxNullmodels.height\n";
        EXPECT_GT(checked, 100);
        EXPECT_EQ(Joined(moved), after);
    }
}
