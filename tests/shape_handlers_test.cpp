// The real-shape options of the standard tab and the object-file panel.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "data/objects.h"
#include "support/quiet_controls.h"
#include "support/temp_dir.h"
#include "model/app.h"
#include "ui/settings_reader.h"

namespace {

struct ShapeHandlersTest : TempDirTest {
    // The base class sets up first and tears down last, so the program exists only in between.
    // TearDown keeps the reverse order by destroying the program before it calls the base.
    void SetUp() override {
        TempDirTest::SetUp();
        app = std::make_unique<App>(MakeHeadlessHooks(script));
    }
    void TearDown() override {
        app.reset();
        TempDirTest::TearDown();
    }
    TForm1& f() { return *app->Form1; }
    State& st() { return app->st; }
    // Caption and text are joined by a bar, so one comparison checks both, and also the number and
    // order of the messages.
    std::vector<std::string> Boxes() const {
        std::vector<std::string> t;
        for (const auto& b : script.log) t.push_back(b.caption + "|" + b.text);
        return t;
    }
    // Declared before the program whose hooks are made from it, so it is also destroyed after it.
    HeadlessScript script;
    std::unique_ptr<App> app;
};

// The clicks build on each other: each toggles a box, and the mode follows from both boxes. The
// order below passes through 1, 12, 2 and none.
TEST_F(ShapeHandlersTest, RealShapeBoxesKeepTheModeAndThePanels) {
    auto& one = f().CheckBoxSPat1Shape;
    auto& two = f().CheckBoxSPat2Shape;
    one.UserClick();
    EXPECT_EQ(st().ShapeMode, "1shape");
    // The casts give the list one element type, since a braced list of pointers to different
    // controls has none in common.
    for (Control* c : {static_cast<Control*>(&f().PanelDefinePatch), static_cast<Control*>(&f().CheckBoxApproxCircle),
                       static_cast<Control*>(&f().CheckBoxApproxPoint), static_cast<Control*>(&f().CheckBoxUseCat),
                       static_cast<Control*>(&f().PanelEdgeCorRealShape)})
        EXPECT_TRUE(c->Visible()) << c->Name();
    two.UserClick();
    EXPECT_EQ(st().ShapeMode, "12shape");
    one.UserClick();
    EXPECT_EQ(st().ShapeMode, "2shape");
    // The patch panel goes with pattern 1 and disappears with its box. The other two stay as long
    // as either box is ticked.
    EXPECT_FALSE(f().PanelDefinePatch.Visible());
    EXPECT_TRUE(f().CheckBoxUseCat.Visible());
    EXPECT_TRUE(f().PanelEdgeCorRealShape.Visible());
    two.UserClick();
    EXPECT_EQ(st().ShapeMode, "");
    EXPECT_FALSE(f().CheckBoxUseCat.Visible());
    EXPECT_FALSE(f().PanelEdgeCorRealShape.Visible());

    // Hard core and real shape exclude each other.
    two.UserClick();
    SetQuietly(f().CheckBoxSHardCore, true);
    // The click is undone by the handler: the box ends up unticked and the mode keeps pattern 2
    // alone. No message appears, as the check of the log further down confirms.
    one.UserClick();
    EXPECT_FALSE(one.Checked());
    EXPECT_EQ(st().ShapeMode, "2shape");
    // The hard core is taken back and pattern 2 unticked, so that the next part starts with both
    // boxes clear.
    SetQuietly(f().CheckBoxSHardCore, false);
    two.UserClick();

    // Under an irregular study region neither box shows the edge correction.
    SetQuietly(f().RadioButtonhab, true);
    for (CheckBox* box : {&one, &two}) {
        box->UserClick();
        EXPECT_FALSE(f().PanelEdgeCorRealShape.Visible()) << box->Name();
    }
    // Second clicks untick both boxes again before the study region is reset.
    two.UserClick();
    one.UserClick();
    SetQuietly(f().RadioButtonhab, false);
    EXPECT_TRUE(script.log.empty());

    // Random labelling needs both boxes: a reminder that leaves the box ticked.
    SetQuietly(f().RadioButtonSSubSample, true);
    one.UserClick();
    EXPECT_EQ(Boxes(), std::vector<std::string>{
                           " ERROR |In random labeling you need to enable \"real shape\" for both patterns"});
    EXPECT_TRUE(one.Checked());
    // The reminder does not undo the click as the hard core does, but the edge correction is
    // forced to "none".
    EXPECT_EQ(st().ShapeEdgeCorrection, "none");
    script.log.clear();
    two.UserClick();
    EXPECT_TRUE(script.log.empty());
    EXPECT_FALSE(f().PanelEdgeCorRealShape.Visible()) << "\"Pat 2\" hides it under random labelling";
}

TEST_F(ShapeHandlersTest, EdgeCorrectionApproximationPatchRule) {
    f().PanelEdgeCorRealShape.Show();
    // Cleared first, so that the mode below can only come from the click.
    f().RadioButtonBES.SetChecked(false);
    f().RadioButtonBES.UserClick();
    EXPECT_EQ(st().ShapeEdgeCorrection, "smaller");
    EXPECT_TRUE(f().EditDistminBuffer.Visible());
    f().RadioButtonTEC.UserClick();
    EXPECT_EQ(st().ShapeEdgeCorrection, "torus");
    EXPECT_FALSE(f().EditDistminBuffer.Visible());
    SetQuietly(f().RadioButtonSSubSample, true);
    for (RadioButton* r : {&f().RadioButtonBES, &f().RadioButtonTEC}) {
        // "None" is unticked beforehand, so finding it ticked shows that the handler moved the
        // choice there. Under random labelling both corrections must end this way.
        f().RadioButtonNEC.SetChecked(false);
        r->SetChecked(false);
        r->UserClick();
        EXPECT_TRUE(f().RadioButtonNEC.Checked()) << r->Name();
        EXPECT_EQ(st().ShapeEdgeCorrection, "none");
        EXPECT_FALSE(f().EditDistminBuffer.Visible());
    }
    f().Button48.UserClick();
    EXPECT_FALSE(f().PanelEdgeCorRealShape.Visible());

    // The two approximations exclude each other: circle gives 1, and point gives 2 and unticks the
    // circle. Unticking the last one gives 0.
    f().CheckBoxApproxCircle.UserClick();
    EXPECT_EQ(st().ShapeApproximation, 1);
    f().CheckBoxApproxPoint.UserClick();
    EXPECT_EQ(st().ShapeApproximation, 2);
    EXPECT_FALSE(f().CheckBoxApproxCircle.Checked());
    f().CheckBoxApproxPoint.UserClick();
    EXPECT_EQ(st().ShapeApproximation, 0);

    f().PanelDefinePatch.Show();
    f().RadioButton12cell.UserClick();
    // One size above the cap of 2000 and one below it: 5000 becomes 2000 and 37 stays.
    f().EditMaxPatchSize1.UserType("5000");
    f().EditMaxPatchSize2.UserType("37");
    f().ButtonOKpatch.UserClick();
    EXPECT_EQ(st().PatchNeighbourhood, 12);
    EXPECT_EQ(st().MaxPatchSize1, 2000);
    EXPECT_EQ(st().MaxPatchSize2, 37);
    EXPECT_EQ(f().EditMaxPatchSize1.Text(), "2000") << "the field shows the size in force";
    EXPECT_EQ(f().EditMaxPatchSize2.Text(), "37");
    EXPECT_FALSE(f().PanelDefinePatch.Visible());
    // The settings reader of a run caps a typed size alike.
    f().CheckBoxSPat1Shape.UserClick();
    f().EditMaxPatchSize2.UserType("2500");
    ReadFormSettings(f());
    EXPECT_EQ(st().MaxPatchSize2, 2000);
    EXPECT_EQ(f().EditMaxPatchSize2.Text(), "2000");

    f().CheckBox1.UserClick();
    EXPECT_FALSE(f().Edit9.Visible());
    EXPECT_FALSE(f().Label112.Visible());
    f().CheckBox1.UserClick();
    EXPECT_TRUE(f().Edit9.Visible());
}

TEST_F(ShapeHandlersTest, ObjectFilesLoadThePatternsAndSaveTheShapePattern) {
    st().GridNX = 3;
    st().GridNY = 2;
    SetLength(st().PatternGrid, 2, 9, 8);
    // A marker that no loading would write: as long as the 5 stands, the grid was not touched.
    st().PatternGrid[0][2][2] = 5;
    // The first line is the number of objects. Each object then has X0, Y0, its width, a further
    // number, the number of its cells and the cells as x, y pairs. Here one object holds the two
    // cells (1, 1) and (2, 1).
    WriteFile("a.pa1", "1\n     1      1      1      0      2    1    1    2    1 \n");
    WriteFile("b.pa2", "2\n     2      1      0      0      1    2    1 \n     3      2      0      0      1    3    2 \n");
    WriteFile("bad.pa1", "1\n     1      1      0      0      1    9    1 \n");
    st().ShapeMode = "12shape";
    f().ButtonGetShapeFile.UserClick();
    EXPECT_TRUE(f().PanelFileShape.Visible());
    EXPECT_TRUE(f().FileListBoxShape1.Visible() && f().FileListBoxShape2.Visible());

    // Nothing chosen: both messages, and no pattern to save.
    f().Button18.UserClick();
    // Both missing choices are reported in one go; the first does not hide the second.
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"   Error!   |No file for pattern 1 selected",
                                                 "   Error!   |No file for pattern 2 selected"}));
    EXPECT_FALSE(std::filesystem::exists("test.dat"));
    EXPECT_EQ(st().PatternGrid[0][2][2], 5) << "the grids are not loaded";

    // A malformed file is refused whole: nothing is taken.
    script.log.clear();
    ASSERT_TRUE(f().FileListBoxShape1.UserSelect("bad.pa1"));
    ASSERT_TRUE(f().FileListBoxShape2.UserSelect("b.pa2"));
    f().Button18.UserClick();
    ASSERT_EQ(script.log.size(), 1u);
    EXPECT_NE(script.log[0].text.find("bad.pa1\", line 2"), std::string::npos) << script.log[0].text;
    EXPECT_EQ(st().ShapeFile1, "");
    // "b.pa2" is well formed, yet it is not taken either: with both patterns in use, the files
    // count together or not at all.
    EXPECT_EQ(st().ShapeFile2, "");
    EXPECT_EQ(st().PatternGrid[0][2][2], 5);

    script.log.clear();
    // Only the first list is chosen anew; "b.pa2" is still selected in the second from the attempt
    // before.
    ASSERT_TRUE(f().FileListBoxShape1.UserSelect("a.pa1"));
    // The name is typed without an extension, and the pattern goes to "shrubs.dat". In it 1 stands
    // for pattern 1, 2 for pattern 2 and 3 for a cell that both occupy, as (2, 1) does.
    f().Edit9.UserType("shrubs");
    f().Button18.UserClick();
    EXPECT_TRUE(script.log.empty());
    EXPECT_FALSE(f().PanelFileShape.Visible());
    EXPECT_EQ(st().ShapeFile1, "a.pa1");
    EXPECT_EQ(st().ShapeFile2, "b.pa2");
    // Rows are x: (1,1) pattern 1, (2,1) both, (3,2) pattern 2.
    EXPECT_EQ(ReadFile("shrubs.dat"), "1 3 1 2  \n 1  0 \n 3  0 \n 0  2 \n");

    // "1shape" forgets the pattern-2 file; a name with a folder is refused.
    script.log.clear();
    st().ShapeMode = "1shape";
    f().ButtonGetShapeFile.UserClick();
    EXPECT_FALSE(f().FileListBoxShape2.Visible());
    EXPECT_FALSE(f().LabelShape2.Visible());
    f().Edit9.UserType("../up");
    f().Button18.UserClick();
    // The pattern-2 file is forgotten although the save itself is refused.
    EXPECT_EQ(st().ShapeFile2, "");
    EXPECT_EQ(Boxes(), std::vector<std::string>{"   Error!   |Type a file name without folders for the pattern."});
    EXPECT_FALSE(std::filesystem::exists("../up.dat"));
    f().Button19.UserClick();
    EXPECT_FALSE(f().PanelFileShape.Visible());
}

// An object file whose numbers do not fit the grid is refused in the panel
// at its line; the run would otherwise place objects from wrapped offsets.
// So is a file without objects (an empty pattern) and one whose objects
// share a cell (the observed pattern would hold that cell once, every
// simulation twice).
TEST_F(ShapeHandlersTest, ObjectFilesWithValuesBeyondTheGridAreRefusedAtTheirLine) {
    st().GridNX = 3;
    st().GridNY = 2;
    SetLength(st().PatternGrid, 2, 9, 8);
    st().ShapeMode = "1shape";
    struct Case {
        const char *file, *text, *says;
    };
    for (const Case& c : {
             Case{"wide.pa1", "1\n     1      1 95999999999      0      1    1    1 \n",
                  "File \"wide.pa1\", line 2: expected the width of object 1, but 95999999999 is too large"},
             Case{"far.pa1", "1\n 95999999999      1      0      0      1    1    1 \n",
                  "File \"far.pa1\", line 2: expected X0 of object 1, but 95999999999 is too large"},
             Case{"low.pa1", "1\n     1 -2147483648      0      0      1    1    1 \n",
                  "File \"low.pa1\", line 2: Y0 of object 1 is -2147483648; it must lie in 0..2"},
             Case{"none.pa1", "0\n", "File \"none.pa1\", line 1: the file lists no object"},
             Case{"overlap.pa1",
                  "3\n     1      1      0      0      1    1    1 \n     1      1      1      0      2    1    1    2    1 \n"
                  "     3      2      0      0      1    3    2 \n",
                  "File \"overlap.pa1\", line 3: cell (1, 1) of object 2 is also a cell of object 1; the objects of a "
                  "file do not overlap"},
             Case{"twice.pa1", "1\n     1      1      1      0      3    1    1    2    1    1    1 \n",
                  "File \"twice.pa1\", line 2: cell (1, 1) of object 1 is listed twice"},
         }) {
        SCOPED_TRACE(c.file);
        WriteFile(c.file, c.text);
        script.log.clear();
        f().ButtonGetShapeFile.UserClick();
        // The file was written a moment ago, so the list is read again before the file is chosen.
        f().FileListBoxShape1.Refresh();
        ASSERT_TRUE(f().FileListBoxShape1.UserSelect(c.file));
        f().Button18.UserClick();
        ASSERT_EQ(script.log.size(), 1u);
        // The message is only searched for the expected words, so text around them does not
        // matter.
        EXPECT_NE(script.log[0].text.find(c.says), std::string::npos) << script.log[0].text;
        EXPECT_EQ(st().ShapeFile1, "") << "the file is not taken";
    }
}

}  // namespace
