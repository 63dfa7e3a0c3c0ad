#include <filesystem>
#include <fstream>

#include "support/app_test.h"
#include "window_fixture.h"

using ModeHandlersTest = WindowTest;

TEST_F(ModeHandlersTest, RemoveAndReplaceMapButtons) {
    // One button starts shown and one hidden, so removing has to cope with a mixture. Button7 then
    // shows all four and does not restore this mixture: ButtonSaveMap was hidden before and is
    // visible at the end. Button6 and Button7 take each other's place.
    form.ButtonSaveResultsPP.Show();
    form.ButtonSaveMap.Hide();
    form.Button6.Click();
    for (Control* c : std::initializer_list<Control*>{&form.ButtonChangeGrid, &form.ButtonSaveIndex,
                                                      &form.ButtonSaveMap, &form.ButtonSaveResultsPP})
        EXPECT_FALSE(c->Visible()) << c->Name();
    EXPECT_FALSE(form.Button6.Visible());
    EXPECT_TRUE(form.Button7.Visible());
    form.Button7.Click();
    for (Control* c : std::initializer_list<Control*>{&form.ButtonChangeGrid, &form.ButtonSaveIndex,
                                                      &form.ButtonSaveMap, &form.ButtonSaveResultsPP})
        EXPECT_TRUE(c->Visible()) << c->Name();
    EXPECT_TRUE(form.Button6.Visible());
    EXPECT_FALSE(form.Button7.Visible());
}

TEST_F(ModeHandlersTest, ChoosingDataFileResetsCellSize) {
    const std::filesystem::path dir = std::filesystem::path(TESSAVO_TEST_OUTPUT_DIR) / "mode_handlers_files";
    std::filesystem::create_directories(dir);
    // Each stream is a temporary that closes at the end of the statement, so the files are
    // complete before the list box looks at the directory.
    for (const char* name : {"a.dat", "b.dat"}) std::ofstream(dir / name) << "0\n";
    form.FileListBox1.SetDirectory(dir.string());
    form.FileListBox1.SetMask("*.dat");
    // Without an earlier file name the next selection counts as the first one, which also fills
    // LastDataFileName.
    st.DataFileName.clear();
    st.CellSize = 2.5;

    form.FileListBox1.UserSelect("a.dat");
    const std::string a = (dir / "a.dat").string();
    EXPECT_EQ(st.DataFileName, a);
    EXPECT_EQ(st.LastDataFileName, a);  // the first choice stands for both
    EXPECT_EQ(st.CellSize, 1);
    EXPECT_EQ(form.Edit6.Text(), "1");
    EXPECT_EQ(form.FileListBox1.Hint(), a);

    // With point coordinates and a cell size other than 1 the cell-size panel opens.
    SetQuietly(form.RadioButtonPunkte, true);
    // The first selection put the cell size back to 1, so it has to be set again for the panel to
    // open.
    st.CellSize = 2.5;
    form.PanelCellSize.Hide();
    form.FileListBox1.UserSelect("b.dat");
    // From the second selection on, LastDataFileName stays one file behind DataFileName.
    EXPECT_EQ(st.LastDataFileName, a);
    EXPECT_EQ(st.DataFileName, (dir / "b.dat").string());
    EXPECT_TRUE(form.PanelCellSize.Visible());
    EXPECT_TRUE(script.log.empty());
}

// Another file chosen while the cell-size panel is open: the panel shows the
// new file's extent and the cell size it proposes for it.
TEST_F(ModeHandlersTest, OpenCellSizePanelFollowsTheChosenFile) {
    const std::filesystem::path dir = std::filesystem::path(TESSAVO_TEST_OUTPUT_DIR) / "cell_size_panel_files";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "p1.dat") << "0 10 0 20 2\n1 1 1 0\n9 19 1 0\n";
    // The second point lies outside the header's box, which ends at x = 300, and comes after a
    // blank line. It is found only if the reader skips the blank line and looks at the points as
    // well as the header.
    std::ofstream(dir / "p2.dat") << "100 300 -50 50 2\n150 0 1 0\n\n310 10 0 1\n";
    std::ofstream(dir / "grid.dat") << "not a point list\n";
    form.FileListBox1.SetDirectory(dir.string());
    form.FileListBox1.SetMask("*.dat");
    SetQuietly(form.RadioButtonPunkte, true);
    form.FileListBox1.UserSelect("p1.dat");
    form.PanelCellSize.Show();
    // A start value that differs from the 100.00 expected for p2.dat, so the check shows that the
    // field was really rewritten.
    form.Edit2.SetText("0.00");

    form.FileListBox1.UserSelect("p2.dat");
    EXPECT_TRUE(form.PanelCellSize.Visible());
    // The header's box widened to the point at x = 310.
    const std::vector<std::string> shown = {form.Edit2.Text(), form.Edit3.Text(), form.Edit4.Text(),
                                            form.Edit5.Text(), form.Edit6.Text()};
    // The proposed cell size is a hundredth of the longer side: 310 - 100 = 210 against 50 - (-50)
    // = 100, so 2.10.
    EXPECT_EQ(shown, (std::vector<std::string>{"100.00", "310.00", "-50.00", "50.00", "2.10"}));
    EXPECT_EQ(form.Label25.Caption(), "proposed cell size:");

    // A file that is no point list leaves the extent empty, without a message.
    form.FileListBox1.UserSelect("grid.dat");
    EXPECT_EQ(form.Edit2.Text(), "");
    EXPECT_EQ(form.Edit5.Text(), "");
    EXPECT_TRUE(script.log.empty());

    // With the panel closed nothing is read.
    form.PanelCellSize.Hide();
    form.FileListBox1.UserSelect("p1.dat");
    // Still empty from grid.dat. Had p1.dat been read, the lower x limit 0 would stand here.
    EXPECT_EQ(form.Edit2.Text(), "");
}

TEST_F(ModeHandlersTest, LargestDistance) {
    form.ButtonRadMax.UserClick();
    EXPECT_TRUE(st.UseUserRadMax);
    EXPECT_TRUE(form.PanelRadmax.Visible());
    // The typed value counts only once RadMaxOK is clicked; it then goes to both UserRadMax and
    // RadMax, and the panel closes.
    form.EditRadmax.UserType("30");
    form.RadMaxOK.UserClick();
    EXPECT_EQ(st.UserRadMax, 30);
    EXPECT_EQ(st.RadMax, 30);
    EXPECT_FALSE(form.PanelRadmax.Visible());

    // No distance classes below 1: refused, the panel stays open.
    form.PanelRadmax.Show();
    // Nor above what the counting engine's offset table can hold.
    for (const char* text : {"-4", "2000000000"}) {
        SCOPED_TRACE(text);
        // Cleared for each text, so that the single entry expected below belongs to this refusal
        // and not to the one before. RadMax keeps the 30 accepted earlier.
        script.log.clear();
        form.EditRadmax.UserType(text);
        form.RadMaxOK.UserClick();
        ASSERT_EQ(script.log.size(), 1u);
        EXPECT_EQ(script.log[0].caption, " ERROR ");
        EXPECT_EQ(st.RadMax, 30);
        EXPECT_TRUE(form.PanelRadmax.Visible());
    }

    // Button5 switches the user's own distance off again after ButtonRadMax had switched it on.
    form.Button5.UserClick();
    EXPECT_FALSE(st.UseUserRadMax);
}

TEST_F(ModeHandlersTest, HomogeneityTestMethod) {
    form.RadioButtonHom.UserClick();
    EXPECT_EQ(st.AnalysisMode, "hom");
    EXPECT_TRUE(form.PanelMethodHomTest.Visible());
    EXPECT_FALSE(form.CheckBoxConfidence.Visible());
    EXPECT_EQ(form.Label46.Caption(), "Settings for homogeneity test");
    EXPECT_EQ(form.RadioButtonHom2.Hint(), "Test for homogeneity only for points of pattern 2");

    struct Case {
        RadioButton* method;
        bool confidenceLevel;
    };
    // The range method comes first and hides the fields for the confidence level, so the gap
    // method has to bring them back and cannot pass on fields that were visible anyway.
    for (const Case& c : {Case{&form.RadioButtonRange, false}, Case{&form.RadiuButtonGap, true}}) {
        SCOPED_TRACE(c.method->Name());
        // Opened again for each method, because performing the test closes it.
        form.PanelMethodHomTest.Show();
        c.method->UserClick();
        form.ButtonPerformHomTest.UserClick();
        EXPECT_FALSE(form.PanelMethodHomTest.Visible());
        EXPECT_EQ(form.EditHomConf.Visible(), c.confidenceLevel);
        EXPECT_EQ(form.Label45.Visible(), c.confidenceLevel);
        EXPECT_EQ(form.ButtonHelpHomP.Visible(), c.confidenceLevel);
    }

    // Back in "pp" the label and the confidence box have to return, since the homogeneity mode had
    // changed both.
    form.RadioButtonPointPattern.UserClick();
    EXPECT_EQ(st.AnalysisMode, "pp");
    EXPECT_EQ(form.Label46.Caption(), "Settings for heterogeneous Poisson");
    EXPECT_TRUE(form.CheckBoxConfidence.Visible());
    EXPECT_FALSE(form.PanelHom.Visible());
    EXPECT_TRUE(script.log.empty());
}

TEST_F(ModeHandlersTest, OtherAnalysisModes) {
    SetQuietly(form.CheckBoxConfidence, true);
    form.RadioButtonAutocorrelation.UserClick();
    // Choosing the correlation mode also sets the null model, without a click on a null model
    // button.
    EXPECT_EQ(st.AnalysisMode, "corr");
    EXPECT_EQ(st.NullModel, "permutation");
    EXPECT_TRUE(form.CheckBoxConfidence.Visible());

    form.RadioButtonRunningMean.UserClick();
    EXPECT_EQ(st.AnalysisMode, "map");
    EXPECT_FALSE(form.CheckBoxConfidence.Visible());
    EXPECT_FALSE(form.PanelNullModel.Visible());
    EXPECT_TRUE(form.PanelRMeanRange.Visible());
    EXPECT_TRUE(form.EditScale.Visible());

    form.RadioButtonSpecial.UserClick();
    EXPECT_TRUE(form.PanelSpecial.Visible());
    form.RadioButtonNormal.UserClick();
    EXPECT_FALSE(form.PanelSpecial.Visible());

    // Set by the program and not by a user's click: the mode has to change all the same.
    form.RadioButtonDist.SetChecked(true);
    EXPECT_EQ(st.AnalysisMode, "dist");
    EXPECT_FALSE(form.PanelMethod.Visible());
}

TEST_F(ModeHandlersTest, MethodButtons) {
    form.RadioButtonCircle.UserClick();
    EXPECT_EQ(st.MethodName, "Ripley");
    // The ring width has a meaning only for the ring method, so its field goes with the circle and
    // comes back with the ring.
    EXPECT_FALSE(form.EditRingWidth.Visible());
    form.RadioButtonRing.UserClick();
    EXPECT_EQ(st.MethodName, "V-B");
    EXPECT_TRUE(form.EditRingWidth.Visible());
}

TEST_F(ModeHandlersTest, MatrixButtonFallsBackToMatrixMap) {
    SetQuietly(form.RadioButtonList, true);
    SetQuietly(form.RadioButtonMultiple, true);
    // Set by hand to agree with the button, so that the change to "standard" below must come from
    // the refused click.
    st.DataMode = "multiple";
    form.RadioButtonMatrix.UserClick();
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Select \"Data are given as matrix map\""});
    EXPECT_TRUE(form.RadioButtonStandard.Checked());
    EXPECT_EQ(st.DataMode, "standard");
    EXPECT_EQ(st.MessageResult, 0);
}

TEST_F(ModeHandlersTest, RectangleShowsTheTabOfTheDataMode) {
    SetQuietly(form.CheckBoxConfidence, true);
    form.PanelNullModel.Show();
    form.PanelNMHabitat.Show();
    // Starts from the habitat mode with its tab and two mask fields open, so that each check below
    // sees a real change. Afterwards the tab shown has to match the data mode that is now checked.
    SetQuietly(form.RadioButtonhab, true);
    for (Edit* e : {&form.EditMask1, &form.EditMask4}) e->Show();
    form.Button21.UserClick();  // "Cancel and proceed with all data in plot"
    EXPECT_TRUE(form.RadioButtonall.Checked());
    EXPECT_FALSE(form.PanelShape.Visible());
    EXPECT_FALSE(form.EditMask1.Visible());
    EXPECT_FALSE(form.EditMask4.Visible());
    EXPECT_EQ(form.PanelCodeNumber.Height(), 60);
    EXPECT_FALSE(form.PanelNMHabitat.Visible());
    EXPECT_TRUE(form.PanelNMStandard.Visible());
    EXPECT_FALSE(form.PanelNMMultiple.Visible());
}

TEST_F(ModeHandlersTest, ClosePanels) {
    struct Case {
        Button* button;
        Panel* panel;
    };
    for (const Case& c : {Case{&form.Button9, &form.PanelExample}, Case{&form.Button10, &form.PanelCellSize},
                          Case{&form.Button12, &form.PanelSaveMap}}) {
        SCOPED_TRACE(c.button->Name());
        // Opened first, or a button that does nothing would pass as well.
        c.panel->Show();
        c.button->UserClick();
        EXPECT_FALSE(c.panel->Visible());
    }
}

// From the correlation mode, which hides the method buttons, to the running
// mean: ring or circle can be chosen again.
TEST_F(ModeHandlersTest, RunningMeanAfterCorrelationShowsTheMethodButtons) {
    form.RadioButtonAutocorrelation.UserClick();
    // Stops the test if the correlation mode did not hide the button, as the checks after it would
    // then prove nothing.
    ASSERT_FALSE(form.RadioButtonRing.Showing());
    form.RadioButtonRunningMean.UserClick();
    for (const Control* c : std::initializer_list<const Control*>{&form.RadioButtonRing, &form.RadioButtonCircle,
                                                                  &form.ButtonHelpVB, &form.ButtonHelpRipley})
        EXPECT_TRUE(c->Showing()) << c->Name();
    form.RadioButtonCircle.UserClick();
    EXPECT_EQ(st.MethodName, "Ripley");
}

// The panel with the method of the homogeneity test closes when another mode is chosen.
TEST_F(ModeHandlersTest, HomogeneityMethodPanelClosesInOtherModes) {
    form.RadioButtonHom.UserClick();
    ASSERT_TRUE(form.PanelMethodHomTest.Visible());
    form.RadioButtonRunningMean.UserClick();
    EXPECT_FALSE(form.PanelMethodHomTest.Visible());
    // Coming back has to open the panel again, so closing it in another mode is not final.
    form.RadioButtonHom.UserClick();
    EXPECT_TRUE(form.PanelMethodHomTest.Visible());
}

// The cell size proposed for a point list is one the cell-size field can show
// and read back: a file whose extent gives none is refused with one message
// at the line of its farthest bound, and a small size is never shown as zero.
struct CellSizeProposalTest : AppTest {
    std::vector<std::string> Texts() const { return MessageTexts(script); }
    // A fresh window, the file chosen and point coordinates clicked.
    void ChoosePoints(const std::string& name, const std::string& text) {
        script.log.clear();
        app = std::make_unique<App>(MakeHeadlessHooks(script));
        WriteFile(name, text);
        f().FileListBox1.Refresh();
        ASSERT_TRUE(f().FileListBox1.UserSelect(name));
        f().RadioButtonList.UserClick();
        f().RadioButtonPunkte.UserClick();
    }
};

TEST_F(CellSizeProposalTest, ExtentsWithoutACellSizeAreRefusedOnce) {
    struct Case {
        const char* text;
        const char* says;  // after 'File "p.dat", '
    };
    const Case cases[] = {
        {"0 1e300 0 10 2\n1 1 1 0\n5 5 0 1\n", "line 1: the points span x from 0 to 1e+300, wider than 100 cells"},
        {"0 10 0 10 3\n1 1 1 0\n5 -1e300 0 1\n2 2 1 0\n", "line 3: the points span y from -1e+300 to 10, wider"},
        {"0 3e11 0 1 1\n1 1 1 0\n", "line 1: the points span x from 0 to 3e+11, wider"},
        {"0 1e-8 0 1e-8 1\n1e-9 1e-9 1 0\n", "line 1: the points span only x from 0 to 1e-08, narrower"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ChoosePoints("p.dat", c.text);
        ASSERT_EQ(Texts().size(), 1u) << ::testing::PrintToString(Texts());
        EXPECT_NE(Texts()[0].find(std::string("File \"p.dat\", ") + c.says), std::string::npos) << Texts()[0];
        EXPECT_EQ(f().Edit6.Text(), "1") << "the field keeps a number";
        // The run then refuses the file, not the field.
        script.log.clear();
        f().ButtonStart.UserClick();
        for (const std::string& t : Texts()) EXPECT_EQ(t.find("is not a number"), std::string::npos) << t;
    }
    // A span the field holds is proposed as before.
    ChoosePoints("q.dat", "0 2e11 0 10 1\n1 1 1 0\n");
    EXPECT_EQ(Texts(), std::vector<std::string>{});
    EXPECT_EQ(f().Edit6.Text(), "2000000000.00");
}

TEST_F(CellSizeProposalTest, SmallCellSizesAreShownAndReadBack) {
    // 100 cells of 0.00003 along x: "0.00" would read back as no cell size.
    ChoosePoints("small.dat", "0 0.003 0 0.0015 2\n0.00001 0.00001 1 0\n0.0029 0.0014 0 1\n");
    EXPECT_EQ(Texts(), std::vector<std::string>{});
    EXPECT_EQ(f().Edit6.Text(), "0.000030");
    EXPECT_DOUBLE_EQ(st().CellSize, 0.00003);
    f().ButtonStart.UserClick();
    EXPECT_EQ(Texts(), std::vector<std::string>{});
    ASSERT_EQ(st().GridNY, 50);
    EXPECT_EQ(st().PatternGrid[0][1][1], 1);

    // "Change grid" shows the size with 4 decimals and reads it back.
    f().ButtonChangeGrid.UserClick();
    EXPECT_EQ(f().Edit6.Text(), "0.000030");
    f().ButtonOKChangeGrid.UserClick();
    EXPECT_EQ(Texts(), std::vector<std::string>{});
    EXPECT_DOUBLE_EQ(st().CellSize, 0.00003);
    EXPECT_EQ(st().GridNY, 50);

    // Sizes of 2 decimals stay as the panel always showed them.
    ChoosePoints("wide.dat", "0 250 0 120 1\n1 1 1 0\n");
    EXPECT_EQ(f().Edit6.Text(), "2.50");
    f().ButtonChangeGrid.UserClick();
    EXPECT_EQ(f().Edit6.Text(), "2.5000");
}
