/*
 * Runs the ring and circle statistics on small grids held in memory and compares them with
 * hand-computed counts or with a second, literal computation of the same rules. MakeGrid sizes the
 * shared State, a test then fills points, mask and intensities, and Evaluate runs the engine,
 * which leaves its results in that State and, for observed data, in temp_indO.dat. MakeGrid has to
 * come first, since it empties the grids. The long table test feeds the engine and the oracle from
 * equal copies of the State and seed. The last test calls the counting core directly, without a
 * window.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <cstdio>
#include <memory>
#include <numeric>
#include <random>
#include <sstream>

#include "engine/ring_statistics.h"
#include "ring_oracle.h"
#include "model/app.h"

namespace fs = std::filesystem;

namespace {

// Sets a control without running its click handler.
void QuietCheck(RadioButton& b) {
    // The handler is dropped for good, not put back. That is harmless here because every test
    // builds its own App.
    b.OnClick = nullptr;
    b.SetChecked(true);
}
void QuietCheck(CheckBox& b, bool on) {
    b.OnClick = nullptr;
    b.SetChecked(on);
}

// Reads in binary, so line ends stay as written. A file that cannot be opened gives an empty
// string, not an error.
std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Blank lines inside the text are kept, because tests index lines by position. A final line end
// adds no extra empty entry.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream s(text);
    for (std::string line; std::getline(s, line);) out.push_back(line);
    return out;
}

// Comma-separated integers after the label of a line such as " NNdist distribution 11, ".
std::vector<long long> Numbers(const std::string& line) {
    // Starts after the first comma, so digits within the label are not read. The blank item after
    // a trailing comma is skipped, as std::stoll would throw on it.
    std::vector<long long> v;
    std::stringstream s(line.substr(line.find(',') + 1));
    for (std::string item; std::getline(s, item, ',');)
        if (item.find_first_not_of(' ') != std::string::npos) v.push_back(std::stoll(item));
    return v;
}

// Gives each test a fresh App and a folder of its own as current directory, since the engine
// writes temp_indO.dat by relative name.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = fs::current_path();
        // Process id and test name together keep tests that run in parallel out of each other's
        // folder. Anything left there by an earlier process with the same id is removed first.
        dir_ = fs::temp_directory_path() /
               ("tessavo_engine_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::current_path(dir_);
        app_ = std::make_unique<App>(MakeHeadlessHooks(script_));
        QuietCheck(form().RadioButtonhab);  // keep the study mask that a test sets
    }
    void TearDown() override {
        // The App goes first, while its folder still exists. The old directory is restored before
        // the removal, so that the process does not stand in a deleted folder.
        app_.reset();
        fs::current_path(old_);
        fs::remove_all(dir_);
    }

    TForm1& form() { return *app_->Form1; }
    State& st() { return app_->st; }

    // Grids and per-distance arrays as the data readers size them; every cell
    // in the study area, no points.
    void MakeGrid(int nx, int ny, int radMax, int ringWidth) {
        // May be called several times in one test: the grids are emptied before they are sized, so
        // no points or mask cells of the case before remain. Cells are addressed from 1 to nx and
        // 1 to ny, and the extra 6 leaves room around them.
        State& s = st();
        s.GridNX = nx;
        s.GridNY = ny;
        s.RadMax = radMax;
        s.RingWidth = ringWidth;
        s.PatternGrid.clear();
        SetLength(s.PatternGrid, 2, nx + 6, ny + 6);
        s.StudyMask.clear();
        SetLength(s.StudyMask, nx + 6, ny + 6);
        for (auto& col : s.StudyMask) std::fill(col.begin(), col.end(), 1);
        s.Intensity.clear();
        SetLength(s.Intensity, 2, nx + 6, ny + 6);
        s.RingArea.assign(radMax + 6, 0);
        s.RingCount.clear();
        SetLength(s.RingCount, 2, radMax + 6);
        for (auto* a : {&s.Stat11, &s.Stat12, &s.ResultArrayB}) a->assign(radMax + 6, 0);
        s.ResultArrayA.assign(radMax + 7, 0);
        // Comes last because it reads the RadMax set above.
        CountCellsPerRing(s);
    }

    // Enters below ComputeRingCircleStatistics, so sizes and ring width are those of MakeGrid and
    // not the window's. "V-B" selects rings and "Ripley" circles.
    void Evaluate(const std::string& method, RingCoreOptions core = {}) {
        EvaluateRingCircleStatistics(form(), method, false, core);
    }

    fs::path old_, dir_;
    HeadlessScript script_;
    std::unique_ptr<App> app_;
};

// Lets a test check how many random numbers the engine consumed without knowing their values:
// equal seeds afterwards mean an equal number of draws.
std::uint32_t SeedAfter(std::uint32_t seed, int draws) {
    Generator g{seed};
    for (int i = 0; i < draws; ++i) g.Draw(1000);
    return g.seed;
}

}  // namespace

TEST(CountCellsPerRing, CountsCellsBelowEachClass) {
    State st;
    st.RadMax = 2;
    CountCellsPerRing(st);
    // d = 0: 1 cell; d = 1 and 1.41: 8; d = 2: 4 more (2.24 is beyond RadMax).
    ASSERT_EQ(st.CellsPerRing.size(), 5u);
    // The counts are cumulative: 1, then 1 + 8 = 9, then 9 + 4 = 13.
    EXPECT_EQ(st.CellsPerRing[0], 1);
    EXPECT_EQ(st.CellsPerRing[1], 9);
    EXPECT_EQ(st.CellsPerRing[2], 13);

    // The count as the rule is written: every offset within R adds one to its
    // class and to every class above it.
    for (const int R : {0, 1, 3, 7, 20, 61, 250}) {
        // R = 0 leaves only the offset (0, 0). The larger radii bring in many distances close to a
        // class limit, where rounding would show.
        SCOPED_TRACE(R);
        std::vector<int> literal(R + 1, 0);
        for (int dx = -R; dx <= R; ++dx)
            for (int dy = -R; dy <= R; ++dy) {
                const double d = std::sqrt(static_cast<double>(dx * dx + dy * dy));
                if (d > R) continue;
                // Trunc(d) is the lowest class that holds the offset: (1, 1) has d = 1.41 and
                // counts from class 1 up to R.
                for (long long k = Trunc(d); k <= R; ++k) ++literal[k];
            }
        st.RadMax = R;
        CountCellsPerRing(st);
        // Only classes 0 to R are compared, since the engine's array is longer than that.
        EXPECT_EQ(std::vector<int>(st.CellsPerRing.begin(), st.CellsPerRing.begin() + R + 1), literal);
    }
}

TEST_F(EngineTest, PointsOfOneCellSeeEachOtherInClassZero) {
    MakeGrid(20, 20, 5, 1);
    st().PatternGrid[0][10][10] = 3;
    Evaluate("V-B");
    // Each of the 3 points sees the 2 others, 3 * 2 = 6, but never itself. The area is 3 because
    // the own cell is counted once per focal point.
    EXPECT_EQ(st().RingCount[0][0], 6);
    EXPECT_EQ(st().RingArea[0], 3);
    EXPECT_EQ(st().DataCellCounter, 3);
}

TEST_F(EngineTest, RingClassesOfSinglePartners) {
    struct Case {
        int w, radMax;
        bool circle, alternative;
        int px, py;  // pattern-2 partner, focal point at (15, 15)
        // The classes that must count the partner; in all others up to radMax the count must be 0.
        std::vector<int> classes;
    };
    // A ring of class k reaches out to k + w/2, that limit included. For k = 10 and w = 1 it is
    // 10.5, which takes sqrt(109) = 10.44 but not sqrt(116) = 10.77. With w = 3 the distance 1
    // lies in three overlapping rings. For circles the diagonal distance 1.41 counts from class 1,
    // or under the alternative definition from class 2, the first radius not below it.
    const std::vector<Case> cases = {
        {1, 10, false, false, 25, 18, {10}},           // d = sqrt(109)
        {1, 10, false, false, 25, 11, {}},             // d = sqrt(116): beyond the last ring
        {3, 10, false, false, 16, 15, {0, 1, 2}},      // d = 1
        {1, 4, true, false, 16, 16, {1, 2, 3, 4}},     // diagonal neighbour
        {1, 4, true, true, 16, 16, {2, 3, 4}},         // alternative circle definition
        {2, 3, false, false, 19, 15, {3}},             // d = 4 = RadMax + w/2, right of the focal point
        {2, 3, false, false, 11, 15, {3}},             // the same, left
        {2, 3, false, false, 15, 19, {3}},             // the same, above
        {2, 3, false, false, 15, 11, {3}},             // the same, below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("w " + std::to_string(c.w) + " partner " + std::to_string(c.px) + "," + std::to_string(c.py));
        MakeGrid(30, 30, c.radMax, c.w);
        // Set in both directions, because the window keeps the choice of the case before.
        QuietCheck(form().CheckBoxDefinitionCircle, c.alternative);
        st().PatternGrid[0][15][15] = 1;
        st().PatternGrid[1][c.px][c.py] = 1;
        Evaluate(c.circle ? "Ripley" : "V-B");
        for (int k = 0; k <= c.radMax; ++k) {
            const bool in = std::find(c.classes.begin(), c.classes.end(), k) != c.classes.end();
            EXPECT_EQ(st().RingCount[1][k], in ? 1 : 0) << "class " << k;
        }
    }
}

// With w >= 2 partners lie up to RadMax + w/2 away; they count on every side.
TEST_F(EngineTest, OuterRingsCountPartnersOnAllSides) {
    // Counts of the first direction, which every later one must repeat. The offset (3, -2) fits in
    // as well: its distance 3.61, like 4, lies only in ring 3, which spans 2 to 4.
    std::vector<double> first;
    for (auto [dx, dy] : std::vector<std::pair<int, int>>{{-4, 0}, {4, 0}, {0, -4}, {0, 4}, {3, -2}}) {
        MakeGrid(30, 30, 3, 2);
        st().PatternGrid[0][15][15] = 1;
        st().PatternGrid[0][15 + dx][15 + dy] = 1;
        Evaluate("V-B");
        std::vector<double> counts(st().RingCount[0].begin(), st().RingCount[0].begin() + 4);
        if (first.empty()) first = counts;
        EXPECT_EQ(counts, first) << dx << "," << dy;
        EXPECT_EQ(st().RingCount[0][3], 2);  // each point sees the other
    }
}

TEST_F(EngineTest, OnePointWithoutPattern2) {
    MakeGrid(20, 20, 6, 1);
    st().PatternGrid[0][8][9] = 1;
    Evaluate("Ripley");
    EXPECT_EQ(st().Lambda1, 0);
    EXPECT_EQ(st().Lambda2, 0);
    for (int r = 1; r <= 6; ++r) {
        EXPECT_EQ(st().Stat11[r], 0);
        // Without partners K is 0, and the transformation sqrt(K / pi) - r leaves -r. The
        // intensities of 0 must not turn this into a division by zero.
        EXPECT_DOUBLE_EQ(st().ResultArrayA[r], -r);
        EXPECT_DOUBLE_EQ(st().ResultArrayB[r], -r);
    }
    // Runs on the same grid without a new MakeGrid, so the -r values of the circle run have to be
    // overwritten.
    Evaluate("V-B");
    for (int r = 0; r <= 6; ++r) EXPECT_EQ(st().ResultArrayB[r], 0);
}

TEST_F(EngineTest, SmallerEdgeCorrectionKeepsAwayFromTheBorder) {
    MakeGrid(20, 20, 5, 1);
    st().ShapeEdgeCorrection = "smaller";
    st().ObjectMargin = 3;
    for (int x = 1; x <= 20; ++x)
        for (int y = 1; y <= 20; ++y) {
            st().PatternGrid[0][x][y] = 1;
            // Focal points at x = 4 or y = 17 lie right beside these cells, so a partner search
            // that ignored the margin would count them at once.
            if (x <= 3 || y >= 18) st().PatternGrid[1][x][y] = 2;  // pattern 2 only outside
        }
    Evaluate("V-B");
    // A margin of 3 leaves x and y from 4 to 17, that is 14 * 14 = 196 cells with one point each.
    EXPECT_EQ(st().StudyArea, 196);
    EXPECT_EQ(st().DataCellCounter, 196);
    for (int k = 0; k <= 5; ++k) EXPECT_EQ(st().RingCount[1][k], 0);
    const auto lines = Lines(ReadFile("temp_indO.dat"));
    ASSERT_GT(lines.size(), 197u);
    for (int i = 1; i <= 196; ++i) {
        const int x = std::stoi(lines[i].substr(0, 10)), y = std::stoi(lines[i].substr(11, 10));
        EXPECT_TRUE(x >= 4 && x <= 17 && y >= 4 && y <= 17) << lines[i].substr(0, 21);
    }
}

TEST_F(EngineTest, PointFileHasOneLinePerEvaluatedPoint) {
    MakeGrid(30, 25, 8, 2);
    std::mt19937 rng(5);
    for (int x = 1; x <= 30; ++x)
        for (int y = 1; y <= 25; ++y) {
            st().PatternGrid[0][x][y] = rng() % 7 == 0 ? 1 + rng() % 3 : 0;
            st().PatternGrid[1][x][y] = rng() % 9 == 0 ? 1 : 0;
        }
    Evaluate("V-B");
    const auto lines = Lines(ReadFile("temp_indO.dat"));
    const int n = st().DataCellCounter;
    // At most 30 * 25 * 3 = 2250 points can arise, well below the 6000 where the subsample starts,
    // so every point is evaluated.
    EXPECT_EQ(n, st().CountPattern1);
    ASSERT_GE(static_cast<int>(lines.size()), n + 8);
    EXPECT_EQ(lines[0].substr(0, 15), "x,y,O11(0),O11(");
    EXPECT_EQ(lines[n + 1], "");
    EXPECT_EQ(lines[n + 2], "");
    EXPECT_EQ(lines[n + 3].substr(0, 10), "distance, ");
    // Two frequency rows of 10 classes each. Every evaluated point falls into one class, so each
    // row adds up to n.
    for (int i : {n + 4, n + 5}) {
        const auto h = Numbers(lines[i]);
        ASSERT_EQ(h.size(), 10u);
        EXPECT_EQ(std::accumulate(h.begin(), h.end(), 0LL), n) << lines[i];
    }
    EXPECT_EQ(Numbers(lines[n + 6]).back(), n);
    EXPECT_EQ(lines[n + 8], "");
}

// One draw per pattern-1 point of the analysed study area; above 6000 points
// about 6000 of them are evaluated.
TEST_F(EngineTest, SubsampleDrawsOncePerPoint) {
    for (int perCell : {1, 3}) {
        MakeGrid(50, 50, 3, 1);
        st().SimulationIndex = 1;
        for (int x = 1; x <= 50; ++x)
            for (int y = 1; y <= 50; ++y) st().PatternGrid[0][x][y] = perCell;
        // One cell outside the study area takes its points out of the count and out of the draws:
        // 2499 or 7497 points, not 2500 or 7500.
        st().StudyMask[1][1] = 0;
        st().Rand.seed = 77;
        Evaluate("V-B");
        const int points = 2499 * perCell;
        EXPECT_EQ(st().CountPattern1, points);
        // The draws are made below 6000 points too, although all points are then kept, so the
        // random sequence depends only on the number of points.
        EXPECT_EQ(st().Rand.seed, SeedAfter(77, points));
        if (points < 6000)
            EXPECT_EQ(st().DataCellCounter, points);
        else
            EXPECT_NEAR(st().DataCellCounter, 6000, 300);
    }
}

// A point in a cell of intensity 0 would get an infinite weight. The engine has to name the cell,
// set MessageResult to 1 and leave zeros in the results.
TEST_F(EngineTest, ZeroIntensityStopsWithAMessage) {
    MakeGrid(20, 20, 5, 1);
    st().InhomogeneousMode = true;
    for (int x = 1; x <= 20; ++x)
        for (int y = 1; y <= 20; ++y) st().Intensity[0][x][y] = st().Intensity[1][x][y] = 0.5;
    // These two points keep the intensity 0.5, so the message must single out the other cell, (7,
    // 5).
    st().PatternGrid[0][5][5] = 2;
    st().PatternGrid[0][7][5] = 1;
    st().Intensity[0][7][5] = 0;
    Evaluate("Ripley");
    ASSERT_EQ(script_.log.size(), 1u);
    EXPECT_EQ(script_.log[0].caption, "   Error!   ");
    EXPECT_NE(script_.log[0].text.find("x = 7, y = 5"), std::string::npos);
    EXPECT_EQ(st().MessageResult, 1);
    for (int r = 0; r <= 5; ++r) {
        EXPECT_EQ(st().Stat11[r], 0);
        EXPECT_EQ(st().ResultArrayA[r], 0);
        EXPECT_EQ(st().RingCount[0][r], 0);
    }
    EXPECT_FALSE(form().ProgressBar.Visible());
    EXPECT_EQ(ReadFile("temp_indO.dat").find("Inf"), std::string::npos);
}

TEST_F(EngineTest, CircleStatisticsWithoutFocalPointsStopWithAMessage) {
    MakeGrid(20, 20, 5, 1);
    st().PatternGrid[1][5][5] = 2;
    // A leftover of an earlier run, which the stop has to clear so that it cannot pass for a
    // result.
    st().Stat11[3] = 9;
    Evaluate("Ripley");
    ASSERT_EQ(script_.log.size(), 1u);
    EXPECT_EQ(script_.log[0].caption, "   Error!   ");
    EXPECT_EQ(st().MessageResult, 1);
    EXPECT_EQ(st().DataCellCounter, 0);
    for (int r = 0; r <= 5; ++r) {
        EXPECT_EQ(st().Stat11[r], 0);
        EXPECT_EQ(st().ResultArrayB[r], 0);
    }
    // The ring statistics of an empty pattern are simply 0.
    script_.log.clear();
    // The stop above left its mark here and in the log; both are reset so that the next checks see
    // only the ring run.
    st().MessageResult = 0;
    Evaluate("V-B");
    EXPECT_TRUE(script_.log.empty());
    EXPECT_EQ(st().MessageResult, 0);
}

// The sizes are set but MakeGrid is not called, so there are no cells to index. The engine has to
// report this instead of reading past the end.
TEST_F(EngineTest, MissingGridsStopWithAMessage) {
    st().GridNX = 30;
    st().GridNY = 30;
    st().RadMax = 5;
    st().RingWidth = 1;
    Evaluate("V-B");
    ASSERT_EQ(script_.log.size(), 1u);
    EXPECT_EQ(st().MessageResult, 1);
}

TEST_F(EngineTest, FullEntryReadsTheWindowAndSetsZoom) {
    MakeGrid(16, 25, 4, 1);
    st().PatternGrid[0][3][3] = 2;
    st().PatternGrid[0][9][20] = 1;
    // Without its handler, moving the bar changes nothing else, so the zoom factor checked below
    // comes from the engine.
    form().TrackBarZoom.OnChange = nullptr;
    form().TrackBarZoom.SetPosition(500);
    QuietCheck(form().RadioButtonList);
    st().Rand.seed = 5;
    ComputeRingCircleStatistics(form(), "V-B");
    // Three draws for 2 + 1 points: one per point, not one per occupied cell.
    EXPECT_EQ(st().Rand.seed, SeedAfter(5, 3));
    EXPECT_EQ(st().OutputBaseName, "temp_indO");
    EXPECT_DOUBLE_EQ(st().ZoomFactor, 4.0);
    EXPECT_TRUE(form().PanelZoom.Visible());
    EXPECT_TRUE(form().Progress.Visible());
    EXPECT_FALSE(form().ProgressBar.Visible());
    EXPECT_EQ(form().ProgressBar.Max(), 3);
    EXPECT_EQ(form().ProgressBar.Position(), 3);
    EXPECT_EQ(st().PatternGridCopy.size(), 2u);
    // Cells are counted from 1, so the copy has nx + 1 = 17 columns of ny + 1 = 26 entries,
    // without the wider spare room of the grid itself.
    EXPECT_EQ(st().PatternGridCopy[0].size(), 17u);
    EXPECT_EQ(st().PatternGridCopy[0][0].size(), 26u);
    EXPECT_EQ(Lines(ReadFile("temp_indO.dat"))[0].substr(0, 9), "x,y,O11(0");
}

// The fast engine against the literal rules on random patterns.
struct TableCase {
    // One row of the comparison: the size of the grid, the rules to apply, how the random patterns
    // are made and which road of the core counts them.
    int nx, ny, radMax, w;
    bool circle, alternative;
    bool twoPatterns, irregular, analyseAll;
    int margin;  // edge correction "smaller" when above 0
    double density;
    int inhom;  // 0 none, 1, 2 or 12: the weighted pattern(s)
    // 0 stands for the observed data, which also write temp_indO.dat; above 0 it is a simulation,
    // which writes no file.
    int simulationIndex;
    RingCoreOptions core;
    std::string nullModel;
};

// First 16 cases over four widths, both shapes and both circle definitions, with the other
// settings varied by remainders of i so that they mix differently from case to case. Then come
// hand-written rows for special conditions.
std::vector<TableCase> MakeTable() {
    std::vector<TableCase> t;
    int i = 0;
    for (int w = 1; w <= 4; ++w)
        for (int circle = 0; circle < 2; ++circle)
            for (int alt = 0; alt < 2; ++alt, ++i) {
                // Starts from zeros, so the cases of this loop have no intensity weights and no
                // null model.
                TableCase c{};
                c.nx = 24 + (i * 7) % 17;
                c.ny = 20 + (i * 5) % 19;
                c.radMax = 4 + (i * 3) % 9;
                c.w = w;
                c.circle = circle;
                c.alternative = alt;
                c.twoPatterns = i % 3 != 0;
                c.irregular = i % 2 == 0;
                c.analyseAll = i % 5 == 4;
                c.margin = i % 4 == 1 ? 3 : 0;
                c.density = 0.08 + 0.05 * (i % 6);
                c.simulationIndex = i % 3 == 2 ? 4 : 0;
                c.core.threads = i % 4 == 3 ? 1 : 0;
                c.core.useBoxTable = i % 7 != 5;
                t.push_back(c);
            }
    // Above 6000 points: the subsample.
    t.push_back({70, 68, 6, 1, false, false, true, false, false, 0, 1.6, 0, 0, {}, ""});
    // The density is higher because the irregular mask leaves only about 3200 of the 4760 cells.
    // At 2.8 points per cell that is still near 9000, above the limit of 6000.
    t.push_back({70, 68, 5, 2, true, false, true, true, false, 0, 2.8, 0, 3, {}, ""});
    // Several points per cell, margin and irregular mask together.
    t.push_back({36, 30, 7, 3, false, true, true, true, false, 2, 1.2, 0, 0, {}, ""});
    // Inhomogeneous weights.
    t.push_back({26, 22, 6, 1, false, false, true, true, false, 0, 0.3, 1, 0, {}, ""});
    t.push_back({26, 22, 6, 2, true, false, true, false, false, 0, 0.3, 2, 0, {}, ""});
    t.push_back({26, 22, 6, 1, true, true, true, true, false, 2, 0.5, 12, 0, {}, ""});
    // Weights apply only to the observed data.
    t.push_back({26, 22, 6, 1, false, false, true, true, false, 0, 0.3, 12, 2, {}, ""});
    // RadMax 0: class 0 only.
    t.push_back({6, 5, 0, 2, false, false, true, false, false, 0, 1.0, 0, 0, {}, ""});
    t.push_back({6, 5, 0, 1, true, false, true, false, false, 0, 1.0, 0, 0, {}, ""});
    // ferolt: the pattern-1 cells become the study area.
    t.push_back({30, 30, 6, 1, false, false, true, false, false, 0, 0.4, 0, 0, {}, "ferolt"});
    // Simulations counted by the FFT road: the subsample, an irregular area,
    // a margin, ferolt.
    const RingCoreOptions fft{false, 1, true, true, RingFftRoad::Always};
    // All three have a simulation index above 0, since observed data need sums per focal point and
    // are not counted by this road.
    t.push_back({70, 68, 5, 2, true, false, true, true, false, 0, 2.8, 0, 3, fft, ""});
    t.push_back({36, 30, 7, 3, false, true, true, true, false, 2, 1.2, 0, 5, fft, ""});
    t.push_back({30, 30, 6, 1, false, false, true, false, true, 0, 0.4, 0, 2, fft, "ferolt"});
    return t;
}

// Compares the whole outcome, not only the curves: sums, statistics, intensities, mask, grid copy,
// seed and point file. Values are compared for exact equality, so a reordered floating-point sum
// in the engine can fail here.
TEST_F(EngineTest, FastEngineMatchesTheLiteralRules) {
    const auto table = MakeTable();
    for (std::size_t n = 0; n < table.size(); ++n) {
        const TableCase& c = table[n];
        SCOPED_TRACE("case " + std::to_string(n));
        MakeGrid(c.nx, c.ny, c.radMax, c.w);
        State& s = st();
        // A fixed seed per case makes each failure repeatable by its case number.
        std::mt19937 rng(1000 + static_cast<unsigned>(n));
        std::poisson_distribution<int> pois(c.density);
        std::uniform_real_distribution<double> unit(0.05, 1.0);
        // The irregular area is a disc set off the centre and about as wide as the shorter side,
        // so it runs over the border in places. Roughly one cell in nine is then taken out as a
        // hole.
        const double cx = c.nx * 0.45, cy = c.ny * 0.55, rad = std::min(c.nx, c.ny) * 0.5;
        for (int x = 1; x <= c.nx; ++x)
            for (int y = 1; y <= c.ny; ++y) {
                s.PatternGrid[0][x][y] = pois(rng);
                s.PatternGrid[1][x][y] = c.twoPatterns ? pois(rng) : 0;
                // Some cells hold -1 instead of a count, so a plain sum over cells would come out
                // too low.
                if (rng() % 50 == 0) s.PatternGrid[0][x][y] = -1;
                if (rng() % 60 == 0) s.PatternGrid[1][x][y] = -1;
                if (c.irregular)
                    s.StudyMask[x][y] = ((x - cx) * (x - cx) + (y - cy) * (y - cy) < rad * rad && rng() % 9 != 0) ? 1 : 0;
                // Never below 0.05, so the stop for zero intensity cannot occur and the log must
                // stay empty.
                s.Intensity[0][x][y] = unit(rng);
                s.Intensity[1][x][y] = unit(rng);
            }
        s.ShapeEdgeCorrection = c.margin > 0 ? "smaller" : "none";
        s.ObjectMargin = c.margin;
        s.SimulationIndex = c.simulationIndex;
        s.SimulationCount = 9;
        s.InhomogeneousMode = c.inhom != 0;
        s.NullModel = c.nullModel;
        s.OnePointPerCell = n % 2 == 1;
        s.Rand.seed = 12345u + static_cast<unsigned>(n);

        OracleOptions o;
        o.circle = c.circle;
        o.alternative = c.alternative;
        o.analyseAll = c.analyseAll;
        // Also set for unweighted cases, to agree with the button checked below, where the first
        // pattern is the choice when no other applies.
        o.inhom1 = c.inhom == 1 || c.inhom == 0;
        o.inhom2 = c.inhom == 2;
        o.inhom12 = c.inhom == 12;
        if (c.analyseAll) QuietCheck(form().RadioButtonall);
        else QuietCheck(form().RadioButtonhab);
        QuietCheck(form().CheckBoxDefinitionCircle, c.alternative);
        QuietCheck(o.inhom12 ? form().RadioButtonInhomk12 : o.inhom2 ? form().RadioButtonInhomk2 : form().RadioButtonInHomk1);

        // The copy has to be taken before Evaluate, which changes seed, mask and results. The
        // oracle works on the copy, so both start from the same state.
        State ref = s;
        const std::string expected = LiteralRingCircleStatistics(ref, o);
        // A file left by an earlier case would break the check that a simulation writes none.
        std::remove("temp_indO.dat");
        const long long fftBefore = RingFftEvaluations();
        Evaluate(c.circle ? "Ripley" : "V-B", c.core);
        // The two roads give equal sums, so a silent fall back to counting pairs would show only
        // in this counter.
        if (c.core.fft == RingFftRoad::Always) EXPECT_EQ(RingFftEvaluations(), fftBefore + 1);

        EXPECT_TRUE(script_.log.empty());
        // Guards against an empty agreement, where both sides evaluated no point at all.
        EXPECT_GT(s.DataCellCounter, 0);
        EXPECT_EQ(s.DataCellCounter, ref.DataCellCounter);
        EXPECT_EQ(s.Rand.seed, ref.Rand.seed);
        EXPECT_EQ(s.RingArea, ref.RingArea);
        EXPECT_EQ(s.RingCount, ref.RingCount);
        EXPECT_EQ(s.Stat11, ref.Stat11);
        EXPECT_EQ(s.Stat12, ref.Stat12);
        EXPECT_EQ(s.ResultArrayA, ref.ResultArrayA);
        EXPECT_EQ(s.ResultArrayB, ref.ResultArrayB);
        EXPECT_EQ(s.CountPattern1, ref.CountPattern1);
        EXPECT_EQ(s.CountPattern2, ref.CountPattern2);
        EXPECT_EQ(s.StudyArea, ref.StudyArea);
        EXPECT_EQ(s.Lambda1, ref.Lambda1);
        EXPECT_EQ(s.Lambda2, ref.Lambda2);
        EXPECT_EQ(s.DataMin, ref.DataMin);
        EXPECT_EQ(s.DataMax, ref.DataMax);
        EXPECT_EQ(s.StudyMask, ref.StudyMask);
        EXPECT_EQ(s.PatternGridCopy, ref.PatternGridCopy);
        if (c.simulationIndex == 0) {
            const std::string file = ReadFile("temp_indO.dat");
            // The oracle gives only the first part of the file. What the engine appends after it
            // is not compared.
            ASSERT_GE(file.size(), expected.size());
            EXPECT_TRUE(file.compare(0, expected.size(), expected) == 0) << "temp_indO.dat differs";
        } else {
            EXPECT_FALSE(fs::exists("temp_indO.dat"));
        }
        // Makes sure that the dense rows really pass the limit and so test the subsample.
        if (c.density > 1.5) EXPECT_GT(s.CountPattern1, 6000);
    }
}

// Threads and the area table change nothing.
TEST(RingCountingCore, ThreadsAndTablesGiveTheSameSums) {
    const int nx = 90, ny = 80;
    Grid3<int> patterns;
    SetLength(patterns, 2, nx + 6, ny + 6);
    Grid2<std::uint8_t> mask;
    SetLength(mask, nx + 6, ny + 6);
    std::mt19937 rng(3);
    for (int x = 1; x <= nx; ++x)
        for (int y = 1; y <= ny; ++y) {
            patterns[0][x][y] = rng() % 4 == 0 ? 1 + rng() % 3 : 0;
            patterns[1][x][y] = rng() % 5 == 0 ? 1 : 0;
            // The mask cuts diagonal gaps and scattered holes, so areas cannot be had from the
            // full ring size alone.
            mask[x][y] = (x + y) % 11 != 0 && x * y % 13 != 1;
        }
    RingSnapshot snap = MakeRingSnapshot(patterns, mask, nx, ny, 2);
    Generator g{99};
    // Drawn once and shared by all runs below, so that a difference can come only from threads or
    // table.
    DrawSubsample(snap, g);
    for (RingClassRule rule : {RingClassRule{20, 1, false, false}, RingClassRule{15, 3, true, true}}) {
        // The reference is the plainest setting: one thread, no area table, sums per focal point
        // kept.
        const RingCounts ref = CountRingsAndCircles(snap, rule, {true, 1, false});
        for (RingCoreOptions opt : {RingCoreOptions{true, 0, true}, RingCoreOptions{false, 7, true}}) {
            const RingCounts r = CountRingsAndCircles(snap, rule, opt);
            EXPECT_EQ(r.area, ref.area);
            EXPECT_EQ(r.count1, ref.count1);
            EXPECT_EQ(r.count2, ref.count2);
            EXPECT_EQ(r.evaluatedPoints, ref.evaluatedPoints);
            // The second setting keeps no sums per focal point, so only its totals can be
            // compared.
            if (opt.localSums) {
                ASSERT_EQ(r.local.size(), ref.local.size());
                // Compared index by index: threads must not change the order of the focal points,
                // even where the totals would agree.
                for (std::size_t i = 0; i < r.local.size(); ++i) {
                    EXPECT_EQ(r.local[i].area, ref.local[i].area);
                    EXPECT_EQ(r.local[i].count1, ref.local[i].count1);
                }
            }
        }
    }
}
