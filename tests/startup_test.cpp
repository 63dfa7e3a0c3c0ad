#include <algorithm>

#include "window_fixture.h"

using StartupTest = WindowTest;

TEST_F(StartupTest, SettingsAfterStart) {
    EXPECT_EQ(st.AnalysisMode, "pp");
    EXPECT_EQ(st.DataMode, "standard");
    EXPECT_EQ(st.DataFormat, "matrix");
    EXPECT_EQ(st.AreaMode, "all");
    EXPECT_EQ(st.MethodName, "V-B");
    EXPECT_EQ(st.RingWidth, 1);
    EXPECT_EQ(st.MapSizePx, 400);
    EXPECT_EQ(st.MapOrientation, 1);
    EXPECT_EQ(st.PatternCode11, 7);
    EXPECT_EQ(st.PatternCode24, 1);
    EXPECT_EQ(st.MaskCode1, -1);
    EXPECT_FALSE(form.PanelNullModel.Visible());  // confidence limits are off
    EXPECT_EQ(form.PanelCodeNumber.Height(), 60);
    EXPECT_TRUE(script.log.empty()) << "a message box at start-up: " << script.log.front().text;
}

// Start-up ends in the large layout; the small one is a click away.
TEST_F(StartupTest, LayoutSizesAfterStartOnBothScreens) {
    EXPECT_EQ(st.ScreenSize, "large");
    EXPECT_EQ(form.GetBounds(), (Bounds{0, 0, 1027, 740}));
    EXPECT_EQ(form.PanelMaps.GetBounds(), (Bounds{190, 40, 815, 412}));
    form.RadioButtonSmallScreen.UserClick();
    EXPECT_EQ(st.ScreenSize, "small");
    EXPECT_EQ(st.MapSizePx, 290);
    EXPECT_EQ(form.GetBounds(), (Bounds{0, 0, 800, 572}));
    EXPECT_EQ(form.PanelMaps.GetBounds(), (Bounds{190, 0, 590, 299}));
    EXPECT_FALSE(form.Label62.Showing());
    form.RadioButtonLargeScreen.UserClick();
    EXPECT_EQ(form.GetBounds(), (Bounds{0, 0, 1027, 740}));
    EXPECT_TRUE(script.log.empty());
}

// The controls a user sees right after start-up: point-pattern mode, coded
// matrix map, rectangle, ring method, no confidence limits.
TEST_F(StartupTest, ShowingControlsAfterStart) {
    std::vector<std::string> expected = {
        // loose controls of the window
        "Label62", "ButtonStart", "PanelSettings1", "ButtonClose", "PanelMaps", "ButtonStop", "ButtonExample",
        "ButtonReplicate", "Button6", "CheckBoxQuillon", "CheckBoxExchangePattern",
        // settings column
        "CheckBoxConfidence",
        "PanelMethod", "Label2", "Label7", "Label38", "Label39", "RadioButtonRing", "RadioButtonCircle",
        "EditRingWidth", "ButtonHelpVB", "ButtonHelpRipley", "ButtonRadMax", "Button5",
        "PanelData", "Label1", "RadioButtonList", "RadioButtonMatrix", "FileListBox1", "PanelScreenSize",
        "RadioButtonSmallScreen", "RadioButtonLargeScreen", "ButtonHelpDataModus",
        "PanelHabitat", "RadioButtonall", "RadioButtonhab", "ButtonHelpModus",
        "PanelWhatToDo", "RadioButtonRunningMean", "RadioButtonAutocorrelation", "RadioButtonPointPattern",
        "RadioButtonHom", "CheckBoxCombineReplicates", "ButtonHelpPointPattern", "ButtonHelpHomogeneityTest",
        "ButtonCombineReplicates",
        "PanelModus", "RadioButtonStandard", "RadioButtonMultiple", "RadioButtonPunkte", "ButtonHelpMatrix",
        "ButtonHelpGridList", "ButtonHelpListNoGrid",
        "PanelCodeNumber", "Editpat11", "Editpat12", "Editpat13", "Editpat14", "Editpat21", "Editpat22",
        "Editpat23", "Editpat24", "ButtonHelpCodes", "Panel1", "Panel2",
        // maps
        "OriginalMap", "MapIndex",  // "Save results" lies on the hidden chart
    };
    std::vector<std::string> showing;
    for (const Control* c : form.AllControls())
        if (c->Showing() && !c->Name().starts_with("Note")) showing.push_back(c->Name());
    std::sort(expected.begin(), expected.end());
    std::sort(showing.begin(), showing.end());
    EXPECT_EQ(showing, expected);
}

// Checking "list in grid" from code runs its handler (the data mode changes and
// the code panel goes); checking "matrix map" then runs only that button's
// handler: the one-point flags that the list handler clears stay as they are.
TEST_F(StartupTest, RadioButtonsFireWhenChecked) {
    SetQuietly(form.RadioButtonList, true);  // no refusal of list-in-grid with matrix data
    form.RadioButtonMultiple.SetChecked(true);
    EXPECT_EQ(st.DataMode, "multiple");
    EXPECT_FALSE(form.PanelCodeNumber.Visible());
    EXPECT_TRUE(form.RadioButtonList.Checked());

    st.OnePointPerCell = true;
    st.OnePointPerPattern = true;
    form.RadioButtonStandard.SetChecked(true);
    EXPECT_FALSE(form.RadioButtonMultiple.Checked());
    EXPECT_EQ(st.DataMode, "standard");
    EXPECT_TRUE(form.PanelCodeNumber.Showing());
    EXPECT_TRUE(st.OnePointPerCell);
    EXPECT_TRUE(st.OnePointPerPattern);
    EXPECT_TRUE(script.log.empty());
}

TEST_F(StartupTest, ListInGridWithMatrixDataFallsBackToMatrixMap) {
    st.OnePointPerCell = true;
    form.RadioButtonMultiple.SetChecked(true);
    ASSERT_EQ(MessageTexts(), std::vector<std::string>{"Select \"Data are given as matrix map\""});
    EXPECT_EQ(script.log[0].caption, "   Error!   ");
    EXPECT_TRUE(form.RadioButtonStandard.Checked());
    EXPECT_EQ(st.DataMode, "standard");
    EXPECT_EQ(st.MessageResult, 0);
    EXPECT_FALSE(st.OnePointPerCell);  // the list handler finished after the fallback
}

// Every control a user meets at start tells what it does in its tool-tip (the
// "?" buttons open help pages instead); the two hidden "?" buttons of the help
// table exist and do nothing.
TEST_F(StartupTest, ShowingControlsHaveToolTipsOfTheirOwn) {
    std::string without;
    for (const Control* c : form.AllControls()) {
        if (!c->Showing() || c->Caption() == "?") continue;
        const ControlKind k = c->Kind();
        if (k != ControlKind::Button && k != ControlKind::CheckBox && k != ControlKind::RadioButton &&
            k != ControlKind::Edit && k != ControlKind::FileListBox && k != ControlKind::TrackBar)
            continue;
        if (c->Hint().empty() || !c->ShowHint()) without += " " + c->Name();
    }
    EXPECT_EQ(without, "");
    for (const Button* b : {&form.Button8, &form.ButtonDistance}) {
        EXPECT_EQ(b->Caption(), "?");
        EXPECT_FALSE(b->Visible());
        EXPECT_FALSE(b->OnClick) << b->Name();
    }
}
