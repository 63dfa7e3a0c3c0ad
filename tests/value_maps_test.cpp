// Value maps as a run draws them: which colour each kind of cell gets, what
// the colour scale spans and what its legend reads.
#include <gtest/gtest.h>

#include <string>

#include "support/app_test.h"

namespace {

constexpr Color kBlue{0, 0, 255};      // the spectral scale's low end
constexpr Color kMagenta{255, 0, 255};  // its high end
constexpr Color kNoData{20, 20, 20};

struct ValueMapsTest : AppTest {
    // Cell (x, y) of a cell map drawn without rotation: one pixel each, inside a frame of one.
    static Color Cell(const Image& map, int x, int y) { return map.Picture().Pixel(x, y); }
    void Choose(const std::string& file) {
        f().FileListBox1.Refresh();
        ASSERT_TRUE(f().FileListBox1.UserSelect(file));
    }
};

// A list over an irregular study area, shape cell (2, 1): the shape in white,
// no data and the cells outside (listed or not) in the no-data colour, the
// distances on the scale from the nearest (1) to the farthest (sqrt 8).
TEST_F(ValueMapsTest, DistanceMapColoursShapeNoDataAndOutsideApart) {
    WriteFile("stream.dat",
              "1 4 1 3 11\n"
              "1 1 1 0\n2 1 1 1\n3 1 1 0\n4 1 1 -9999\n"
              "1 2 1 0\n2 2 -1 0\n3 2 1 0\n"
              "1 3 1 0\n2 3 1 0\n3 3 1 0\n4 3 1 0\n");  // (4, 2) unlisted
    Choose("stream.dat");
    f().RadioButtonList.UserClick();
    f().RadioButtonhab.UserClick();
    f().RadioButtonDist.SetChecked(true);  // the mode's selector is never shown
    script.log.clear();
    f().ButtonStart.UserClick();
    ASSERT_TRUE(script.log.empty()) << script.log.front().text;
    const Image& map = f().MapIndex;
    const struct {
        int x, y;
        Color colour;
        const char* what;
    } cells[] = {
        {2, 1, Color{255, 255, 255}, "the shape"},
        {4, 1, kNoData, "no data (-9999)"},
        {2, 2, colors::Black, "listed outside the study area"},
        {4, 2, colors::Black, "unlisted, outside the irregular study area"},
        {1, 1, kBlue, "distance 1, the nearest"},
        {3, 1, kBlue, "distance 1"},
        {4, 3, kMagenta, "distance sqrt 8, the farthest"},
    };
    for (const auto& c : cells) EXPECT_EQ(Cell(map, c.x, c.y), c.colour) << c.what;
    EXPECT_EQ(f().Label10.Caption(), "1");
    EXPECT_EQ(f().Label9.Caption(), "2.83");
}

// The running mean's scale spans the cells with a mean, not the 0 that the
// cells outside the study area hold; the legend names its ends.
TEST_F(ValueMapsTest, RunningMeanScaleSpansTheCellsWithDataAndTheLegendNamesItsEnds) {
    // 3 x 2 cells, (2, 1) outside; circle of radius 1: means 1.5, 2.33, -, 4, 5.5, 5.
    WriteFile("grid.dat", "1 3 1 2\n1 2\n-1 4\n5 6\n");
    Choose("grid.dat");
    f().RadioButtonRunningMean.UserClick();
    f().RadioButtonCircle.UserClick();
    f().EditRmin.UserType("1");
    f().EditRmax.UserType("1");
    script.log.clear();
    f().ButtonStart.UserClick();
    ASSERT_TRUE(script.log.empty()) << script.log.front().text;
    ASSERT_DOUBLE_EQ(st().CellValueMin, 0) << "the cell outside holds 0";
    EXPECT_EQ(Cell(f().MapIndex, 1, 1), kBlue) << "the smallest mean, 1.5";
    EXPECT_EQ(Cell(f().MapIndex, 3, 1), kMagenta) << "the largest mean, 5.5";
    EXPECT_EQ(Cell(f().MapIndex, 2, 1), colors::Black) << "outside";
    EXPECT_EQ(f().Label9.Caption(), "5.5");
    EXPECT_EQ(f().Label10.Caption(), "1.5");
    EXPECT_TRUE(f().PanelColor.Showing());
    // The data map keeps the scale of the data, 1 to 6.
    EXPECT_EQ(Cell(f().OriginalMap, 1, 1), kBlue);
    EXPECT_EQ(Cell(f().OriginalMap, 3, 2), kMagenta);
}

}  // namespace
