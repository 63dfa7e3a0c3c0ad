// Distance map: the transform against the exhaustive search, and the run.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "grid/distance_analysis.h"
#include "support/app_test.h"

namespace {

// Layer 0 holds -1 for a cell outside the study area, layer 1 a value above 0 for a shape cell.
// Cells are numbered from 1 to nx and 1 to ny, and a fresh grid has no shape cell.
Grid3<double> Cells(int nx, int ny) {
    Grid3<double> cd;
    SetLength(cd, 2, nx + 6, ny + 6);
    return cd;
}

TEST(DistanceMapGridTest, EqualsTheExhaustiveSearchOnRandomGrids) {
    std::mt19937 gen(11);
    for (int round = 0; round < 60; ++round) {
        // Sides from 1 to 40, so grids of a single row or column are covered too.
        const int nx = 1 + gen() % 40, ny = 1 + gen() % 40;
        // Shape cells take 1 to 30 percent and outside cells 0 to 30 percent; a small, sparse grid
        // may hold no shape cell at all.
        const int shapeShare = 1 + gen() % 30, outsideShare = gen() % 4;
        Grid3<double> cd = Cells(nx, ny);
        for (int x = 1; x <= nx; ++x)
            for (int y = 1; y <= ny; ++y) {
                cd[0][x][y] = static_cast<int>(gen() % 10) < outsideShare ? -1 : 1;
                cd[1][x][y] = static_cast<int>(gen() % 100) < shapeShare ? 1 + gen() % 3 : 0;
            }
        SCOPED_TRACE("round " + std::to_string(round));
        Grid2<double> fast, threaded, literal;
        SetLength(fast, nx + 6, ny + 6);
        threaded = literal = fast;
        ASSERT_TRUE(DistanceMapGrid(cd, nx, ny, fast, 1));
        ASSERT_TRUE(DistanceMapGrid(cd, nx, ny, threaded, 3));
        DistanceMapLiteral(cd, nx, ny, literal);
        for (int x = 1; x <= nx; ++x)
            for (int y = 1; y <= ny; ++y) {
                // Compared exactly, without a tolerance: neither the method nor the thread count
                // may change a single bit of the distance.
                ASSERT_EQ(fast[x][y], literal[x][y]) << x << "," << y;
                ASSERT_EQ(threaded[x][y], literal[x][y]) << x << "," << y;
            }
    }
}

TEST(DistanceMapGridTest, OneShapeCellAndNone) {
    Grid3<double> cd = Cells(7, 7);
    for (int x = 1; x <= 7; ++x)
        for (int y = 1; y <= 7; ++y) cd[0][x][y] = 1;
    cd[0][1][7] = -1;  // outside
    Grid2<double> out;
    SetLength(out, 13, 13);
    DistanceMapGrid(cd, 7, 7, out, 2);
    for (int x = 1; x <= 7; ++x)
        for (int y = 1; y <= 7; ++y) EXPECT_EQ(out[x][y], 100000) << "no shape cell: also outside";
    cd[1][4][4] = 2;
    cd[0][4][4] = -1;  // a shape cell outside the study area is still a shape cell
    // The same output grid is used again, so no 100000 of the first call may survive.
    DistanceMapGrid(cd, 7, 7, out, 2);
    EXPECT_EQ(out[4][4], 0);
    EXPECT_EQ(out[4][5], 1);
    EXPECT_DOUBLE_EQ(out[5][5], std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(out[7][7], std::sqrt(18.0));
    // Once a shape cell exists, an outside cell without a shape gets -1 instead of 100000.
    EXPECT_EQ(out[1][7], -1);
}

struct DistanceRunTest : AppTest {};

TEST_F(DistanceRunTest, TheRunDrawsTheMapAndHearsStop) {
    // 4 x 3 cells with one shape cell in (2, 2); (4, 1) outside.
    WriteFile("shape.dat", "1 4 1 3\n0 0 0\n0 1 0\n0 0 0\n-1 0 0\n");
    f().FileListBox1.Refresh();
    ASSERT_TRUE(f().FileListBox1.UserSelect("shape.dat"));
    f().RadioButtonDist.SetChecked(true);  // invisible in the window: set from code
    f().ButtonStart.UserClick();
    EXPECT_TRUE(script.log.empty()) << script.log[0].text;
    EXPECT_EQ(st().AnalysisMode, "dist");
    EXPECT_EQ(st().CellValue[2][2], 0);
    EXPECT_EQ(st().CellValue[4][1], -1);
    // From (2, 2) to (4, 3): 2 * 2 + 1 * 1 = 5, the longest distance inside the area.
    EXPECT_DOUBLE_EQ(st().CellValue[4][3], std::sqrt(5.0));
    // The marker -1 counts for the minimum of the map, but not for DataMin below.
    EXPECT_EQ(st().CellValueMin, -1);
    EXPECT_DOUBLE_EQ(st().CellValueMax, std::sqrt(5.0));
    EXPECT_EQ(st().Scale, 4);
    EXPECT_EQ(st().DataCellCount, 11);
    EXPECT_EQ(st().DataMax, 1);
    EXPECT_EQ(st().DataMin, 0);
    EXPECT_TRUE(f().MapIndex.Visible());
    EXPECT_FALSE(f().Progress.Visible());

    // Stop at the first turn: a message, no map.
    f().MapIndex.Hide();
    // Stop is clicked from inside the run, while it is still working.
    script.onTurn = [&](int) { f().ButtonStop.UserClick(); };
    f().ButtonStart.UserClick();
    ASSERT_EQ(script.log.size(), 1u);
    EXPECT_EQ(script.log[0].text, "Stopped: the distance map is not complete and is not drawn.");
    EXPECT_FALSE(f().MapIndex.Visible());
    EXPECT_FALSE(st().RunInProgress);
}

}  // namespace
