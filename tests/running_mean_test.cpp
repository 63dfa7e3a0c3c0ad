// Running mean maps: the means against a brute force, the files of a run,
// and the refusals of the run.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "grid/running_mean.h"
#include "support/app_test.h"
#include "support/turn_gaps.h"
#include "window_fixture.h"

namespace {

// The rule applied to every cell of the grid: the square window of
// half-width r, then the ring or circle.
double BruteMean(const Grid3<double>& cd, int nx, int ny, bool ring, int w, int r, int m, int x, int y) {
    // These two checks settle cells that get no mean before any neighbour is looked at: a negative
    // first layer gives 0, a zero gives -9999.
    if (cd[0][x][y] < 0) return 0;
    if (cd[0][x][y] == 0) return -9999;
    double sum = 0;
    int n = 0;
    for (int i = 1; i <= nx; ++i)
        for (int j = 1; j <= ny; ++j) {
            if (std::abs(i - x) > r || std::abs(j - y) > r) continue;
            // Unlike the cell being mapped, a neighbour with 0 in the first layer still counts, as
            // long as its value is not -9999.
            if (cd[0][i][j] < 0 || cd[1][i][j] == -9999) continue;
            const double d = std::sqrt(double((x - i) * (x - i) + (y - j) * (y - j)));
            // The ring leaves out both of its borders, while the circle includes its own. With r =
            // 5 and w = 3 the ring takes 3.5 < d < 6.5; dividing by 2.0 keeps the half that an
            // integer division would drop.
            const bool in = ring ? (r - w / 2.0 < d && d < r + w / 2.0) : d <= r;
            if (!in) continue;
            sum += cd[1][i][j];
            ++n;
        }
    // At radius 0 the minimum m is set aside, since the window holds no more than the cell itself.
    // The n > 0 below guards the division when m is 0 or less.
    const bool enough = r > 0 ? n >= m : n >= 1;
    return enough && n > 0 ? sum / n : -9999;
}

Grid3<double> Cells(int nx, int ny) {
    Grid3<double> cd;
    SetLength(cd, 2, nx + 6, ny + 6);
    return cd;
}

TEST(RunningMeanGridTest, EqualsTheBruteForceOnRandomGrids) {
    std::mt19937 gen(7);
    for (int round = 0; round < 40; ++round) {
        const int nx = 3 + gen() % 12, ny = 3 + gen() % 12;
        Grid3<double> cd = Cells(nx, ny);
        for (int x = 1; x <= nx; ++x)
            for (int y = 1; y <= ny; ++y) {
                // k picks the kind of cell: 0 is negative, 1 is zero, 2 has a weight but a missing
                // value, and the rest hold values from 0 to about 142.7.
                const int k = gen() % 10;
                cd[0][x][y] = k == 0 ? -1 : k == 1 ? 0 : 1;
                cd[1][x][y] = k == 2 ? -9999 : (gen() % 1000) / 7.0;
            }
        // Rings and circles alternate, with width 1 to 4, radius 0 to 6 and minimum 1 to 6, so on
        // the smallest grids the window reaches past the edges. The braces evaluate their draws
        // from left to right, which keeps the sequence fixed.
        const RunningMeanRule rule{round % 2 == 0, 1 + static_cast<int>(gen() % 4), static_cast<int>(gen() % 7),
                                   1 + static_cast<int>(gen() % 6)};
        SCOPED_TRACE("round " + std::to_string(round));
        Grid2<double> fast, threaded, literal;
        SetLength(fast, nx + 6, ny + 6);
        threaded = literal = fast;
        RunningMeanGrid(cd, nx, ny, rule, fast, 1);
        RunningMeanGrid(cd, nx, ny, rule, threaded, 4);
        RunningMeanGridLiteral(cd, nx, ny, rule, literal);
        for (int x = 1; x <= nx; ++x)
            for (int y = 1; y <= ny; ++y) {
                const double want = BruteMean(cd, nx, ny, rule.ring, rule.width, rule.radius, rule.minCells, x, y);
                // The brute force may add the cells in another order, so it is compared within a
                // few units in the last place; the other two results must match exactly.
                ASSERT_DOUBLE_EQ(fast[x][y], want) << x << "," << y;
                ASSERT_EQ(threaded[x][y], fast[x][y]) << "the same sums on every thread count";
                ASSERT_EQ(literal[x][y], fast[x][y]);
            }
    }
}

// value = x on a 5 x 5 grid, and the ring that reaches beyond the window.
TEST(RunningMeanGridTest, CirclesRingsAndTheSquareWindow) {
    Grid3<double> cd = Cells(5, 5);
    for (int x = 1; x <= 5; ++x)
        for (int y = 1; y <= 5; ++y) cd[0][x][y] = 1, cd[1][x][y] = x;
    Grid2<double> out;
    SetLength(out, 11, 11);
    RunningMeanGrid(cd, 5, 5, {false, 1, 1, 1}, out, 2);
    EXPECT_DOUBLE_EQ(out[3][3], 3.0);
    // The corner's circle holds (1,1), (2,1) and (1,2): (1 + 2 + 1) / 3.
    EXPECT_NEAR(out[1][1], 1.3333, 1e-4);
    RunningMeanGrid(cd, 5, 5, {true, 1, 1, 1}, out, 2);
    // The ring takes 0.5 < d < 1.5, so the centre drops out and the diagonal (2,2) at 1.41 comes
    // in: (2 + 1 + 2) / 3.
    EXPECT_NEAR(out[1][1], 1.6667, 1e-4);
    RunningMeanGrid(cd, 5, 5, {true, 1, 1, 4}, out, 2);
    EXPECT_EQ(out[1][1], -9999) << "3 ring cells, 4 needed";
    RunningMeanGrid(cd, 5, 5, {false, 1, 0, 1}, out, 2);
    EXPECT_EQ(out[4][2], 4.0) << "circle of radius 0: the cell itself";
    // The ring's bounds are -0.5 and 2.5 here, but the window of half-width 1 still limits it to
    // the 3 x 3 block around the cell.
    RunningMeanGrid(cd, 5, 5, {true, 3, 1, 1}, out, 2);
    EXPECT_DOUBLE_EQ(out[3][3], 3.0) << "w > 2r: the centre cell belongs to the ring";
    RunningMeanGrid(cd, 5, 5, {false, 1, 2000000000, 1}, out, 2);
    EXPECT_DOUBLE_EQ(out[1][1], 3.0) << "a radius far beyond the grid: every cell, at once";

    // r = 5, w = 3: the cell at offset (6, 0) is inside the ring (6 < 6.5)
    // but outside the square window, and does not count.
    Grid3<double> wide = Cells(7, 1);
    for (int x = 1; x <= 7; ++x) wide[0][x][1] = 1, wide[1][x][1] = 1;
    // From (1,1) the window leaves x = 5 and 6 in the ring. Were x = 7 counted too, the mean would
    // jump from 1 to about 333334.
    wide[1][7][1] = 1e6;
    SetLength(out, 13, 7);
    RunningMeanGrid(wide, 7, 1, {true, 3, 5, 1}, out, 1);
    EXPECT_DOUBLE_EQ(out[1][1], 1.0);
}

// m modulo 256 through the window: 300 acts as 44, 256 as 0 (message, then 1).
struct RunningMeanRunTest : AppTest {
    // The list is refreshed first so that a file the test has just written can be selected. A
    // failed selection returns from Run alone, and the calling test goes on.
    void Run(const std::string& file, bool ring, int rmin, int rmax, const std::string& minCells = "1") {
        f().FileListBox1.Refresh();
        ASSERT_TRUE(f().FileListBox1.UserSelect(file));
        f().RadioButtonRunningMean.UserClick();
        (ring ? f().RadioButtonRing : f().RadioButtonCircle).UserClick();
        f().EditRmin.SetText(std::to_string(rmin));
        f().EditRmax.SetText(std::to_string(rmax));
        f().EditMinNoCells.SetText(minCells);
        script.log.clear();
        // With the map hidden first, a visible map afterwards comes from this run and not from an
        // earlier one.
        f().MapIndex.Hide();
        f().ButtonStart.UserClick();
    }
    std::vector<std::string> Boxes() const {
        std::vector<std::string> t;
        for (const auto& b : script.log) t.push_back(b.text);
        return t;
    }
};

TEST_F(RunningMeanRunTest, PerRadiusFilesAndJoinedTable) {
    // 3 x 2 cells, (2, 1) outside the study area.
    WriteFile("grid.dat", "1 3 1 2\n1 2\n-1 4\n5 6\n");
    Run("grid.dat", false, 0, 1);
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    EXPECT_EQ(ReadFile("grid_C0.txt"),
              "x-coordinate, y-coordinate, value\n"
              "      1,      1, 1.0000\n      1,      2, 2.0000\n      2,      1, no data\n"
              "      2,      2, 4.0000\n      3,      1, 5.0000\n      3,      2, 6.0000\n");
    // The cell outside takes no part in its neighbours' means: (1,1) gets (1 + 2) / 2 = 1.5 and
    // (1,2) gets (2 + 1 + 4) / 3 = 2.3333.
    EXPECT_EQ(ReadFile("grid_C1.txt"),
              "x-coordinate, y-coordinate, value\n"
              "      1,      1, 1.5000\n      1,      2, 2.3333\n      2,      1, no data\n"
              "      2,      2, 4.0000\n      3,      1, 5.5000\n      3,      2, 5.0000\n");
    // The joined table has one column per radius, writes five decimals and keeps -9999 where the
    // single files say "no data".
    EXPECT_EQ(ReadFile("grid_all.txt"),
              "x-coordinate, y-coordinate, _C0,_C1,\n"
              "      1,      1, 1.00000, 1.50000,\n      1,      2, 2.00000, 2.33333,\n"
              "      2,      1,-9999.00000,-9999.00000,\n      2,      2, 4.00000, 4.00000,\n"
              "      3,      1, 5.00000, 5.50000,\n      3,      2, 6.00000, 5.00000,\n");
    // The largest radius stays for the maps.
    EXPECT_EQ(st().CellValue[2][1], 0.0);
    EXPECT_DOUBLE_EQ(st().CellValue[3][1], 5.5);
    EXPECT_DOUBLE_EQ(st().CellValueMin, 0.0) << "the cell outside takes part in the range";
    EXPECT_DOUBLE_EQ(st().CellValueMax, 5.5);
    // The data range and count come from the input and leave out the cell outside: five values
    // from 1 to 6.
    EXPECT_EQ(st().DataMin, 1.0);
    EXPECT_EQ(st().DataMax, 6.0);
    EXPECT_EQ(st().DataCellCount, 5);
    EXPECT_TRUE(f().MapIndex.Visible());
    EXPECT_FALSE(f().Progress.Visible());

    // Radius 5 needs a grid that it reaches into: 6 x 6 cells of 1.
    std::string six = "1 6 1 6\n";
    for (int x = 1; x <= 6; ++x) six += "1 1 1 1 1 1\n";
    WriteFile("plot.dat", six);
    Run("plot.dat", true, 5, 5);
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    EXPECT_TRUE(std::filesystem::exists("plot_R5.txt"));
    EXPECT_EQ(ReadFile("plot_all.txt").substr(0, 33), "x-coordinate, y-coordinate, _R5,\n");
}

TEST_F(RunningMeanRunTest, MinimumCellsModulo256) {
    // 9 x 9 cells, value = y: the circle of radius 4 holds 49 cells.
    std::ostringstream grid;
    grid << "1 9 1 9\n";
    for (int x = 1; x <= 9; ++x)
        for (int y = 1; y <= 9; ++y) grid << y << (y == 9 ? "\n" : " ");
    WriteFile("nine.dat", grid.str());
    Run("nine.dat", false, 4, 4, "300");
    EXPECT_TRUE(Boxes().empty());
    EXPECT_DOUBLE_EQ(st().CellValue[5][5], 5.0) << "300 acts as 44 <= 49";
    EXPECT_EQ(st().CellValue[1][1], -9999) << "a corner holds fewer than 44";

    // 256 acts as 0: the message, the run goes on with 1 and draws its maps.
    Run("nine.dat", false, 4, 4, "256");
    ASSERT_EQ(Boxes(), std::vector<std::string>{"at least one cell with data needed,   "});
    EXPECT_EQ(f().EditMinNoCells.Text(), "1");
    // The corner's quarter circle has 5, 4, 4, 3 and 1 cells at y = 1 to 5, so the sum is 5 + 8 +
    // 12 + 12 + 5 = 42.
    EXPECT_DOUBLE_EQ(st().CellValue[1][1], 42.0 / 17) << "17 corner cells hold 1 cell or more";
    EXPECT_TRUE(f().MapIndex.Visible()) << "the maps are drawn after the corrected minimum";

    // Over several radii the message comes once: the later radii take the corrected 1.
    Run("nine.dat", false, 1, 3, "0");
    EXPECT_EQ(Boxes(), std::vector<std::string>{"at least one cell with data needed,   "});
    EXPECT_EQ(ReadFile("nine_C3.txt").substr(0, 34), "x-coordinate, y-coordinate, value\n");
}

// Each row: radii or data that the run refuses with a message, before any file.
TEST_F(RunningMeanRunTest, RefusedRadiiAndGrids) {
    WriteFile("grid.dat", "1 3 1 2\n1 2\n-1 4\n5 6\n");
    WriteFile("empty.dat", "1 2 1 2\n-1 -1\n-1 -1\n");
    struct Case {
        const char* file;
        int rmin, rmax;
        const char* message;
    } cases[] = {
        {"grid.dat", 3, 2, "The minimal radius must not be larger than the maximal radius."},
        {"grid.dat", -1, 2, "The radii of the running mean must not be negative."},
        {"grid.dat", -3, -1, "The radii of the running mean must not be negative."},
        {"empty.dat", 1, 1, "The data file has no cell with data (weight above 0): there is no running mean to map."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Run(c.file, false, c.rmin, c.rmax);
        EXPECT_EQ(Boxes(), std::vector<std::string>{c.message});
        EXPECT_FALSE(f().MapIndex.Visible()) << "no stale map";
        EXPECT_FALSE(std::filesystem::exists("grid_C-1.txt"));
        EXPECT_FALSE(std::filesystem::exists("grid_C3.txt"));
        EXPECT_FALSE(std::filesystem::exists("empty_C1.txt"));
        EXPECT_FALSE(f().Progress.Visible());
    }
    // A joined table above the memory limit.
    Run("grid.dat", false, 0, 20000000);
    // The table would hold 20,000,001 radii for 6 cells, about 120 million values or 960 MB as
    // doubles. The radius is also far beyond the grid, so this message appears only if memory is
    // checked before reach.
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("would need more than 256 MB"), std::string::npos) << Boxes()[0];
    EXPECT_FALSE(std::filesystem::exists("grid_C0.txt"));
}

// Radii beyond the grid's reach are refused before any file: on 30 x 30
// cells (the far corners 41.01 apart) a circle of radius 42 holds the whole
// grid, and a ring of width 1 beyond radius 41 holds no cell.
TEST_F(RunningMeanRunTest, RadiiBeyondTheGridAreRefusedAndLongRunsHearStop) {
    ChooseExample("litter_depth.dat");
    // The ring has to come last, because the checks right after the loop read the means that its
    // radius 41 left.
    for (const bool ring : {false, true}) {
        SCOPED_TRACE(ring ? "ring" : "circle");
        Run("litter_depth.dat", ring, 1, 3000);
        EXPECT_EQ(Boxes(), std::vector<std::string>{
                               std::string("The maximal radius 3000 reaches beyond the grid of 30 x 30 cells: ") +
                               (ring ? "a ring of a larger radius than 41 holds no cell. Choose radii of at most 41."
                                     : "a circle of radius 42 holds the whole grid. Choose radii of at most 42.")});
        EXPECT_FALSE(std::filesystem::exists(ring ? "litter_depth_R1.txt" : "litter_depth_C1.txt"));
        // The largest radius that the message offers must itself run: 41.01 lies within the circle
        // of 42 and between the ring's bounds 40.5 and 41.5.
        Run("litter_depth.dat", ring, ring ? 41 : 42, ring ? 41 : 42);
        EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    }
    EXPECT_EQ(st().CellValue[15][15], -9999) << "the ring of radius 41 holds only cells near the far corners";
    int withMean = 0;
    // Opposite corners are 41.01 apart; the next smaller offset, 29 by 28, gives 40.31 and falls
    // short of 40.5. So no cell but the four corners can have a mean.
    for (int x = 1; x <= 30; ++x)
        for (int y = 1; y <= 30; ++y) withMean += st().CellData[0][x][y] > 0 && st().CellValue[x][y] != -9999;
    EXPECT_GT(withMean, 0) << "some corner's ring holds the opposite corner";
    Run("litter_depth.dat", false, 42, 42);
    double sum = 0;
    int cells = 0;
    for (int x = 1; x <= 30; ++x)
        for (int y = 1; y <= 30; ++y)
            if (st().CellData[0][x][y] >= 0 && st().CellData[1][x][y] != -9999) sum += st().CellData[1][x][y], ++cells;
    EXPECT_NEAR(st().CellValue[15][15], sum / cells, 1e-9) << "the circle of radius 42 holds every cell";

    // 400 x 400 cells, circles of radius 150 to 190: seconds per radius.
    // The message loop gets its turns within a radius, and Stop ends the run
    // there, before the radius's file.
    std::string big = "1 400 1 400\n";
    for (int x = 1; x <= 400; ++x) {
        for (int y = 1; y <= 400; ++y) big += std::to_string((x * 7 + y * 3) % 10) + (y < 400 ? " " : "\n");
    }
    WriteFile("big.dat", big);
    using Clock = std::chrono::steady_clock;
    std::vector<Clock::time_point> turns;
    script.onTurn = [&](int) {
        turns.push_back(Clock::now());
        if (turns.size() == 4) f().ButtonStop.UserClick();
    };
    Run("big.dat", false, 150, 190);
    // The callback holds references to locals of this test, so it is detached as soon as the run
    // returns.
    script.onTurn = nullptr;
    // Exactly four: no turn follows the one in which Stop was clicked.
    ASSERT_EQ(turns.size(), 4u);
    ExpectTurnsEvery100ms(turns);
    EXPECT_EQ(Boxes(),
              std::vector<std::string>{"Stopped: the running mean of radius 150 is not complete. No file was written."});
    EXPECT_FALSE(std::filesystem::exists("big_C150.txt"));
    EXPECT_FALSE(std::filesystem::exists("big_all.txt"));
    EXPECT_FALSE(f().Progress.Visible());
    EXPECT_FALSE(st().RunInProgress);
}

}  // namespace
