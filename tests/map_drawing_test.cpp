// Point maps, cell maps, orientations, the "Apply" button and the zoom bars.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "model/app.h"
#include "ui/colour_scale.h"
#include "ui/map_drawing.h"

namespace {

constexpr Color kRed{255, 0, 0};
// Circles of pattern 2 are drawn in this green. The cell maps give a cell with pattern 2 alone (0,
// 150, 0), so the two colours cannot be exchanged in the checks.
constexpr Color kGreen{0, 128, 0};
constexpr Color kNoData{20, 20, 20};

// Fixture around a whole headless App. The order of the members matters: script has to exist
// before app, whose hooks are built on it, and f and st are references into app. Tests write their
// input to st, and the drawing functions called with f leave their results there too.
struct MapTest : TempDirTest {
    HeadlessScript script;
    App app{MakeHeadlessHooks(script)};
    TForm1& f = *app.Form1;
    State& st = app.st;

    // A grid of nx by ny cells, all inside the study area, nothing in it.
    void Grid(int nx, int ny, const std::string& mode) {
        // Puts the state in place by hand instead of reading a data file. Each call also sets
        // zoom, cell size, orientation, palette and data format back to these values, so a test
        // has to change them after Grid and not before. The largest counts and FitCounter are not
        // touched.
        st.GridNX = nx;
        st.GridNY = ny;
        st.CellSize = 1;
        st.MapSizePx = 400;
        st.ScreenSize = "large";
        st.AnalysisMode = mode;
        st.DataFormat = "matrix";
        st.PointSizeScale = 0.5;
        st.ZoomFactor = 1;
        st.MapOrientation = 1;
        st.ColourScheme = 5;
        // Cells are numbered from 1, so the last index used is nx, and a length of nx + 1 is the
        // least that holds it. PatternGridCopy gets just that; the other arrays have room to
        // spare.
        SetLength(st.PatternGrid, 2, nx + 6, ny + 6);
        SetLength(st.PatternGridCopy, 2, nx + 1, ny + 1);
        SetLength(st.CellData, 2, nx + 6, ny + 6);
        SetLength(st.CellValue, nx + 6, ny + 6);
        SetLength(st.StudyMask, nx + 6, ny + 6);
        for (int x = 1; x <= nx; ++x)
            for (int y = 1; y <= ny; ++y) st.StudyMask[x][y] = 1;
    }
    // Grey of cell value v in palette 1, with data range 0..1.
    static Color Grey(double v) {
        // v has to be scaled to 0..1 by the caller: a value of 5 in the range 0..7 is asked for as
        // Grey(5 / 7.0). ValueToColor hands the colour back through c.
        Color c{};
        ValueToColor(1, c, v);
        return c;
    }
};

// Cells of a 4 by 2 grid in every orientation; each cell has its own grey.
TEST_F(MapTest, OrientationsPlaceCellsByTheTable) {
    Grid(4, 2, "map");
    st.DataMin = 0;
    st.DataMax = 7;
    // The values run from 0 to 7 without a repeat: cell (1, 1) gets 0, (3, 2) gets 2 * 2 + 1 = 5
    // and (4, 1) gets 3 * 2 + 0 = 6. A misplaced cell therefore shows as a wrong grey.
    for (int x = 1; x <= 4; ++x)
        for (int y = 1; y <= 2; ++y) st.CellData[1][x][y] = (x - 1) * 2 + (y - 1);
    struct Case {
        int code;
        // Column and row at which the cells (1, 1), (3, 2) and (4, 1) have to appear.
        MapPixel c11, c32, c41;
    };
    // Code 3 is the half turn: cell (x, y) goes to column 5 - x and row 3 - y, so (1, 1) lands on
    // (4, 2), (3, 2) on (2, 1) and (4, 1) on (1, 2). Code 2 exchanges column and row, and code 5
    // turns only the column round.
    const Case cases[] = {
        {1, {1, 1}, {3, 2}, {4, 1}}, {2, {1, 1}, {2, 3}, {1, 4}}, {3, {4, 2}, {2, 1}, {1, 2}},
        {4, {2, 4}, {1, 2}, {2, 1}}, {5, {4, 1}, {2, 2}, {1, 1}}, {6, {2, 1}, {1, 3}, {2, 4}},
        {7, {1, 2}, {3, 1}, {4, 2}}, {8, {1, 4}, {2, 2}, {1, 1}},
    };
    for (const Case& c : cases) {
        st.MapOrientation = c.code;
        DrawGridMap(f, 1);
        const Bitmap& b = f.OriginalMap.Picture();
        const bool even = c.code % 2 == 0;
        // One pixel per cell plus a border of one pixel on each side: 4 + 2 = 6 by 2 + 2 = 4. Even
        // codes exchange columns and rows, and the size with them.
        EXPECT_EQ(b.Width(), even ? 4 : 6) << c.code;
        EXPECT_EQ(b.Height(), even ? 6 : 4) << c.code;
        // The border takes column 0 and row 0, so a cell position counted from 1 is the pixel
        // position without any offset.
        EXPECT_EQ(b.Pixel(c.c11.column, c.c11.row), Grey(0)) << c.code;
        EXPECT_EQ(b.Pixel(c.c32.column, c.c32.row), Grey(5 / 7.0)) << c.code;
        EXPECT_EQ(b.Pixel(c.c41.column, c.c41.row), Grey(6 / 7.0)) << c.code;
        EXPECT_TRUE(f.OriginalMap.Stretch());
    }
}

TEST_F(MapTest, ApplyReadsTheOrientationPanel) {
    Grid(4, 2, "map");
    st.DataMin = 0;
    st.DataMax = 1;
    st.CellData[1][1][1] = 1;  // magenta in the spectral scale
    f.RadioButtonRotate180.SetChecked(true);
    // The click takes the whole road: the options are read from the panel, then the map is drawn.
    // In the half turn of a 4 by 2 grid cell (1, 1) moves to (4, 2), where its magenta is looked
    // for below.
    f.Button2.UserClick();
    EXPECT_EQ(st.MapOrientation, 3);
    EXPECT_EQ(st.ColourScheme, 5);
    EXPECT_EQ(f.OriginalMap.Picture().Pixel(4, 2), (Color{255, 0, 255}));
    EXPECT_TRUE(f.PanelMirrow.Visible());
    EXPECT_TRUE(f.PanelColor.Visible());
    EXPECT_TRUE(f.MapIndex.Visible());

    struct Case {
        RadioButton* rotation;
        bool mirror;
        RadioButton* palette;
        int code, scheme;
    };
    // The mirror box adds 4 to the code of the rotation: the half turn is 3 without it, as above,
    // and 7 with it. The scheme is the number in the name of the palette button.
    const Case cases[] = {{&f.RadioButtonRotate0, false, &f.RadioButton1, 1, 1},
                          {&f.RadioButtonRotate90, true, &f.RadioButton7, 6, 7},
                          {&f.RadioButtonRotate270, false, &f.RadioButton3, 4, 3},
                          {&f.RadioButtonRotate180, true, &f.RadioButton5, 7, 5}};
    for (const Case& c : cases) {
        // Nothing is reset between the cases, so each relies on a newly checked button releasing
        // the one checked before it in its group.
        c.rotation->SetChecked(true);
        f.CheckBoxMirrowy.SetChecked(c.mirror);
        c.palette->SetChecked(true);
        // Called directly and not through the Apply button, so the reading of the options is
        // tested apart from the drawing.
        ReadMapOptions(f);
        EXPECT_EQ(st.MapOrientation, c.code);
        EXPECT_EQ(st.ColourScheme, c.scheme);
    }
}

TEST_F(MapTest, ApplyShowsAFitSurfaceAsAMapAndKeepsTheMode) {
    Grid(3, 3, "pp");
    // With a fit present, Apply has to draw CellData even in mode "pp". The colour tells the two
    // sources apart: the pattern holds no points, and an empty cell inside the area would come out
    // as (235, 235, 235).
    st.FitCounter = 1;
    st.DataMin = 0;
    st.DataMax = 1;
    st.CellData[1][2][2] = 1;
    f.Button2.UserClick();
    EXPECT_EQ(st.AnalysisMode, "pp");
    EXPECT_EQ(f.OriginalMap.Picture().Pixel(2, 2), (Color{255, 0, 255}));  // data, not the pattern
    EXPECT_TRUE(script.log.empty());
}

TEST_F(MapTest, NoDataCellIsDarkGreyInEveryOrientation) {
    Grid(5, 3, "map");
    st.DataMin = 0;
    st.DataMax = 1;
    st.CellValueMin = 0;
    st.CellValueMax = 1;
    // -9999 marks a missing value. It lies below the range 0..1 and still must not get the colour
    // of the lowest value. It is set twice because the first map is drawn from CellData and the
    // index map from CellValue.
    st.CellData[1][2][1] = -9999;
    st.CellValue[2][1] = -9999;
    for (int code = 1; code <= 8; ++code) {
        st.MapOrientation = code;
        DrawGridMap(f, 5);
        DrawIndexMap(f, 5);
        // OrientedCell takes the size and the cell as they are before turning, 5 by 3 and (2, 1),
        // and gives the pixel for the code.
        const MapPixel p = OrientedCell(code, 5, 3, 2, 1);
        EXPECT_EQ(f.OriginalMap.Picture().Pixel(p.column, p.row), kNoData) << code;
        EXPECT_EQ(f.MapIndex.Picture().Pixel(p.column, p.row), kNoData) << code;
        // The neighbour (3, 1) holds a real 0 and gets the low end of the palette, so 0 must not
        // be taken for missing.
        const MapPixel q = OrientedCell(code, 5, 3, 3, 1);
        EXPECT_EQ(f.OriginalMap.Picture().Pixel(q.column, q.row), (Color{0, 0, 255})) << code;  // value 0
    }
}

TEST_F(MapTest, PatternCellsAndQuorbelColours) {
    Grid(3, 2, "pp");
    // Layer 0 is pattern 1 and layer 1 is pattern 2. A cell with both gets the sum of the two
    // colours: (255, 0, 0) and (0, 150, 0) give (255, 150, 0).
    st.PatternGridCopy[0][1][1] = 1;
    st.PatternGridCopy[1][2][1] = 1;
    st.PatternGridCopy[0][3][1] = 1;
    st.PatternGridCopy[1][3][1] = 1;
    st.StudyMask[3][2] = 0;
    DrawGridMap(f, 5);
    const Bitmap& b = f.OriginalMap.Picture();
    EXPECT_EQ(b.Pixel(1, 1), kRed);
    EXPECT_EQ(b.Pixel(2, 1), (Color{0, 150, 0}));
    EXPECT_EQ(b.Pixel(3, 1), (Color{255, 150, 0}));
    EXPECT_EQ(b.Pixel(1, 2), (Color{235, 235, 235}));
    EXPECT_EQ(b.Pixel(3, 2), colors::Black);

    // Equal counts everywhere: the colour of value 0, and no rotation.
    st.NullModel = "quorbel";
    st.QuorbelTogether = true;
    // PatternGridCopy still holds the points of the first part. Cell (2, 1) was green there and
    // has to be blue now, which shows that this map is not made from the copy.
    for (int x = 1; x <= 3; ++x)
        for (int y = 1; y <= 2; ++y) st.PatternGrid[0][x][y] = st.PatternGrid[1][x][y] = 3;
    st.StudyMask[1][1] = 0;
    st.StudyMask[3][2] = 1;
    // A rotation is asked for only to see it dropped. After a half turn cell (1, 1) of the 3 by 2
    // grid would lie at (3, 2), but its black is expected at (1, 1).
    st.MapOrientation = 3;
    DrawGridMap(f, 5);
    EXPECT_EQ(st.MapOrientation, 1);
    const Bitmap& q = f.OriginalMap.Picture();
    EXPECT_EQ(q.Pixel(1, 1), colors::Black);  // outside, unrotated
    EXPECT_EQ(q.Pixel(2, 1), (Color{0, 0, 255}));
    EXPECT_EQ(q.Pixel(3, 2), (Color{0, 0, 255}));  // inside again
    // 3 is the count of each single cell; the sum over the five cells inside the area would be 15.
    EXPECT_EQ(st.NumPoints1, 3);
}

// Cell (x, y) is centred in its cell, ((x - 0.5) c, (y - 0.5) c) from the
// margin; circles of half a cell need none.
TEST_F(MapTest, CirclesGrowWithTheCount) {
    Grid(10, 10, "pp");
    st.PatternGrid[0][2][2] = 4;  // red, radius 19 round (57, 57)
    st.PatternGrid[0][6][6] = 1;  // red, radius 9.5 round (209, 209)
    st.PatternGrid[0][8][3] = 2;  // equal radii: black
    st.PatternGrid[1][8][3] = 2;
    st.PatternGrid[0][4][8] = 1;  // green 19 with red 9.5 on top
    st.PatternGrid[1][4][8] = 4;
    const int turns = script.turns;
    DrawPatternMap(f, 5, "");
    EXPECT_DOUBLE_EQ(st.CellPx, 38);
    EXPECT_EQ(st.MapMarginPx, 0);
    EXPECT_EQ(st.MaxCellCount, 4);
    const Bitmap& b = f.OriginalMap.Picture();
    EXPECT_EQ(b.Pixel(57, 57), kRed);
    EXPECT_EQ(b.Pixel(57 + 16, 57), kRed);
    EXPECT_EQ(b.Pixel(209, 209), kRed);
    EXPECT_EQ(b.Pixel(209 + 7, 209), kRed);
    EXPECT_EQ(b.Pixel(209 + 14, 209), colors::White);
    EXPECT_EQ(b.Pixel(285, 95), colors::Black);
    EXPECT_EQ(b.Pixel(133, 285), kRed);
    EXPECT_EQ(b.Pixel(133 + 14, 285), kGreen);
    EXPECT_TRUE(f.PanelZoom.Visible());
    EXPECT_TRUE(f.PanelLegendePP.Visible());
    EXPECT_TRUE(f.ButtonSaveMap.Visible());
    EXPECT_EQ(f.ButtonSaveMap.Top(), 386 + 3) << "in the row below the map";
    EXPECT_EQ(script.turns, turns + 1);
}

// Every circle of the map lies whole inside the picture and its border: the
// largest circles of the corner cells, of a list in a grid and of points on
// the edges of the study rectangle.
TEST_F(MapTest, CirclesAtTheEdgesAreWhole) {
    struct Case {
        const char* what;
        RadioButton* data;
        double scale;
    };
    const Case cases[] = {
        {"cells, circles of a cell's width", &f.RadioButtonStandard, 1.0},
        {"cells, circles of twice that", &f.RadioButtonStandard, 2.0},
        {"list in grid", &f.RadioButtonMultiple, 1.0},
        {"points", &f.RadioButtonPunkte, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Grid(8, 8, "pp");
        st.PointSizeScale = c.scale;
        auto handler = c.data->OnClick;  // the drawer only looks at the button
        c.data->OnClick = nullptr;
        c.data->SetChecked(true);
        c.data->OnClick = handler;
        st.DataFormat = c.data == &f.RadioButtonPunkte ? "list" : "matrix";
        st.PointsData = c.data == &f.RadioButtonPunkte;
        // The four corners, the largest count.
        WriteFile("corners.dat", "0 8 0 8 4\n0 0 1 0\n8 0 1 0\n0 8 1 0\n8 8 1 0\n");
        for (const auto& [x, y] : {std::pair{1, 1}, std::pair{8, 1}, std::pair{1, 8}, std::pair{8, 8}})
            st.PatternGrid[0][x][y] = 1;
        DrawPatternMap(f, 5, "corners.dat");
        const Bitmap& b = f.OriginalMap.Picture();
        const int w = f.OriginalMap.Width(), h = f.OriginalMap.Height();
        int red = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool isRed = b.Pixel(x, y) == kRed;
                red += isRed;
                if (x == 0 || y == 0 || x == w - 1 || y == h - 1) ASSERT_FALSE(isRed) << "a circle cut at " << x << "," << y;
            }
        // Four circles whole: the red area of four discs of the largest radius.
        const double r = c.data == &f.RadioButtonPunkte ? std::round(std::max(0.5 * st.CellPx * c.scale, 2.0))
                         : c.data == &f.RadioButtonMultiple ? 0.75 * st.CellPx
                                                            : st.CellPx * c.scale;
        EXPECT_NEAR(red, 4 * 3.1416 * r * r, 4 * 2 * 3.1416 * r * 1.5) << "radius " << r;
    }
}

TEST_F(MapTest, MapSizesAndArrangement) {
    struct Case {
        bool pointMap;
        int nx, ny, code, width, height;
        double cellPx;  // point maps only
        const char* arrangement;
    };
    // Point maps: the cells leave a margin for the circles of the edge cells
    // (1 pixel for 3.8 pixels a cell, 2 for 1.52). Cell maps take the square
    // of the point maps, MapSizePx - 20.
    const Case cases[] = {
        {true, 100, 100, 1, 380, 380, 378.0 / 100, "neben"}, {true, 200, 50, 1, 760, 190, 188.0 / 50, "unter"},
        {true, 50, 100, 1, 190, 380, 188.0 / 50, "neben"},   {true, 250, 100, 1, 380, 152, 148.0 / 100, "unter"},
        {false, 100, 100, 1, 380, 380, 0, "neben"},          {false, 200, 50, 1, 748, 187, 0, "unter"},
        {false, 50, 100, 1, 190, 380, 0, "neben"},           {false, 500, 50, 1, 760, 76, 0, "unter"},
        {false, 200, 50, 2, 95, 380, 0, "neben"},            {false, 50, 200, 2, 760, 190, 0, "unter"},
        {false, 50, 80, 2, 380, 237, 0, "neben"},
    };
    for (const Case& c : cases) {
        Grid(c.nx, c.ny, "pp");
        st.MapOrientation = c.code;
        if (c.pointMap)
            DrawPatternMap(f, 5, "");
        else
            DrawGridMap(f, 5);
        EXPECT_EQ(f.OriginalMap.Width(), c.width) << c.nx << "x" << c.ny << " " << c.pointMap;
        EXPECT_EQ(f.OriginalMap.Height(), c.height) << c.nx << "x" << c.ny << " " << c.pointMap;
        EXPECT_EQ(st.MapArrangement, c.arrangement) << c.nx << "x" << c.ny << " " << c.pointMap;
        if (c.pointMap) EXPECT_NEAR(st.CellPx, c.cellPx, 1e-12) << c.nx << "x" << c.ny;
    }
}

TEST_F(MapTest, HintAndGridLinesOfThePointMap) {
    struct Case {
        double zoom, cellSize;
        const char* hint;
    };
    const Case cases[] = {
        {1, 1, "The 100 x 100 grid shows 2x 2 cell blocks which are 2.00 units x 2.00 units cells"},
        {1, 2.5, "The 100 x 100 grid shows 2x 2 cell blocks which are 5.00 units x 5.00 units cells"},
        {2, 1, "The 50 x 50 grid shows 1x 1 cell blocks which are 1.00 units x 1.00 units cells"},
    };
    for (const Case& c : cases) {
        Grid(100, 100, "pp");
        st.ZoomFactor = c.zoom;
        st.CellSize = c.cellSize;
        DrawPatternMap(f, 5, "");
        EXPECT_EQ(f.OriginalMap.Hint(), c.hint);
    }
    // Zoom 1: lines every 2 cells (7.56 pixels) from the first cell, after a
    // margin of 1 pixel.
    Grid(100, 100, "pp");
    DrawPatternMap(f, 5, "");
    const Bitmap& b = f.OriginalMap.Picture();
    EXPECT_EQ(b.Pixel(1, 200), colors::Silver);
    EXPECT_EQ(b.Pixel(8, 200), colors::Silver);
    EXPECT_EQ(b.Pixel(16, 200), colors::Silver);
    EXPECT_EQ(b.Pixel(5, 200), colors::White);
    EXPECT_EQ(b.Pixel(0, 200), colors::Black);    // border
    EXPECT_EQ(b.Pixel(379, 200), colors::Black);  // border
}

TEST(MapGridStep, StepsByPixelsPerCell) {
    // The step is the smallest of 1, 2, 5, 10, 20 and so on that leaves at least 5 pixels between
    // lines: for 0.3 a step of 10 gives only 3 pixels, so 20 is taken. Beyond 10000 the series
    // jumps: 0.0004 gets 50000, although 20000 would already give 8 pixels.
    const std::pair<double, int> cases[] = {{38, 1},      {5, 1},      {4.99, 2},   {3.8, 2},     {2.5, 2},
                                            {1.52, 5},    {0.5, 10},   {0.3, 20},   {0.1, 50},    {0.06, 100},
                                            {0.03, 200},  {0.01, 500}, {0.005, 1000}, {0.003, 2000}, {0.001, 5000},
                                            {0.0005, 10000}, {0.0004, 50000}};
    for (auto [px, step] : cases) EXPECT_EQ(GridTickStep(px), step) << px;
}

TEST_F(MapTest, SimulatedMapLinesAndTicks) {
    struct Case {
        int nx, ny, step;
        bool ticks;
    };
    const Case cases[] = {{600, 800, 20, false}, {300, 400, 10, false}, {80, 100, 2, true}};
    for (const Case& c : cases) {
        Grid(c.nx, c.ny, "pp");
        // The simulated map takes its scale and size from what the first map left behind, and no
        // first map is drawn here, so both are set by hand. For 600 by 800 cells that is 380 / 800
        // = 0.475 pixels per cell and a width of 285.
        st.CellPx = 380.0 / c.ny;
        f.OriginalMap.SetBounds(0, 0, static_cast<int>(380.0 * c.nx / c.ny), 380);
        DrawSimulatedPatternMap(f, 5, "");
        const Bitmap& b = f.MapIndex.Picture();
        // In the first case 20 * 0.475 = 9.5 is cut to pixel 9, and half the step, 4.75, to pixel
        // 4, where white shows that no finer lines are drawn. step / 2 divides integers, so new
        // cases need an even step.
        const int line = static_cast<int>(c.step * st.CellPx);
        const int half = static_cast<int>(c.step / 2 * st.CellPx);
        EXPECT_EQ(b.Pixel(line, 200), colors::Silver) << c.nx;
        EXPECT_EQ(b.Pixel(line + 1, 200), colors::White) << c.nx;
        EXPECT_EQ(b.Pixel(half, 200), colors::White) << c.nx;
        // Three cells are no multiple of an even step. For 80 by 100 the pixel is 11, between the
        // lines at 7 and 15, so black there can only be a tick.
        const int cell = static_cast<int>(3 * st.CellPx);  // a cell boundary off the lines
        EXPECT_EQ(b.Pixel(cell, 2), c.ticks ? colors::Black : colors::White) << c.nx;
        EXPECT_TRUE(st.SimulatedMapShown);
    }
    // Beside the first map unless the grid is more than twice as wide as high.
    EXPECT_EQ(f.MapIndex.Left(), f.OriginalMap.Left() + f.OriginalMap.Width() + 10);
    Grid(300, 100, "pp");
    st.CellPx = 380.0 / 300;
    f.OriginalMap.SetBounds(7, 9, 380, 126);
    DrawSimulatedPatternMap(f, 5, "");
    // Three times as wide as high, so the map goes below the first one, 5 pixels under its lower
    // edge. The left edge is 5 and does not follow the 7 of the first map.
    EXPECT_EQ(f.MapIndex.GetBounds(), (Bounds{5, 9 + 126 + 5, 380, 126}));
}

TEST_F(MapTest, SimulatedMapFiltersParentsAndOffspring) {
    Grid(10, 10, "pp");
    st.CellPx = 38;
    st.PointSizeScale = 1;
    // These maxima scale the circles. They are set by hand because no observed pattern is drawn
    // before the simulated one.
    st.MaxCount1 = st.MaxCount2 = st.MaxCellCount = 1;
    f.OriginalMap.SetBounds(0, 0, 380, 380);
    st.PatternGrid[0][2][2] = 1;  // centre (57, 57)
    st.PatternGrid[1][4][4] = 1;  // centre (133, 133)
    DrawSimulatedPatternMap(f, 5, "");
    EXPECT_EQ(f.MapIndex.Picture().Pixel(57, 57), kRed);
    EXPECT_EQ(f.MapIndex.Picture().Pixel(133, 133), kGreen);
    f.RadioButtonParents.SetChecked(true);  // pattern 2 only
    DrawSimulatedPatternMap(f, 5, "");
    EXPECT_EQ(f.MapIndex.Picture().Pixel(57, 57), colors::White);
    EXPECT_EQ(f.MapIndex.Picture().Pixel(133, 133), kGreen);
}

// Simulation after simulation the map is redrawn only where circles were,
// yet every picture is the one a full redraw gives: overlapping circles, a
// cell that empties, a change of the largest count, a picture drawn over by
// another map in between.
TEST_F(MapTest, SimulatedMapRedrawnInPlaceEqualsAFullRedraw) {
    Grid(40, 40, "pp");
    st.CellPx = 380.0 / 40;
    st.PointSizeScale = 1;
    f.OriginalMap.SetBounds(0, 0, 380, 380);
    struct Step {
        std::vector<std::array<int, 4>> cells;  // x, y, q1, q2
        int maxCount;
        bool drawnOver;
    };
    // Each step starts from the picture the step before it left, so the order is part of the test.
    // The fourth step lowers the largest count from 3 to 1, which changes the radius that belongs
    // to a count.
    const Step steps[] = {
        {{{3, 3, 1, 0}, {4, 3, 2, 1}, {20, 30, 0, 3}}, 3, false},
        {{{4, 3, 1, 0}, {39, 39, 1, 1}}, 3, false},
        {{{1, 1, 3, 3}, {2, 1, 1, 2}, {40, 1, 1, 0}}, 3, false},
        {{{1, 1, 1, 0}}, 1, false},
        // A dense block: its circles are wiped as one rectangle next time.
        {{{5, 5, 1, 1}, {5, 6, 1, 0}, {6, 5, 0, 1}, {6, 6, 1, 1}, {7, 5, 1, 0}, {7, 6, 0, 1}}, 1, false},
        {{{10, 10, 2, 0}, {11, 11, 0, 2}}, 2, true},
        {{}, 2, false},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        for (auto& layer : st.PatternGrid)
            for (auto& column : layer) std::fill(column.begin(), column.end(), 0);
        for (const auto& c : steps[i].cells) {
            st.PatternGrid[0][c[0]][c[1]] = c[2];
            st.PatternGrid[1][c[0]][c[1]] = c[3];
        }
        st.MaxCount1 = st.MaxCount2 = st.MaxCellCount = steps[i].maxCount;
        // The index map is painted on the same MapIndex, so the simulated map then finds a picture
        // that is not its own.
        if (steps[i].drawnOver) DrawIndexMap(f, 5);
        DrawSimulatedPatternMap(f, 5, "");
        // A copy and not a reference, because the second drawing below writes to the same picture
        // before the two are compared.
        const Bitmap inPlace = f.MapIndex.Picture();

        // The same simulation drawn in full: a changed picture is not reused.
        f.MapIndex.Canvas().SetPixel(0, 0, kGreen);
        DrawSimulatedPatternMap(f, 5, "");
        EXPECT_TRUE(inPlace == f.MapIndex.Picture()) << "simulation " << i;
        // This pixel, 9.5 * 9.5 = 90.25 cut to 90, is the centre of cell (10, 10). Only the step
        // with drawnOver has a point there, so the flag doubles as the expected colour, and a new
        // step with that flag needs a point in (10, 10) as well.
        EXPECT_EQ(inPlace.Pixel(static_cast<int>(9.5 * 380 / 40), static_cast<int>(9.5 * 380 / 40)),
                  steps[i].drawnOver ? kRed : colors::White)
            << i;
    }
}

TEST_F(MapTest, ZoomBarsRedrawTheWindow) {
    Grid(100, 100, "pp");
    st.PatternGrid[0][91][1] = 1;
    st.PatternGrid[0][1][1] = 1;
    f.TrackBarZoom.UserSetPosition(500);
    EXPECT_NEAR(st.ZoomFactor, 10, 1e-9);
    EXPECT_EQ(st.PreviousZoomFactor, 1);
    EXPECT_NEAR(st.CellPx, 37.8, 1e-9) << "10 x (380 - 2) / 100";
    EXPECT_EQ(f.OriginalMap.Hint(), "The 10 x 10 grid shows 1x 1 cell blocks which are 1.00 units x 1.00 units cells");
    EXPECT_EQ(f.OriginalMap.Picture().Pixel(20, 20), kRed);  // cell (1, 1), centred at 1 + 18.9
    f.TrackBarPosx.UserSetPosition(1000);                    // window x 91..100
    EXPECT_EQ(st.ZoomPosX, 1000);
    EXPECT_EQ(st.PreviousZoomPosX, 0);
    EXPECT_EQ(f.OriginalMap.Picture().Pixel(20, 20), kRed);  // now cell (91, 1)
    st.PatternGrid[0][91][1] = 0;
    f.TrackBarPosy.UserSetPosition(0);  // no change: no redraw
    EXPECT_EQ(f.OriginalMap.Picture().Pixel(20, 20), kRed);
    f.TrackBarPosy.UserSetPosition(1);
    EXPECT_EQ(f.OriginalMap.Picture().Pixel(20, 20), colors::White);
    EXPECT_TRUE(script.log.empty());

    f.ButtonClearScreen.UserClick();
    const Bitmap& b = f.OriginalMap.Picture();
    EXPECT_EQ(b.Pixel(0, 0), colors::White);
    EXPECT_EQ(b.Pixel(379, 379), colors::White);
    EXPECT_EQ(f.OriginalMap.Canvas().pen.color, colors::Black);
}

// After a simulation the map shows the observed pattern read again from the
// file, on the drawing's own grid: the pattern grids keep the simulation.
// A point on the upper edge lies in the last cell, as the reader puts it.
TEST_F(MapTest, ListDataAreReadAgainAfterASimulationWithoutChangingTheGrids) {
    Grid(10, 10, "pp");
    st.DataFormat = "list";
    st.PatternGrid[0][7][7] = 5;  // the simulated pattern
    const Grid3<int> simulated = st.PatternGrid;
    st.SimulatedMapShown = true;
    f.RadioButtonList.SetChecked(true);
    f.RadioButtonMultiple.SetChecked(true);
    // The header gives xmin, xmax, ymin, ymax and the number of points; the lines after it give x,
    // y and the counts of the two patterns. With cells of size 1 the point (2.5, 3.5) falls in
    // cell (3, 4). Counted the same way, x = 10 would fall in cell 11, which the grid does not
    // have.
    WriteFile("pts.dat", "0 10 0 10 4\n2.5 3.5 2 0\n10 4.5 1 0\n4.5 10 0 1\n5.5 5.5 0 0\n");
    DrawPatternMap(f, 5, "pts.dat");
    EXPECT_EQ(st.PatternGrid, simulated) << "drawing never changes the grids";
    // The largest count in the file. The 5 of the simulated pattern must not enter, or the
    // observed circles would be scaled too small.
    EXPECT_EQ(st.MaxCount1, 2);
    EXPECT_EQ(st.MaxCellCount, 2);
    EXPECT_FALSE(st.SimulatedMapShown);
    // Cell (x, y) is centred at ((x - 0.5) c, (y - 0.5) c), c = 38 pixels.
    const Bitmap& b = f.OriginalMap.Picture();
    EXPECT_EQ(b.Pixel(95, 133), kRed) << "cell (3, 4)";
    EXPECT_EQ(b.Pixel(361, 171), kRed) << "x = xmax: cell (10, 5)";
    EXPECT_EQ(b.Pixel(171, 361), kGreen) << "y = ymax: cell (5, 10)";
    EXPECT_NE(b.Pixel(247, 247), kRed) << "the simulated point in (7, 7) is not drawn";
}

TEST_F(MapTest, PointDataAreDrawnPointByPoint) {
    Grid(5, 5, "pp");
    st.DataFormat = "list";
    st.PointsData = true;
    st.PointSizeScale = 1;
    {
        auto handler = f.RadioButtonPunkte.OnClick;  // the drawer only looks at the button
        f.RadioButtonPunkte.OnClick = nullptr;
        f.RadioButtonPunkte.SetChecked(true);
        f.RadioButtonPunkte.OnClick = handler;
    }
    f.PanelCellSize.Hide();
    WriteFile("pts.dat", "0.0 5.0 0.0 5.0 3\n0.5 0.5 1 0\n1.25 1.5 1 1\n2.0 0.2 0 2\n");
    DrawPatternMap(f, 5, "pts.dat");
    // Each point where it lies, from the margin that holds the circles at the
    // edges: half a cell (76 pixels a cell without it).
    const double c = st.CellPx, m = st.MapMarginPx;
    EXPECT_EQ(m, 38);
    EXPECT_DOUBLE_EQ(c, (380 - 2 * 38) / 5.0);
    auto at = [&](double x, double y) {
        return f.OriginalMap.Picture().Pixel(static_cast<int>(m + x * c), static_cast<int>(m + y * c));
    };
    EXPECT_EQ(at(0.5, 0.5), kRed);
    EXPECT_EQ(at(1.25, 1.5), colors::Black);
    EXPECT_EQ(at(2.0, 0.2), kGreen);
    EXPECT_EQ(at(3.5, 3.5), colors::White);
    EXPECT_TRUE(f.ButtonChangeGrid.Visible());
}

TEST_F(MapTest, BadDataFileGivesAMessageAndKeepsThePattern) {
    Grid(10, 10, "pp");
    st.DataFormat = "list";
    st.DataFileName = "missing.dat";
    f.TrackBarPosx.UserSetPosition(300);
    // An assertion that stops the test, because the next line reads the first entry of the log.
    ASSERT_EQ(script.log.size(), 1u);
    EXPECT_NE(script.log[0].text.find("missing.dat"), std::string::npos);

    // Fewer lines than the header promises: nothing of the grid is lost.
    st.DataFileName = "short.dat";
    WriteFile("short.dat", "1 10 1 10 5\n3 4 2 0\n");
    // Stands for a pattern that a reading broken off halfway could have wiped.
    st.PatternGrid[0][7][7] = 5;
    st.SimulatedMapShown = true;
    // Has to differ from 300: a bar set to the position it already has does not redraw, and no
    // message would come.
    f.TrackBarPosx.UserSetPosition(600);
    ASSERT_EQ(script.log.size(), 2u);
    EXPECT_NE(script.log[1].text.find("short.dat"), std::string::npos);
    EXPECT_EQ(st.PatternGrid[0][7][7], 5);
}

TEST_F(MapTest, EmptyGridDrawsNothing) {
    Grid(0, 0, "map");
    // Taken before the drawings, so that the comparison below shows whether one of them touched a
    // picture at all.
    const std::uint64_t original = f.OriginalMap.Revision(), index = f.MapIndex.Revision();
    DrawPatternMap(f, 5, "none.dat");
    DrawSimulatedPatternMap(f, 5, "none.dat");
    DrawGridMap(f, 5);
    DrawIndexMap(f, 5);
    f.TrackBarZoom.UserSetPosition(700);
    EXPECT_EQ(f.OriginalMap.Revision(), original);
    EXPECT_EQ(f.MapIndex.Revision(), index);
    EXPECT_TRUE(script.log.empty());
}

TEST_F(MapTest, IndexMapOfTheIntensityIsMagnified) {
    Grid(4, 2, "hom");
    st.InhomogeneousMode = true;
    f.RadioButtonList.SetChecked(true);  // not a matrix
    st.CellValueMin = 0;
    st.CellValueMax = 1;
    st.CellValue[2][1] = 1;
    DrawIndexMap(f, 5);
    const Bitmap& b = f.MapIndex.Picture();
    // Each cell takes 5 by 5 pixels inside the border. Cell (2, 1) begins at column (2 - 1) * 5 +
    // 1 = 6 and ends at 10; column 11 already belongs to cell (3, 1), whose value 0 gives blue.
    EXPECT_EQ(b.Width(), 4 * 5 + 2);
    EXPECT_EQ(b.Height(), 2 * 5 + 2);
    EXPECT_EQ(b.Pixel(6, 1), (Color{255, 0, 255}));   // first pixel of cell (2, 1)
    EXPECT_EQ(b.Pixel(10, 5), (Color{255, 0, 255}));  // last
    EXPECT_EQ(b.Pixel(11, 1), (Color{0, 0, 255}));
    EXPECT_EQ(f.MapIndex.Left(), 413);
    EXPECT_EQ(f.MapIndex.Width(), 380);
    EXPECT_EQ(f.MapIndex.Height(), 190);
    EXPECT_TRUE(f.ButtonSaveIndex.Visible());
}

}  // namespace

// The cell map of the simulations is rewritten in place where cells change
// colour, yet every picture is the one a new bitmap gives: points that come
// and go, cells outside the area or below 0, another orientation, another
// grid size, a picture drawn over in between.
TEST_F(MapTest, PatternCellMapRedrawnInPlaceEqualsANewBitmap) {
    struct Step {
        int nx, ny, orientation;
        std::vector<std::array<int, 4>> cells;  // x, y, q1, q2
        bool drawnOver;
    };
    // The last step needs 22 by 32 pixels for 20 by 30 cells upright, just like the 30 by 20 grid
    // in orientation 4 before it. The size of the bitmap alone therefore does not tell that the
    // grid has changed.
    const Step steps[] = {
        {30, 20, 1, {{1, 1, 1, 0}, {30, 20, 0, 1}, {5, 7, 2, 3}}, false},
        {30, 20, 1, {{1, 1, 1, 0}, {6, 7, 1, 0}, {12, 2, -1, 0}}, false},
        {30, 20, 1, {{2, 2, 0, 2}, {3, 3, 0, -1}}, false},
        {30, 20, 4, {{2, 2, 1, 1}, {29, 1, 1, 0}}, false},
        {30, 20, 4, {{2, 2, 1, 0}}, true},
        {30, 20, 4, {}, false},
        {20, 30, 7, {{20, 30, 1, 1}, {1, 30, 0, 1}}, false},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        // Grid runs only when the size changes, so that the rest of the state carries over from
        // step to step as it does between simulations.
        if (s.nx != st.GridNX || s.ny != st.GridNY) Grid(s.nx, s.ny, "pp");
        st.MapOrientation = s.orientation;
        // Repeated in each step, because Grid sets the whole mask to 1.
        st.StudyMask[4][4] = 0;
        st.StudyMask[s.nx][1] = 0;
        for (auto& layer : st.PatternGrid)
            for (auto& column : layer) std::fill(column.begin(), column.end(), 0);
        for (const auto& c : s.cells) {
            st.PatternGrid[0][c[0]][c[1]] = c[2];
            st.PatternGrid[1][c[0]][c[1]] = c[3];
        }
        if (s.drawnOver) f.MapIndex.Canvas().SetPixel(3, 3, colors::Black);
        DrawIndexMap(f, 5);
        const Bitmap inPlace = f.MapIndex.Picture();

        // The map through the whole colouring of the cell maps: the cluster
        // panel's map (without a fit surface) takes that road.
        f.PanelCluster.Show();
        DrawIndexMap(f, 5);
        // Hidden again at once, so that the drawing at the end of the loop takes the in-place
        // road.
        f.PanelCluster.Hide();
        EXPECT_TRUE(inPlace == f.MapIndex.Picture()) << "step " << i;
        // Odd orientations keep the width of the grid: 30 by 20 cells are 32 pixels wide in
        // orientation 1 and 22 in orientation 4.
        const bool upright = s.orientation % 2 == 1;
        EXPECT_EQ(inPlace.Width(), (upright ? s.nx : s.ny) + 2) << i;
        // Next step starts from the picture the simulations left.
        DrawIndexMap(f, 5);
    }
}
