// "Point" approximation of objects of real shape through the window: each
// object becomes one point at its centre cell, in the observed pattern and in
// every simulation, also where centres share or touch a cell.
#include <gtest/gtest.h>

#include <sstream>
#include <utility>
#include <vector>

#include "data/objects.h"
#include "support/app_test.h"

namespace {

// Two U-shaped objects of 17 cells, each holding a one-cell object. The
// centre of the first U is the cell of its inner object (4, 4); the centre of
// the second (12, 4) touches its inner object (12, 3). Line x of the coded
// map holds the cells y = 1..8 (code 7: pattern 1).
std::string TwoUsWithInnerObjects() {
    std::vector<std::pair<int, int>> cells = {{4, 4}, {12, 3}};
    for (int dx : {0, 8}) {
        for (int y = 1; y <= 6; ++y) cells.push_back({1 + dx, y}), cells.push_back({7 + dx, y});
        for (int x = 2; x <= 6; ++x) cells.push_back({x + dx, 6});
    }
    int code[17][9] = {};
    for (const auto& [x, y] : cells) code[x][y] = 7;
    std::ostringstream s;
    s << "1 16 1 8\n";
    for (int x = 1; x <= 16; ++x) {
        for (int y = 1; y <= 8; ++y) s << code[x][y] << " ";
        s << "\n";
    }
    return s.str();
}

struct ShapePointApproximationTest : AppTest {};

TEST_F(ShapePointApproximationTest, EveryObjectIsOnePointAtItsCentreCell) {
    WriteFile("two_us.dat", TwoUsWithInnerObjects());
    f().FileListBox1.Refresh();
    ASSERT_TRUE(f().FileListBox1.UserSelect("two_us.dat"));
    f().CheckBoxConfidence.UserClick();
    f().EditAnzRep.UserType("9");
    f().CheckBoxSPat1Shape.UserClick();
    f().CheckBoxApproxPoint.UserClick();
    f().RadioButtonTEC.UserClick();
    f().RadioButtonS12Random.UserClick();
    // One point per cell: no two placed objects share a cell, so each
    // realisation shows every object placed.
    f().CheckBoxSOnePoint.UserClick();
    script.log.clear();
    f().ButtonStart.UserClick();
    for (const auto& b : script.log) ADD_FAILURE() << b.caption << "|" << b.text;

    // The four objects in the order found, each one cell at its centre.
    const auto objects = ReadObjectFile("temppatch1.dat", 16, 8);
    ASSERT_EQ(objects.size(), 4u);
    const std::pair<int, int> centres[] = {{4, 4}, {4, 4}, {12, 4}, {12, 3}};
    for (std::size_t i = 0; i < objects.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(objects[i].NCells, 1);
        EXPECT_EQ(std::make_pair(objects[i].CellX[0], objects[i].CellY[0]), centres[i]);
    }
    // The observed pattern: two points in (4, 4), one in each of (12, 3) and (12, 4).
    ASSERT_EQ(st().SimulationCount, 9);
    EXPECT_EQ(st().SimPoints1[0], 4);
    for (int s = 1; s <= 9; ++s) EXPECT_EQ(st().SimPoints1[s], 4) << "simulation " << s;
}

}  // namespace
