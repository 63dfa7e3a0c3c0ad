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

// The intensity view of a list in a grid draws the points in the colours of
// the legend beside it: pattern 1 as its swatch, pattern 2 and both as theirs.
TEST_F(ValueMapsTest, IntensityViewDrawsThePointsAsTheLegendSays) {
    WriteFile("pts.dat", "1 10 1 10 3\n2 2 1 0\n5 5 0 1\n8 8 1 1\n");
    std::string intensity = "1 10 1 10 100 1.0000\n";
    for (int x = 1; x <= 10; ++x)
        for (int y = 1; y <= 10; ++y) intensity += std::to_string(x) + " " + std::to_string(y) + " 1 0.5\n";
    WriteFile("pts.int", intensity);
    Choose("pts.dat");
    f().RadioButtonList.UserClick();
    f().RadioButtonMultiple.UserClick();
    f().ButtonStart.UserClick();
    f().CheckBoxConfidence.UserClick();
    f().CheckBoxMHeterogeneity.UserClick();
    f().CheckBoxIntFile.UserClick();
    f().FileListBox4.Refresh();
    ASSERT_TRUE(f().FileListBox4.UserSelect("pts.int"));
    script.log.clear();
    f().ButtonOKfromfile.UserClick();
    ASSERT_EQ(script.log.size(), 1u);
    EXPECT_NE(script.log[0].text.find("first-order intensity"), std::string::npos) << script.log[0].text;
    ASSERT_TRUE(f().PanelLegendePP.Showing());
    // Five pixels a cell: the centre of cell (x, y) is pixel 5x - 3.
    const Bitmap& view = f().MapIndex.Picture();
    EXPECT_EQ(view.Pixel(7, 7), f().Shape3.BrushColor()) << f().Label33.Caption();
    EXPECT_EQ(view.Pixel(22, 22), f().Shape2.BrushColor()) << f().Label34.Caption();
    EXPECT_EQ(view.Pixel(37, 37), f().Shape4.BrushColor()) << f().Label35.Caption();
}

}  // namespace
