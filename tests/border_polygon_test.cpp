// The study area of point data from a border line.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "data/border_polygon.h"
#include "data/temp_files.h"
#include "platform/errors.h"
#include "support/temp_dir.h"
#include "model/app.h"

namespace {

// A 10 x 10 grid of unit cells over 0..10; the square border (2,2)-(7,7)
// lies on the cells 3..8, its inside on 4..7.
struct BorderTest : TempDirTest {
    // The base class comes first, as the files written below use relative names. The arrays have
    // 11 entries per axis because cells count from 1 to 10 and index 0 is spare. The counts must
    // be in the grid before WriteCountTempFiles stores them for the build.
    void SetUp() override {
        TempDirTest::SetUp();
        app = std::make_unique<App>(MakeHeadlessHooks(script));
        State& s = st();
        s.CellSize = 1.0;
        s.GridNX = s.GridNY = 10;
        SetLength(s.PatternGrid, 2, 11, 11);
        SetLength(s.StudyMask, 11, 11);
        s.PatternGrid[0][5][5] = 150;  // inside the square
        s.PatternGrid[1][6][6] = 2;
        s.PatternGrid[1][10][10] = 1;  // outside
        WriteCountTempFiles(s);
        Square(true);
        Data(5.5, 5.5);
    }
    void TearDown() override {
        // The application goes before the base class cleans up, so it never outlives its
        // directory.
        app.reset();
        TempDirTest::TearDown();
    }
    State& st() { return app->st; }
    static void Square(bool closed) {
        // The first line is the number of vertices. A closed border repeats its first vertex,
        // hence 5 for a square; without the repeat, the side from (2,7) back to (2,2) is not in
        // the file.
        WriteFile("border.shp", std::string(closed ? "5" : "4") + "\n2 2\n7 2\n7 7\n2 7\n" + (closed ? "2 2\n" : ""));
    }
    static void Data(double x0, double y0) {
        // The point on the second line is the seed of the fill: its place decides which side of
        // the line becomes the study area.
        WriteFile("points.dat", "0 10 0 10 3\n" + std::to_string(x0) + " " + std::to_string(y0) + " 1\n");
    }
    void Build() { BuildMaskFromPolygon(*app->Form1, "border.shp", "points.dat"); }
    // Sums the mask over a square block, which equals the number of marked cells as long as marks
    // are 1.
    int Cells(int lo, int hi) {
        int n = 0;
        for (int x = lo; x <= hi; ++x)
            for (int y = lo; y <= hi; ++y) n += st().StudyMask[x][y];
        return n;
    }
    HeadlessScript script;
    std::unique_ptr<App> app;
};

TEST_F(BorderTest, ClosedSquareGivesItsCellsAndTheCellList) {
    // -1 means that no answer is stored yet, so the build may ask; 0 and 1 stand for a stored no
    // and yes.
    st().InvertMaskAnswer = -1;
    Build();
    EXPECT_TRUE(script.log.empty()) << "most points lie inside: no question";
    // Coordinate 2 falls into cell 3 and 7 into cell 8, so the square spans 6 x 6 = 36 cells: 16
    // inside and 20 on the line, which counts as study area.
    EXPECT_EQ(st().DataCellCount, 36);
    EXPECT_EQ(Cells(3, 8), 36);
    EXPECT_EQ(st().StudyMask[2][5], 0);
    EXPECT_EQ(st().StudyMask[9][5], 0);
    EXPECT_EQ(st().OutputBaseName, "tempshape");
    EXPECT_EQ(st().PolygonX.size(), 7u);  // 0 unused, vertices 1..5, then vertex 1 again
    const std::string shape = ReadFile("tempshape.dat");
    EXPECT_EQ(shape.substr(0, shape.find('\n') + 1), "1 10 1 10  36\n");
    EXPECT_NE(shape.find("\n   5    5 150   0\n"), std::string::npos) << "a blank before a count of 100";
    EXPECT_NE(shape.find("\n   6    6   0   2\n"), std::string::npos);

    // The cell list read back reduces the patterns to the study area.
    st().PatternGrid[0][1][1] = 9;
    // The stray 9 at (1,1) and the point at (10,10) are not in the list, so reading must clear
    // them as well as restore the listed cells.
    ReadShapeTempFile(app->st);
    EXPECT_EQ(st().PatternGrid[0][5][5], 150);
    EXPECT_EQ(st().PatternGrid[1][6][6], 2);
    EXPECT_EQ(st().PatternGrid[0][1][1], 0);
    EXPECT_EQ(st().PatternGrid[1][10][10], 0);
}

TEST_F(BorderTest, AnUnclosedLineLetsTheFillLeakOut) {
    Square(false);
    st().InvertMaskAnswer = -1;
    Build();
    // The fill passes the open side and reaches the whole 10 x 10 grid, line cells included.
    EXPECT_EQ(st().DataCellCount, 100);
}

TEST_F(BorderTest, SeedOutsideTheLineAsksToInvertAndKeepsTheAnswer) {
    Data(9.5, 9.5);  // the first point lies outside the square
    struct Case { int answer, cells, stored; };
    // The fill now covers the 64 cells outside plus the 20 of the line, 84 in all, while 152 of
    // the 153 points lie within the square. Inverting leaves the 4 x 4 = 16 inner cells, so the
    // line belongs to whichever side was filled.
    for (const Case c : {Case{IDYES, 16, 1}, Case{IDNO, 84, 0}}) {
        script.log.clear();
        script.answers = {c.answer};
        // The answer of the previous case was stored and would suppress the question, so it is
        // reset each time.
        st().InvertMaskAnswer = -1;
        Build();
        ASSERT_EQ(script.log.size(), 1u);
        EXPECT_EQ(script.log[0].text, "More than 80% of the points are outside the study region. Invert?");
        EXPECT_EQ(script.log[0].caption, "   Error!!   ");
        EXPECT_EQ(script.log[0].buttons, MB_YESNO);
        EXPECT_EQ(st().MessageResult, c.answer);
        EXPECT_EQ(st().InvertMaskAnswer, c.stored);
        EXPECT_EQ(st().DataCellCount, c.cells);
    }
    // A stored yes inverts later builds without asking, whatever the ratio.
    script.log.clear();
    st().InvertMaskAnswer = 1;
    Data(5.5, 5.5);
    Build();
    EXPECT_TRUE(script.log.empty());
    // The last case answered no, so this yes must have been set by the build itself, without a
    // message box.
    EXPECT_EQ(st().MessageResult, IDYES);
    EXPECT_EQ(st().DataCellCount, 100 - 36);
}

TEST_F(BorderTest, MarkMaskCellClampedMovesOneCoordinateOnly) {
    Build();
    // An empty mask makes the marks countable. One coordinate out of range is moved to the nearest
    // edge, -2 to 0 and 99 to 10; with both out of range nothing is marked, so three calls leave
    // two marks.
    st().StudyMask.assign(11, std::vector<std::uint8_t>(11, 0));
    MarkMaskCellClamped(st(), -2, 5);
    MarkMaskCellClamped(st(), 4, 99);
    MarkMaskCellClamped(st(), -2, -2);
    EXPECT_EQ(st().StudyMask[0][5], 1);
    EXPECT_EQ(st().StudyMask[4][10], 1);
    EXPECT_EQ(Cells(0, 10), 2);
}

TEST_F(BorderTest, BadBorderFileLeavesTheStudyAreaIntact) {
    st().InvertMaskAnswer = -1;
    Build();
    // A good build comes first, so that the copies hold a real study area and a failed build
    // cannot pass by leaving an empty one.
    const auto mask = st().StudyMask;
    const auto grid = st().PatternGrid;
    // In turn: an empty file, a coordinate that is no number, too few vertices, fewer vertices
    // than announced, and a negative count.
    for (const char* text : {"", "5\n2 2\n7 x\n7 7\n2 7\n2 2\n", "2\n2 2\n7 2\n", "9\n2 2\n7 2\n7 7\n", "-4\n"}) {
        SCOPED_TRACE(text);
        WriteFile("border.shp", text);
        EXPECT_THROW(Build(), FileError);
        EXPECT_EQ(st().StudyMask, mask);
        EXPECT_EQ(st().PatternGrid, grid);
        EXPECT_EQ(st().DataCellCount, 36);
    }
    EXPECT_THROW(BuildMaskFromPolygon(*app->Form1, "missing.shp", "points.dat"), FileError);
    WriteFile("tempp1.dat", "1 10 1 10\n1 2\n");  // a temporary file that fails after the line was drawn
    // This border is valid and larger than the first, so a mask replaced before the failure would
    // differ from the copy.
    WriteFile("border.shp", "5\n1 1\n8 1\n8 8\n1 8\n1 1\n");
    EXPECT_THROW(Build(), FileError);
    EXPECT_EQ(st().StudyMask, mask);
    EXPECT_EQ(st().GridNX, 10);
}

}  // namespace

namespace {

// Point coordinates with an irregular study area, chosen and run through the window.
struct BorderRunTest : TempDirTest {
    void SetUp() override {
        TempDirTest::SetUp();
        std::filesystem::copy_file(std::filesystem::path(TESSAVO_EXAMPLES_DIR) / "oaks_coordinates.dat",
                                   "oaks_coordinates.dat");
        WriteFile("square.shp", "5\n20 20\n80 20\n80 80\n20 80\n20 20\n");
        app = std::make_unique<App>(MakeHeadlessHooks(script));
    }
    void TearDown() override {
        app.reset();
        TempDirTest::TearDown();
    }
    HeadlessScript script;
    std::unique_ptr<App> app;
};

// Follows the order of a user: data file, coordinate format, grid, irregular region, border file,
// run. The panel with the border files must be showing before one is picked from it.
TEST_F(BorderRunTest, RunReducesThePointsToTheBorderedArea) {
    TForm1& f = *app->Form1;
    ASSERT_TRUE(f.FileListBox1.UserSelect("oaks_coordinates.dat"));
    f.RadioButtonList.UserClick();
    f.RadioButtonPunkte.UserClick();
    f.ButtonOKChangeGrid.UserClick();
    f.RadioButtonhab.UserClick();
    ASSERT_TRUE(f.PanelShape.Showing());
    ASSERT_TRUE(f.FileListBoxShape.UserSelect("square.shp"));
    f.Button20.UserClick();
    f.ButtonStart.UserClick();
    // The question about inverting is tolerated; any other message means that a step of the run
    // failed.
    for (const auto& b : script.log)
        if (b.text.find("Invert?") == std::string::npos) ADD_FAILURE() << b.caption << "|" << b.text;
    const State& st = app->st;
    ASSERT_EQ(st.CellSize, 1.0);
    // Coordinates 20 and 80 fall into cells 21 and 81, and 81 - 21 + 1 = 61 per side.
    EXPECT_EQ(st.DataCellCount, 61 * 61) << "cells 21..81 of the line and its inside";
    for (int x = 1; x <= st.GridNX; ++x)
        for (int y = 1; y <= st.GridNY; ++y)
            if (st.StudyMask[x][y] == 0) EXPECT_EQ(st.PatternGrid[0][x][y] + st.PatternGrid[1][x][y], 0) << x << "," << y;
    EXPECT_TRUE(f.PlotCorrelation.Showing());
}

}  // namespace
