/*
 * Checks how ReadFormSettings and ReadNullModelSettings turn the controls of the main window into
 * fields of the program state, and how they correct choices that clash. A test sets controls,
 * calls one of the readers and compares the state, the control texts, the visible panels and the
 * recorded message boxes. In the tables the window and state carry over from row to row, so the
 * loops reset whatever a row must not inherit. ReadFormSettings leaves the null-model fields alone
 * while the confidence box is off, which is why the second fixture ticks it.
 */
#include <array>

#include "platform/errors.h"
#include "ui/layouts.h"
#include "ui/settings_reader.h"
#include "window_fixture.h"

using SettingsReaderTest = WindowTest;

TEST_F(SettingsReaderTest, RingWidth) {
    struct Case {
        const char* text;
        int width;
        const char* shown;
        bool message;
    };
    // Values below 1 are raised to 1 with a message. The field is rewritten from the number that
    // was read, so "03" comes back as "3" without one.
    const Case cases[] = {{"0", 1, "1", true}, {"-3", 1, "1", true}, {"2", 2, "2", false}, {"03", 3, "3", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        script.log.clear();
        // The reader leaves 1 here after a message. Without this reset the row "2" would still
        // find the 1 left by "-3".
        st.MessageResult = 0;
        form.EditRingWidth.SetText(c.text);
        ReadFormSettings(form);
        EXPECT_EQ(st.RingWidth, c.width);
        EXPECT_EQ(form.EditRingWidth.Text(), c.shown);
        if (c.message) {
            ASSERT_EQ(script.log.size(), 1u);
            EXPECT_EQ(script.log[0].text, "Minimal ring width = 1!");
            EXPECT_EQ(script.log[0].caption, "   Error!   ");
            EXPECT_EQ(st.MessageResult, 1);  // left for the caller to reset
        } else {
            EXPECT_TRUE(script.log.empty());
            EXPECT_EQ(st.MessageResult, 0);
        }
    }
}

// Coordinates cannot be read from a matrix, so the reader shows a message and ticks the list
// button itself. The settings then end up consistent after a single call.
TEST_F(SettingsReaderTest, MatrixWithCoordinatesSelectsList) {
    SetQuietly(form.RadioButtonPunkte, true);
    ReadFormSettings(form);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Select \"List\""});
    EXPECT_EQ(script.log[0].caption, "   Error!   ");
    EXPECT_TRUE(form.RadioButtonList.Checked());
    EXPECT_FALSE(form.RadioButtonMatrix.Checked());
    EXPECT_EQ(st.DataMode, "points");
    EXPECT_TRUE(st.PointsData);
    // Unlike the ring width message, this correction leaves no result behind for the caller.
    EXPECT_EQ(st.MessageResult, 0);
}

// The multiple data mode clashes with the matrix format. Here the data mode gives way and the
// format stays, the reverse of the coordinates case above.
TEST_F(SettingsReaderTest, MatrixWithoutMatrixMapSelectsMatrixMap) {
    SetQuietly(form.RadioButtonMultiple, true);
    ReadFormSettings(form);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Select \"Data are given as matrix map\""});
    EXPECT_TRUE(form.RadioButtonStandard.Checked());
    EXPECT_EQ(st.DataMode, "standard");       // from the nested pass
    EXPECT_TRUE(form.PanelCodeNumber.Showing());
    EXPECT_EQ(st.MessageResult, 0);
}

TEST_F(SettingsReaderTest, PatternAndMaskCodes) {
    struct Case {
        std::array<const char*, 4> pat1, pat2, mask;
        std::array<int, 4> code1, code2, maskCode;
    };
    // A 0 among the pattern codes stands for an unused field and takes over a code that was
    // entered: 7, 0, 0, 3 becomes 7, 3, 3, 3, so the later 3 fills the gap and not the 7. When all
    // four are 0 they stay 0. For masks an empty field becomes -1, while a typed 0 remains 0.
    const Case cases[] = {
        {{"0", "0", "5", "0"}, {"1", "1", "1", "1"}, {"", "", "", ""}, {5, 5, 5, 5}, {1, 1, 1, 1}, {-1, -1, -1, -1}},
        {{"7", "0", "0", "3"}, {"2", "0", "4", "0"}, {"9", "", "", "-2"}, {7, 3, 3, 3}, {2, 4, 4, 4}, {9, -1, -1, -2}},
        {{"0", "0", "0", "0"}, {"1", "2", "3", "4"}, {"", "0", "", ""}, {0, 0, 0, 0}, {1, 2, 3, 4}, {-1, 0, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pat1[0]) + c.pat1[1] + c.pat1[2] + c.pat1[3]);
        Edit* p1[] = {&form.Editpat11, &form.Editpat12, &form.Editpat13, &form.Editpat14};
        Edit* p2[] = {&form.Editpat21, &form.Editpat22, &form.Editpat23, &form.Editpat24};
        Edit* m[] = {&form.EditMask1, &form.EditMask2, &form.EditMask3, &form.EditMask4};
        for (int i = 0; i < 4; ++i) {
            p1[i]->SetText(c.pat1[i]);
            p2[i]->SetText(c.pat2[i]);
            m[i]->SetText(c.mask[i]);
        }
        ReadFormSettings(form);
        EXPECT_EQ((std::array{st.PatternCode11, st.PatternCode12, st.PatternCode13, st.PatternCode14}), c.code1);
        EXPECT_EQ((std::array{st.PatternCode21, st.PatternCode22, st.PatternCode23, st.PatternCode24}), c.code2);
        EXPECT_EQ((std::array{st.MaskCode1, st.MaskCode2, st.MaskCode3, st.MaskCode4}), c.maskCode);
    }
}

// With the list format the code fields play no part: the typed 4 and 3 must not reach the state,
// which shows 1 and -1, and their panel is hidden.
TEST_F(SettingsReaderTest, CodesOnlyForMatrixMaps) {
    form.Editpat11.SetText("4");
    form.EditMask1.SetText("3");
    SetQuietly(form.RadioButtonList, true);
    SetQuietly(form.RadioButtonMultiple, true);
    ReadFormSettings(form);
    EXPECT_EQ(st.DataMode, "multiple");
    EXPECT_EQ(st.DataFormat, "list");
    EXPECT_EQ(st.PatternCode11, 1);
    EXPECT_EQ(st.MaskCode1, -1);
    EXPECT_FALSE(form.PanelCodeNumber.Visible());
}

TEST_F(SettingsReaderTest, PatchSettingsOnlyWithRealShapes) {
    form.EditMaxPatchSize1.SetText("5000");
    form.EditMaxPatchSize2.SetText("150");
    // Neither 77 nor 4 comes from the window, so finding them after the first call proves that the
    // reader left these fields alone.
    st.MaxPatchSize1 = st.MaxPatchSize2 = 77;
    st.PatchNeighbourhood = 4;
    ReadFormSettings(form);
    EXPECT_EQ(st.MaxPatchSize1, 77);
    EXPECT_EQ(st.MaxPatchSize2, 77);
    EXPECT_EQ(st.PatchNeighbourhood, 4);
    EXPECT_EQ(st.ShapeEdgeCorrection, "");

    // Ticking the box of one pattern is enough to have both sizes read. 5000 is cut to the upper
    // limit of 2000, while 150 is within it and stays.
    SetQuietly(form.CheckBoxSPat2Shape, true);
    SetQuietly(form.RadioButton12cell, true);
    ReadFormSettings(form);
    EXPECT_EQ(st.MaxPatchSize1, 2000);
    EXPECT_EQ(st.MaxPatchSize2, 150);
    EXPECT_EQ(st.PatchNeighbourhood, 12);
    EXPECT_EQ(st.ShapeEdgeCorrection, "smaller");
    EXPECT_EQ(st.ObjectMargin, 4);
}

TEST_F(SettingsReaderTest, RealShapesClearedForOtherDataModes) {
    SetQuietly(form.CheckBoxSPat1Shape, true);
    // The state is set as if an earlier pass had accepted real shapes. Changing to list data must
    // clear the box, the shape mode and the one-point rule together, or later steps would still
    // work with shapes.
    st.ShapeMode = "1shape";
    st.OnePointPerCell = true;
    SetQuietly(form.RadioButtonList, true);
    SetQuietly(form.RadioButtonMultiple, true);
    ReadFormSettings(form);
    EXPECT_FALSE(form.CheckBoxSPat1Shape.Checked());
    EXPECT_EQ(st.ShapeMode, "");
    EXPECT_EQ(st.ShapeEdgeCorrection, "");
    EXPECT_FALSE(st.OnePointPerCell);
}

TEST_F(SettingsReaderTest, MapOrientation) {
    struct Case {
        RadioButton* rotation;
        bool mirror;
        int orientation;
    };
    // The number is 1 plus the quarter turns, plus 4 when mirrored: 90 degrees with mirror gives 1
    // + 1 + 4 = 6, and 270 degrees without it gives 1 + 3 = 4.
    const Case cases[] = {{&form.RadioButtonRotate0, false, 1}, {&form.RadioButtonRotate90, true, 6},
                          {&form.RadioButtonRotate180, true, 7}, {&form.RadioButtonRotate270, false, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation->Name());
        SetQuietly(*c.rotation, true);
        SetQuietly(form.CheckBoxMirrowy, c.mirror);
        ReadFormSettings(form);
        EXPECT_EQ(st.MapOrientation, c.orientation);
    }
}

TEST_F(SettingsReaderTest, AnalysisModesShowTheirPanels) {
    struct Case {
        RadioButton* mode;
        const char* keyword;
        bool method, modus, hom, rmeanRange, rmax, confidence;
    };
    // The flags follow the order of the visibility checks in the loop. The point pattern row comes
    // last because the checks after the loop look at what it hides again.
    const Case cases[] = {
        {&form.RadioButtonRunningMean, "map", true, false, false, true, false, true},
        {&form.RadioButtonAutocorrelation, "corr", true, false, false, false, true, true},
        {&form.RadioButtonHom, "hom", false, true, true, false, false, false},
        {&form.RadioButtonPointPattern, "pp", true, true, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        SetQuietly(*c.mode, true);
        ReadFormSettings(form);
        EXPECT_EQ(st.AnalysisMode, c.keyword);
        EXPECT_EQ(form.PanelMethod.Visible(), c.method);
        EXPECT_EQ(form.PanelModus.Visible(), c.modus);
        EXPECT_EQ(form.PanelHom.Visible(), c.hom);
        EXPECT_EQ(form.PanelRMeanRange.Visible(), c.rmeanRange);
        EXPECT_EQ(form.ButtonRadMax.Visible(), c.rmax);
        EXPECT_EQ(form.CheckBoxConfidence.Visible(), c.confidence);
        // The map and correlation modes force the data mode to "multiple". The other two modes are
        // left out of this check.
        if (st.AnalysisMode != "pp" && st.AnalysisMode != "hom") EXPECT_EQ(st.DataMode, "multiple");
    }
    // The running mean showed the scale; point patterns hide it again.
    EXPECT_FALSE(form.EditScale.Visible());
    EXPECT_FALSE(form.Label4.Visible());
    EXPECT_TRUE(script.log.empty());
}

TEST_F(SettingsReaderTest, HomogeneityTestReadsItsFields) {
    SetQuietly(form.RadioButtonHom, true);
    form.EditHomRadius.SetText("12");
    // A decimal comma is accepted and means the same as a point, so this reads as 0.05.
    form.EditHomConf.SetText("0,05");
    ReadFormSettings(form);
    EXPECT_EQ(st.HomRadius, 12);
    EXPECT_DOUBLE_EQ(st.HomConf, 0.05);
    EXPECT_FALSE(form.CheckBoxKernel.Visible());
    EXPECT_FALSE(form.PanelNullModel.Visible());
}

TEST_F(SettingsReaderTest, PointDataOnIrregularAreaNeedsBorderFile) {
    SetQuietly(form.RadioButtonList, true);
    SetQuietly(form.RadioButtonPunkte, true);
    SetQuietly(form.RadioButtonhab, true);
    ReadFormSettings(form);
    // No border file is given here, so the reader returns from the irregular area to the full
    // rectangle. The area mode in the state has to follow the corrected button, not the one the
    // test ticked.
    EXPECT_TRUE(form.RadioButtonall.Checked());
    EXPECT_FALSE(form.EditMask1.Visible());  // the rectangle's handler ran
    EXPECT_EQ(form.PanelCodeNumber.Height(), 60);
    EXPECT_EQ(st.AreaMode, "all") << "the study-area mode follows the button";
}

// Corrective messages and keywords of the null-model panel.
struct NullModelTest : WindowTest {
    // ReadFormSettings passes over the null model while this box is off, so the tests that go
    // through it need it ticked first.
    void SetUp() override { SetQuietly(form.CheckBoxConfidence, true); }
};

TEST_F(NullModelTest, SimulationCountWithReplicates) {
    struct Case {
        const char* text;
        bool combine;
        int count;
        bool message;
    };
    // Combined replicates limit the count to 99, so 199 and 100 are lowered with a message while
    // 99 passes. Without them 999 is accepted. The spaces around 199 do not matter.
    const Case cases[] = {{" 199 ", true, 99, true}, {"99", true, 99, false}, {"100", true, 99, true},
                          {"999", false, 999, false}, {"19", false, 19, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        script.log.clear();
        form.EditAnzRep.SetText(c.text);
        SetQuietly(form.CheckBoxCombineReplicates, c.combine);
        ReadNullModelSettings(form);
        EXPECT_EQ(st.SimulationCount, c.count);
        if (c.message) {
            EXPECT_EQ(MessageTexts(),
                      std::vector<std::string>{"Combining replicates allows you only 99 simulations of the null model"});
            EXPECT_EQ(script.log[0].caption, "   Error!   ");
            EXPECT_EQ(form.EditAnzRep.Text(), "99");
            // The result is not reset between rows, so it can be compared only in rows that show a
            // message.
            EXPECT_EQ(st.MessageResult, 1);
        } else {
            EXPECT_TRUE(script.log.empty());
        }
    }
}

// The conversion error must come before the assignment, so the count of 19 survives a refused -5.
TEST_F(NullModelTest, NegativeSimulationCountRefused) {
    form.EditAnzRep.SetText("-5");
    st.SimulationCount = 19;
    EXPECT_THROW(ReadNullModelSettings(form), ConversionError);
    EXPECT_EQ(st.SimulationCount, 19);
}

TEST_F(NullModelTest, KeywordsAndTabs) {
    enum Area { kRect, kHab };
    enum Data { kStandard, kMultiple, kPoints };
    struct Case {
        const char* name;
        Area area;
        Data data;
        RadioButton* model;
        const char* keyword;
        Panel* tab;  // nullptr: no tab shown
    };
    // Standard data show the standard tab even on an irregular area, as in "hab standard".
    // Otherwise the area decides: the habitat tab for an irregular one, the multiple tab for the
    // rectangle, and point data are treated like multiple data there.
    const Case cases[] = {
        {"S 2random", kRect, kStandard, &form.RadioButtonS2Random, "2random", &form.PanelNMStandard},
        {"S subsample", kRect, kStandard, &form.RadioButtonSSubSample, "subsample", &form.PanelNMStandard},
        {"S move", kRect, kStandard, &form.RadioButtonSMove, "move", &form.PanelNMStandard},
        {"hab standard", kHab, kStandard, &form.RadioButtonS12Random, "12random", &form.PanelNMStandard},
        {"M 2random", kRect, kMultiple, &form.RadioButtonM2Random, "2random", &form.PanelNMMultiple},
        {"M move points", kRect, kPoints, &form.RadioButtonMMove, "move", &form.PanelNMMultiple},
        {"M ferolt", kRect, kMultiple, &form.RadioButtonMFerolt, "ferolt", &form.PanelNMMultiple},
        {"H quorbel", kHab, kMultiple, &form.RadioButtonHQuorbel, "quorbel", &form.PanelNMHabitat},
        {"H subsample", kHab, kMultiple, &form.RadioButtonHSubsample, "subsample", &form.PanelNMHabitat},
        {"H special", kHab, kMultiple, &form.RadioButtonHRandomLabelingSpecial, "2randomlabeling",
         &form.PanelNMHabitat},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetQuietly(c.area == kHab ? form.RadioButtonhab : form.RadioButtonall, true);
        // The data mode is taken from the state and not from the data buttons, because
        // ReadNullModelSettings is called here without ReadFormSettings. The area, by contrast, is
        // set through its buttons.
        st.DataMode = c.data == kStandard ? "standard" : c.data == kMultiple ? "multiple" : "points";
        SetQuietly(*c.model, true);
        // A word that no model uses, so a keyword left over from the previous row cannot pass for
        // a new one.
        st.NullModel = "none yet";
        form.EditExponentFerolt.SetText("2,5");
        form.CheckBoxHQuorbel.SetChecked(true);
        ReadNullModelSettings(form);
        EXPECT_EQ(st.NullModel, c.keyword);
        for (Panel* tab : {&form.PanelNMStandard, &form.PanelNMHabitat, &form.PanelNMMultiple})
            EXPECT_EQ(tab->Visible(), tab == c.tab) << tab->Name();
        // The exponent field holds 2,5 in every row, but the number may reach the state only for
        // the model that uses it; the others get 0.
        EXPECT_DOUBLE_EQ(st.FeroltExponent, c.model == &form.RadioButtonMFerolt ? 2.5 : 0.0);
        if (c.tab == &form.PanelNMHabitat) EXPECT_TRUE(st.QuorbelTogether);
    }
}

// The model chosen on the tab in use is copied to its counterpart on the other tab. It works in
// both directions, so changing the kind of area does not change the model.
TEST_F(NullModelTest, MultipleAndHabitatTabsKeepInStep) {
    SetQuietly(form.RadioButtonM2Random, true);
    st.DataMode = "multiple";
    ReadNullModelSettings(form);
    EXPECT_EQ(st.NullModel, "2random");
    EXPECT_TRUE(form.RadioButtonH2random.Checked());

    // With the irregular area the habitat tab becomes the source, so its new choice replaces the
    // one that the multiple tab still held from the first half.
    SetQuietly(form.RadioButtonhab, true);
    SetQuietly(form.RadioButtonHSubsample, true);
    ReadNullModelSettings(form);
    EXPECT_EQ(st.NullModel, "subsample");
    EXPECT_TRUE(form.RadioButtonMSubSample.Checked());
}

TEST_F(NullModelTest, CorrelationAndClusterKeywords) {
    struct Case {
        const char* name;
        RadioButton* tabCluster;  // nullptr: no cluster button
        RadioButton* cluster;
        bool univariate;
        const char* keyword;
    };
    // Without a cluster button the correlation mode gives "permutation". With one, it does not
    // matter on which tab it was ticked: the cluster choice supplies the keyword. The univariate
    // double cluster turns "cluster22" into "cluster11".
    const Case cases[] = {
        {"corr permutes", nullptr, nullptr, false, "permutation"},
        {"cluster on M tab", &form.RadioButtonMCluster, &form.RadioButtonCluster2, false, "cluster2"},
        {"cluster on S tab", &form.RadioButtonSCluster, &form.RadioButtonCluster12, false, "cluster12"},
        {"double cluster", &form.RadioButtonHCluster, &form.RadioButtonCluster22, false, "cluster22"},
        {"univariate double", &form.RadioButtonHCluster, &form.RadioButtonCluster22, true, "cluster11"},
        {"shared parents", &form.RadioButtonMCluster, &form.RadioButtonClusterP12, false, "clusterP12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A cluster button left ticked on another tab by the previous row would otherwise count
        // for this row as well.
        for (RadioButton* b : {&form.RadioButtonMCluster, &form.RadioButtonSCluster, &form.RadioButtonHCluster})
            SetQuietly(*b, false);
        if (c.tabCluster) SetQuietly(*c.tabCluster, true);
        if (c.cluster) SetQuietly(*c.cluster, true);
        SetQuietly(c.univariate ? form.RadioButtonUniDoubleCluster : form.RadioButtonBiDoubleCluster, true);
        st.AnalysisMode = "corr";
        st.DataMode = "multiple";
        ReadNullModelSettings(form);
        EXPECT_EQ(st.NullModel, c.keyword);
        // The data mode is "multiple", yet the tab stays hidden because the correlation mode does
        // not offer its models.
        EXPECT_FALSE(form.PanelNMMultiple.Visible());
    }
}

TEST_F(NullModelTest, ConfidenceOffKeepsTheModel) {
    SetQuietly(form.CheckBoxConfidence, false);
    // Shown beforehand, so that the last check proves the reader has hidden it.
    form.PanelNullModel.Show();
    st.NullModel = "move";
    st.SimulationCount = 7;
    st.OnePointPerCell = false;
    ReadFormSettings(form);
    EXPECT_EQ(st.NullModel, "move");
    EXPECT_EQ(st.SimulationCount, 7);
    EXPECT_FALSE(st.OnePointPerCell);
    EXPECT_FALSE(form.PanelNullModel.Visible());
}

// In a matrix map each cell holds one code, so the one-point rule must hold whatever was chosen on
// a tab that is now hidden.
TEST_F(NullModelTest, MatrixMapAlwaysOnePointPerCell) {
    struct Case {
        const char* name;
        RadioButton* leftOnHiddenTab;  // a choice left on the habitat or multiple tab
        bool habitatBoxInStep;
    };
    const Case cases[] = {{"plain", &form.RadioButtonH12random, true},
                          {"permutation on habitat tab", &form.RadioButtonHQuorbel, false},
                          {"together on multiple tab", &form.RadioButtonMFerolt, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetQuietly(*c.leftOnHiddenTab, true);
        SetQuietly(form.CheckBoxSOnePoint, false);
        SetQuietly(form.CheckBoxHOnePoint, false);
        // The rule and both boxes start as off in each row, so a true value must come from this
        // pass.
        st.OnePointPerCell = false;
        ReadFormSettings(form);
        EXPECT_EQ(st.DataMode, "standard");
        EXPECT_TRUE(st.OnePointPerCell);
        EXPECT_TRUE(form.CheckBoxSOnePoint.Checked());
        // The habitat box follows only in the plain row. With the other two choices it stays off,
        // while the rule and the standard box are still switched on.
        EXPECT_EQ(form.CheckBoxHOnePoint.Checked(), c.habitatBoxInStep);
        EXPECT_TRUE(form.PanelNMStandard.Showing());
        EXPECT_TRUE(script.log.empty());
    }
}

// This model overrides the one-point rules: both boxes are ticked beforehand, and the reader has
// to clear the state fields and the boxes alike so that the window shows what will be used.
TEST_F(NullModelTest, PermutationOnHabitatTabDropsOnePointRule) {
    SetQuietly(form.RadioButtonList, true);
    SetQuietly(form.RadioButtonMultiple, true);
    SetQuietly(form.RadioButtonhab, true);
    SetQuietly(form.RadioButtonHQuorbel, true);
    SetQuietly(form.CheckBoxHOnePoint, true);
    SetQuietly(form.CheckBoxHOnePointP, true);
    // Set by hand because only the null-model reader runs here, and it takes the data mode from
    // the state.
    st.DataMode = "multiple";
    ReadNullModelSettings(form);
    EXPECT_EQ(st.NullModel, "quorbel");
    EXPECT_FALSE(st.OnePointPerCell);
    EXPECT_FALSE(st.OnePointPerPattern);
    EXPECT_FALSE(form.CheckBoxHOnePoint.Checked());
    EXPECT_FALSE(form.CheckBoxHOnePointP.Checked());
}

// The place of the null-model panel depends on the layout; needs the real
// layouts of src/ui/layouts.cpp (skipped while they are stand-ins).
TEST_F(NullModelTest, PanelPlaceInCorrelationMode) {
    SetQuietly(form.RadioButtonAutocorrelation, true);
    form.RadioButtonSmallScreen.SetChecked(true);
    if (st.ScreenSize != "small") GTEST_SKIP() << "screen layouts not built in";
    ReadFormSettings(form);
    // The reader sets the place according to the current layout, so it has to run again after the
    // change of screen size: 613 for the small layout, 600 for the large one.
    EXPECT_EQ(form.PanelNullModel.Left(), 613);
    form.RadioButtonLargeScreen.SetChecked(true);
    ReadFormSettings(form);
    EXPECT_EQ(form.PanelNullModel.Left(), 600);
}
