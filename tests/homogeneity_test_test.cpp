// Homogeneity test: moving-window counts, kernel estimate, Poisson quantile,
// removal of cells, and the runs that use it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "grid/homogeneity_test.h"
#include "support/app_test.h"
#include "model/app.h"
#include "window_fixture.h"

namespace {

// A 3 x 3 grid, all study area: pattern 1 has 2 points in (1,1), 1 in (2,2)
// and 4 in (3,3); pattern 2 none.
struct TinyGridTest : WindowTest {
    // Cells are numbered from 1, so a size of 5 gives indices 0 to 4 and leaves a spare row and
    // column on each side of the 3 x 3 grid. The mask is only sized here; the 1 in every cell is
    // expected from the run.
    void SetUp() override {
        st.GridNX = st.GridNY = 3;
        SetLength(st.PatternGrid, 2, 5, 5);
        SetLength(st.StudyMask, 5, 5);
        SetLength(st.CellValue, 5, 5);
        st.PatternGrid[0][1][1] = 2;
        st.PatternGrid[0][2][2] = 1;
        st.PatternGrid[0][3][3] = 4;
    }
};

// Each value is 5 x points / cells visited, so a window cut by the border is scaled up to the five
// cells of a whole one. (2,3) collects 4 points from (3,3) and 1 from (2,2) over 4 cells: 5 x 5 /
// 4 = 6.25.
TEST_F(TinyGridTest, WindowCountsScaledToAFullCircle) {
    HomogeneityTest(form, 1, 0.0);  // ncirc = 5
    EXPECT_DOUBLE_EQ(st.CellValue[1][1], 5.0 * 2 / 3);  // corner: 3 cells visited
    EXPECT_DOUBLE_EQ(st.CellValue[2][2], 5.0 * 1 / 5);
    EXPECT_DOUBLE_EQ(st.CellValue[2][3], 5.0 * 5 / 4);  // edge: 4 cells
    EXPECT_DOUBLE_EQ(st.CellValue[3][3], 5.0 * 4 / 3);
    EXPECT_DOUBLE_EQ(st.CellValueMax, 5.0 * 4 / 3);
    // The minimum comes from (1,3) and (3,1), whose windows hold no point.
    EXPECT_DOUBLE_EQ(st.CellValueMin, 0.0);
    EXPECT_EQ(st.StudyArea, 9);
    EXPECT_EQ(st.CountPattern1, 7);
    EXPECT_EQ(PoissonKmin, -1) << "only the analysis mode tests; the intensity road removes nothing";
    for (int x = 1; x <= 3; ++x)
        for (int y = 1; y <= 3; ++y) EXPECT_EQ(st.StudyMask[x][y], 1);
    EXPECT_FALSE(form.ProgressBar.Visible());
    EXPECT_FALSE(form.Progress.Visible());
    // Histogram classes: Trunc of each value.
    EXPECT_EQ(st.CountHistogram[0], 2);  // (3,1), (1,3)
    // The values 3.33, 3.75 and 3.75. With the 1.0 of (2,2) in class 1, the classes hold 2 + 1 + 3
    // + 3 = 9 cells.
    EXPECT_EQ(st.CountHistogram[3], 3);  // (1,1), (1,2), (2,1)
    EXPECT_EQ(st.CountHistogram[6], 3);  // (3,2), (2,3), (3,3)
    int total = 0;
    for (int k = 0; k <= 600; ++k) total += st.CountHistogram[k];
    EXPECT_EQ(total, 9);
}

// The estimate is the weighted sum of points over the sum of the weights inside the grid, so a cut
// window is corrected by its own divisor. At (3,3) that is 1.6875 / 1.125 = 1.5.
TEST_F(TinyGridTest, KernelEstimateAndItsMaximum) {
    SetQuietly(form.CheckBoxKernel, true);
    HomogeneityTest(form, 2, 0.0);
    // (3,3): weights 3/8 (own), 2 x 9/32 (d = 1), 3/16 (d = sqrt 2), 0 at d = 2.
    EXPECT_DOUBLE_EQ(st.CellValue[3][3], (0.375 * 4 + 0.1875 * 1) / 1.125);
    // The centre reaches all nine cells: 3/8 + 4 x 9/32 + 4 x 3/16 = 2.25. The factor 6 is the 2
    // points of (1,1) plus the 4 of (3,3).
    EXPECT_DOUBLE_EQ(st.CellValue[2][2], (0.375 * 1 + 0.1875 * 6) / 2.25);
    EXPECT_DOUBLE_EQ(st.CellValueMax, 1.5);
    EXPECT_TRUE(st.KernelUsed);
    EXPECT_DOUBLE_EQ(EpanechnikovKernel(2, 2), 0.0);
    EXPECT_DOUBLE_EQ(EpanechnikovKernel(0, 0), 1.0) << "radius 0 must not divide by zero";
}

TEST_F(TinyGridTest, OnePointPerCellKeepsPatternTwoCellsOut) {
    st.PatternGrid[1][1][3] = 1;
    st.PatternGrid[1][2][1] = 1;  // pattern 2 in (2,1) and (1,3)
    // The rule as the settings give it, set at the test's turn after reading them.
    script.onTurn = [&](int) { st.OnePointPerCell = true; };
    HomogeneityTest(form, 1, 0.0);
    // Without the flag still set after the run, the expectations below would fail for another
    // reason than the rule they check.
    ASSERT_TRUE(st.OnePointPerCell);
    EXPECT_EQ(st.StudyArea, 9 - 2);
    EXPECT_EQ(st.CellValue[2][1], 0.0);
    // (1,1) visits itself and (1,2); (2,1) holds pattern 2 and is skipped.
    EXPECT_DOUBLE_EQ(st.CellValue[1][1], 5.0 * 2 / 2);
}

// Pattern 2 is chosen but empty: the run reports it once, moves the choice to the joint test and
// carries on to a full result.
TEST_F(TinyGridTest, EmptyPatternTwoSwitchesToTheJointTestOnce) {
    SetQuietly(form.RadioButtonHom1, false);
    SetQuietly(form.RadioButtonHom2, true);
    HomogeneityTest(form, 1, 0.0);
    ASSERT_EQ(script.log.size(), 1u);
    EXPECT_EQ(script.log[0].text, "Pattern 2 has no points in study region ");
    EXPECT_EQ(script.log[0].caption, "   Error!   ");
    EXPECT_TRUE(form.RadioButtonHom12.Checked());
    EXPECT_TRUE(st.HomPattern12);
    // Window size times density over the study area: 5 x 7 / 9 = 3.89. Pattern 2 adds no point, so
    // the joint value at (3,3) equals that of pattern 1 alone.
    EXPECT_DOUBLE_EQ(st.PoissonMean, 5.0 * 7 / 9);
    EXPECT_DOUBLE_EQ(st.CellValue[3][3], 5.0 * 4 / 3);
}

TEST_F(TinyGridTest, HistogramCapsAtSixHundredAndHonoursTheNodeStep) {
    HomogeneityTest(form, 1, 0.0);
    // Changing one value and rebuilding tests the histogram apart from the window counts; 750 lies
    // beyond the last class and is counted in class 600.
    st.CellValue[2][2] = 750;
    BuildCountHistogram(form);
    EXPECT_EQ(st.CountHistogram[600], 1);
    // The total of 1 also shows that a build clears the old counts first, since the build before
    // it had counted nine cells.
    HomNodes = 2;  // only (2,2) is on the lattice
    BuildCountHistogram(form);
    int total = 0;
    for (int k = 0; k <= 600; ++k) total += st.CountHistogram[k];
    EXPECT_EQ(total, 1);
    // The step is a global that outlives the test, so later tests would count on the coarser
    // lattice without this reset.
    HomNodes = 1;
}

// The result is the largest k whose cumulative Poisson probability stays within the level, or -1
// if even k = 0 exceeds it. With a mean of 13 x 0.5 = 6.5 the sums for k = 0, 1, 2 are 0.0015,
// 0.0113 and 0.0430, so 0.025 gives 1, 0.001 gives -1 and 0.05 gives 2.
TEST(ComputePoissonKmin, QuantileAndPanel) {
    HeadlessScript script;
    App app(MakeHeadlessHooks(script));
    TForm1& f = *app.Form1;
    struct Case {
        double level;
        int kmin;
    } cases[] = {{0.025, 1}, {0.001, -1}, {0.05, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(ComputePoissonKmin(f, 13, 0.5, c.level), c.kmin) << c.level;
        EXPECT_EQ(f.Editk0.Text(), std::to_string(c.kmin));
    }
    EXPECT_EQ(f.EditLambda.Text(), "6.5000");
    EXPECT_EQ(f.EditP0.Text(), "0.0015");
    EXPECT_TRUE(f.PanelPoisson.Visible());
    EXPECT_EQ(ComputePoissonKmin(f, 13, 0.0, 0.025), 200) << "no points: nothing is improbable";
    EXPECT_NEAR(static_cast<double>(LnFactorial(12)), std::log(479001600.0), 1e-12);
    // From 13 on the logarithm follows Stirling's formula. The expectation must use the same
    // rounded 6.283: with a full 2 pi it would differ by about 1.5e-5, far above the tolerance.
    EXPECT_NEAR(static_cast<double>(LnFactorial(13)), 13.5 * std::log(13.0) - 13 + 0.5 * std::log(6.283), 1e-12);
}

// Runs through the window on the clustered trees (60 x 60 cells).
struct HomogeneityRunTest : AppTest {
    void SetUp() override {
        AppTest::SetUp();
        ChooseExample("trees_clustered.dat");
    }
    int HistogramTotal() const {
        int t = 0;
        for (int k = 0; k <= 600; ++k) t += app->st.CountHistogram[k];
        return t;
    }
    int StudyCells() const {
        int n = 0;
        for (int x = 1; x <= app->st.GridNX; ++x)
            for (int y = 1; y <= app->st.GridNY; ++y) n += app->st.StudyMask[x][y] == 1;
        return n;
    }
};

TEST_F(HomogeneityRunTest, OptionBRemovesImprobableCellsAndShowsTheDistribution) {
    f().RadioButtonHom.UserClick();
    f().ButtonStart.UserClick();
    const State& st = app->st;
    EXPECT_TRUE(script.log.empty()) << script.log[0].text;
    EXPECT_TRUE(f().PanelPoisson.Visible());
    EXPECT_EQ(f().Editk0.Text(), std::to_string(static_cast<int>(PoissonKmin)));
    EXPECT_GE(PoissonKmin, 0);
    const int left = StudyCells();
    EXPECT_LT(left, 3600) << "a clustered pattern has empty regions";
    // Equality holds only if the histogram is built after the removal, from the cells that are
    // left.
    EXPECT_EQ(HistogramTotal(), left);
    for (int k = 0; k < PoissonKmin; ++k) EXPECT_EQ(st.CountHistogram[k], 0) << k;
    auto& w = *app->FormDensityDistribution;
    EXPECT_TRUE(w.Visible());
    EXPECT_TRUE(w.PlotDistribution.Visible());
    int last = 0;
    for (int k = 0; k <= 600; ++k)
        if (st.CountHistogram[k] > 0) last = k;
    // The plot runs from class 0 to the last class in use, so empty classes in between, and those
    // emptied by the removal, still get a point.
    EXPECT_EQ(w.Series1.Count(), last + 1);
    EXPECT_TRUE(std::filesystem::exists("temphab.dat"));
}

// Option A works in two steps: Start computes the counts and opens the panel, and the cells are
// removed only once Button24 accepts the typed values.
TEST_F(HomogeneityRunTest, OptionATakesTheTypedRange) {
    f().RadioButtonHom.UserClick();
    f().RadioButtonRange.UserClick();
    f().ButtonStart.UserClick();
    ASSERT_TRUE(f().PanelHomGiveRange.Visible());
    EXPECT_EQ(StudyCells(), 3600) << "nothing is removed before ok";
    f().EditNode.SetText("0");
    f().Button24.UserClick();
    EXPECT_EQ(script.log.size(), 1u) << "a node step of 0 is refused";
    EXPECT_TRUE(f().PanelHomGiveRange.Visible());
    f().EditKmin.SetText("3");
    f().EditKmax.SetText("20");
    f().EditNode.SetText("1");
    f().Button24.UserClick();
    EXPECT_FALSE(f().PanelHomGiveRange.Visible());
    const State& st = app->st;
    for (int x = 1; x <= st.GridNX; ++x)
        for (int y = 1; y <= st.GridNY; ++y)
            if (st.StudyMask[x][y] == 1) {
                // The bounds are open and one class wider than the typed 3 to 20, so values such
                // as 2.5 or 20.7 would pass too.
                EXPECT_GT(st.CellValue[x][y], 2.0);
                EXPECT_LT(st.CellValue[x][y], 21.0);
            }
    // The two totals agree because the node step is 1; a step of 2 would count only part of the
    // cells.
    EXPECT_EQ(HistogramTotal(), StudyCells());
    EXPECT_TRUE(app->FormDensityDistribution->Visible());
}

TEST_F(HomogeneityRunTest, HeterogeneousPoissonUsesTheEstimateOverItsMaximum) {
    f().CheckBoxConfidence.UserClick();
    f().CheckBoxSHeterogeneity.UserClick();
    const std::size_t before = script.log.size();
    // Declines the offer to save, which is why no ".int" file may appear below.
    script.answers = {IDCANCEL};
    f().ButtonStart.UserClick();
    const State& st = app->st;
    ASSERT_GT(script.log.size(), before);
    const auto& q = script.log[before];
    EXPECT_EQ(q.text, " This is the first-order density that will be used in your null model. Save intensity?");
    EXPECT_EQ(q.caption, "    ");
    EXPECT_EQ(script.log.size(), before + 1) << script.log.back().text;
    for (const auto& e : std::filesystem::directory_iterator("."))
        EXPECT_NE(e.path().extension(), ".int");
    EXPECT_TRUE(st.HeteroPoisson);
    EXPECT_EQ(StudyCells(), 3600) << "the intensity road removes no cell";
    double top = 0;
    for (int x = 1; x <= st.GridNX; ++x)
        for (int y = 1; y <= st.GridNY; ++y) {
            top = std::max(top, st.Intensity[0][x][y]);
            EXPECT_DOUBLE_EQ(st.Intensity[0][x][y], st.CellValue[x][y] / st.CellValueMax);
            EXPECT_EQ(st.Intensity[1][x][y], 1.0);
        }
    // Exact equality is right here, as the largest estimate is divided by itself.
    EXPECT_EQ(top, 1.0);
    EXPECT_EQ(st.SimulationCount, 19);
    ASSERT_EQ(st.EnvelopeArray1.size(), static_cast<std::size_t>(st.RadMax + 1));
    for (int r = 1; r <= st.RadMax; ++r) EXPECT_LE(st.EnvelopeArray1[r], st.EnvelopeArray2[r]) << r;
    EXPECT_FALSE(app->FormDensityDistribution->Visible());
}

}  // namespace
