// Homogeneity test: moving-window counts, kernel estimate, Poisson quantile,
// removal of cells, and the runs that use it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>

#include "grid/homogeneity.h"
#include "platform/errors.h"
#include "support/app_test.h"
#include "model/app.h"
#include "ui/map_drawing.h"
#include "window_fixture.h"

namespace {

// A 3 x 3 grid, all study area: pattern 1 has 2 points in (1,1), 1 in (2,2)
// and 4 in (3,3); pattern 2 none.
struct TinyGridTest : WindowTest {
    void SetUp() override {
        // Cells count from 1, so a 3 x 3 grid gets arrays of 5 per axis: indices 1 to 3 are cells,
        // and 0 and 4 form a frame around them.
        st.GridNX = st.GridNY = 3;
        SetLength(st.PatternGrid, 2, 5, 5);
        SetLength(st.StudyMask, 5, 5);
        SetLength(st.CellValue, 5, 5);
        st.PatternGrid[0][1][1] = 2;
        st.PatternGrid[0][2][2] = 1;
        st.PatternGrid[0][3][3] = 4;
    }
};

TEST_F(TinyGridTest, WindowCountsScaledToAFullCircle) {
    // With R = 1 a full window is the cell and its four side neighbours. The value is 5 x points
    // found / cells visited, so windows cut by the border stay comparable with whole ones.
    HomogeneityTest(form, 1, 0.0);  // ncirc = 5
    EXPECT_DOUBLE_EQ(st.CellValue[1][1], 5.0 * 2 / 3);  // corner: 3 cells visited
    // The points in (1,1) and (3,3) lie on the diagonal at distance 1.41, outside R = 1, so the
    // centre sees its own single point: 5 x 1 / 5 = 1.
    EXPECT_DOUBLE_EQ(st.CellValue[2][2], 5.0 * 1 / 5);
    EXPECT_DOUBLE_EQ(st.CellValue[2][3], 5.0 * 5 / 4);  // edge: 4 cells
    EXPECT_DOUBLE_EQ(st.CellValue[3][3], 5.0 * 4 / 3);
    EXPECT_DOUBLE_EQ(st.CellValueMax, 5.0 * 4 / 3);
    // The minimum comes from (1,3) and (3,1), whose three visited cells are all empty.
    EXPECT_DOUBLE_EQ(st.CellValueMin, 0.0);
    EXPECT_EQ(st.StudyArea, 9);
    EXPECT_EQ(st.CountPattern1, 7);
    EXPECT_EQ(st.PoissonKmin, -1) << "only the analysis mode tests; the intensity road removes nothing";
    for (int x = 1; x <= 3; ++x)
        for (int y = 1; y <= 3; ++y) EXPECT_EQ(st.StudyMask[x][y], 1);
    EXPECT_FALSE(form.ProgressBar.Visible());
    EXPECT_FALSE(form.Progress.Visible());
    // Histogram classes: Trunc of each value.
    EXPECT_EQ(st.CountHistogram[0], 2);  // (3,1), (1,3)
    // (1,1) is 3.33 and the other two are 5 x 3 / 4 = 3.75. Rounding instead of truncating would
    // move those two into class 4.
    EXPECT_EQ(st.CountHistogram[3], 3);  // (1,1), (1,2), (2,1)
    EXPECT_EQ(st.CountHistogram[6], 3);  // (3,2), (2,3), (3,3)
    int total = 0;
    for (int k = 0; k <= 600; ++k) total += st.CountHistogram[k];
    // Class 1 holds the remaining cell (2,2), so 2 + 1 + 3 + 3 = 9: each study cell falls into
    // exactly one class.
    EXPECT_EQ(total, 9);
}

TEST_F(TinyGridTest, KernelEstimateAndItsMaximum) {
    SetQuietly(form.CheckBoxKernel, true);
    HomogeneityTest(form, 2, 0.0);
    // (3,3): weights 3/8 (own), 2 x 9/32 (d = 1), 3/16 (d = sqrt 2), 0 at d = 2.
    EXPECT_DOUBLE_EQ(st.CellValue[3][3], (0.375 * 4 + 0.1875 * 1) / 1.125);
    // Here the whole 3 x 3 grid lies within R = 2: the weights are 3/8 + 4 x 9/32 + 4 x 3/16 =
    // 2.25, and the 2 + 4 points on the diagonal each count 3/16. The result is 1.5 / 2.25 = 0.67,
    // with no scaling to a full circle because the weights are divided by their own sum.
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
    // Everything below rests on the flag still being set when the run ends; with the plain rule
    // the expected numbers would be different ones.
    ASSERT_TRUE(st.OnePointPerCell);
    EXPECT_EQ(st.StudyArea, 9 - 2);
    // Without the rule (2,1) would see 3 points in 4 cells and read 3.75. Zero shows that a cell
    // with pattern 2 gets no value of its own, besides being left out of its neighbours' windows.
    EXPECT_EQ(st.CellValue[2][1], 0.0);
    // (1,1) visits itself and (1,2); (2,1) holds pattern 2 and is skipped.
    EXPECT_DOUBLE_EQ(st.CellValue[1][1], 5.0 * 2 / 2);
}

TEST_F(TinyGridTest, EmptyPatternTwoSwitchesToTheJointTestOnce) {
    SetQuietly(form.RadioButtonHom1, false);
    SetQuietly(form.RadioButtonHom2, true);
    HomogeneityTest(form, 1, 0.0);
    // One message and no exception: the run goes on with both patterns together instead of
    // stopping. It stops when these are empty too, as EmptyTestedPatternSaysSoAndRemovesNoCell
    // shows.
    ASSERT_EQ(script.log.size(), 1u);
    EXPECT_EQ(script.log[0].text, "Pattern 2 has no points in study region ");
    EXPECT_EQ(script.log[0].caption, "   Error!   ");
    EXPECT_TRUE(form.RadioButtonHom12.Checked());
    EXPECT_TRUE(st.HomPattern12);
    // The expected count in a full window is cells in the window x points / study cells. All 7
    // points are pattern 1's, since pattern 2 has none.
    EXPECT_DOUBLE_EQ(st.PoissonMean, 5.0 * 7 / 9);
    EXPECT_DOUBLE_EQ(st.CellValue[3][3], 5.0 * 4 / 3);
}

// The test takes its options from the settings hook alone, where it reads
// them (the last read gives the options of its end), and hands the Poisson
// panel and the count distribution over as data; the window's own ticks
// (the intensity road, pattern 1) are not what it runs.
TEST_F(TinyGridTest, TakesItsSettingsFromTheHookAndHandsOverItsResults) {
    st.PatternGrid[1][1][3] = 1;
    st.PatternGrid[1][3][1] = 3;  // pattern 2: 4 points in 9 cells
    SetQuietly(form.RadioButtonHom, false);
    // The window ticks pattern 1 while the hook below asks for pattern 2, so a run that looked at
    // the ticks would give other values and fail.
    SetQuietly(form.RadioButtonHom1, true);
    // Pattern 2 with R = 1 (5 cells): (2,1) and (3,2) see 3 points in 4
    // cells, (3,1) 3 in 3, (1,2) and (2,3) 1 in 4, (1,3) 1 in 3, the rest 0.
    const double expected[4][4] = {{}, {0, 0, 1.25, 5.0 / 3}, {0, 3.75, 0, 1.25}, {0, 5, 3.75, 0}};
    // Mean count per full window: 5 cells x 4 points / 9 study cells = 2.22.
    const double lambda = 5 * 4.0 / 9;
    const struct {
        bool removeImprobable, showDistribution;
    } ends[] = {{true, true}, {false, false}};
    for (const auto& end : ends) {
        // The first pass takes three cells out of the mask, so it is filled again to start the
        // second pass from the whole area.
        for (int x = 1; x <= 3; ++x)
            for (int y = 1; y <= 3; ++y) st.StudyMask[x][y] = 1;
        int reads = 0;
        app.engine.ReadHomogeneitySettings = [&](TForm1&) {
            HomogeneitySettings s;
            s.pattern = {false, true, false};
            // The first two reads return the defaults for both options and the third sets them.
            // Acting on an earlier read, or reading a different number of times, would show up in
            // the checks below.
            if (++reads == 3) s.removeImprobable = end.removeImprobable, s.showDistribution = end.showDistribution;
            return s;
        };
        PoissonQuantile shown;
        app.engine.ShowPoissonQuantile = [&](TForm1&, const PoissonQuantile& q) { shown = q; };
        std::vector<int> counts;
        // A mean cannot be negative, so -1 marks that the distribution hook has not been called;
        // the empty vector does the same for the counts.
        double shownLambda = -1;
        app.engine.ShowDensityDistribution = [&](TForm1&, const int* c, double l) {
            // The hook receives a bare pointer, so the length is fixed here: 601 classes, 0 to
            // 600.
            counts.assign(c, c + 601);
            shownLambda = l;
        };
        bool rangeAsked = false;
        app.engine.ShowCountRangePanel = [&](TForm1&, bool shown) { rangeAsked = shown; };

        HomogeneityTest(form, 1, 0.2);
        SCOPED_TRACE(end.removeImprobable ? "option B" : "option A");
        EXPECT_EQ(reads, 3);
        EXPECT_TRUE(script.log.empty());
        EXPECT_TRUE(form.RadioButtonHom1.Checked()) << "the window's tick stays as it was";
        EXPECT_EQ(form.Editk0.Text(), "") << "the panel is the hook's to fill";
        EXPECT_DOUBLE_EQ(shown.lambda, lambda);
        // The panel's probabilities are compared with the Poisson formula, where tgamma(k + 1) is
        // k!. The tolerance allows for a different order of calculation.
        for (int k = 0; k <= 3; ++k)
            EXPECT_NEAR(shown.p[k], std::exp(-lambda) * std::pow(lambda, k) / std::tgamma(k + 1.0), 1e-12) << k;
        EXPECT_EQ(shown.kmin, 0) << "P(0) = 0.108 <= 0.2 < P(X <= 1) = 0.349";
        for (int x = 1; x <= 3; ++x)
            for (int y = 1; y <= 3; ++y) {
                EXPECT_DOUBLE_EQ(st.CellValue[x][y], expected[x][y]) << x << "," << y;
                // With kmin = 0 the improbable cells are those with value 0: (1,1), (2,2) and
                // (3,3). Under option A the same cells keep their 1, because removal there waits
                // for a typed range.
                EXPECT_EQ(st.StudyMask[x][y], end.removeImprobable && expected[x][y] == 0 ? 0 : 1) << x << "," << y;
            }
        // The range panel belongs to option A alone; option B takes its limit from the quantile
        // and has nothing to ask.
        EXPECT_EQ(rangeAsked, !end.removeImprobable);
        if (end.showDistribution) {
            std::vector<int> histogram(601, 0);
            // The distribution handed over still counts the three cells that option B removes: 3 +
            // 3 + 2 + 1 = 9, the full area. Class 1 joins 1.25, 1.25 and 1.67.
            histogram[0] = 3, histogram[1] = 3, histogram[3] = 2, histogram[5] = 1;
            EXPECT_EQ(counts, histogram);
            EXPECT_DOUBLE_EQ(shownLambda, lambda);
        } else {
            EXPECT_TRUE(counts.empty());
        }
    }
}

TEST_F(TinyGridTest, HistogramCapsAtSixHundredAndHonoursTheNodeStep) {
    HomogeneityTest(form, 1, 0.0);
    // The value is planted after the run, so that building the histogram again must put 750 into
    // the last class rather than write past the end of the array.
    st.CellValue[2][2] = 750;
    BuildCountHistogram(form.st);
    EXPECT_EQ(st.CountHistogram[600], 1);
    st.HomNodes = 2;  // only (2,2) is on the lattice
    // A total of 1 also shows that the classes are cleared first; counts left from the previous
    // build would add 9.
    BuildCountHistogram(form.st);
    int total = 0;
    for (int k = 0; k <= 600; ++k) total += st.CountHistogram[k];
    EXPECT_EQ(total, 1);
    st.HomNodes = 1;
}

// The window sums by column spans against the cell-by-cell rule, bit for bit:
// sparse and dense patterns, an irregular study area with holes, windows
// cut by the border, radii from 0 to beyond the grid, the kernel, the tested
// pattern and one point per cell, on one thread and on several.
TEST(HomogeneityWindowValuesTest, EqualTheCellByCellRuleBitForBit) {
    struct Case {
        int nx, ny, radius;
        double share;  // of the cells with points, per pattern
        bool holes, one;
        int tested;
    } cases[] = {
        {40, 30, 0, 0.3, false, false, 1}, {40, 30, 1, 0.3, true, false, 1},  {40, 30, 3, 0.05, true, false, 12},
        {60, 50, 5, 1.0, false, false, 2}, {60, 50, 7, 0.5, true, true, 1},   {60, 50, 7, 0.2, true, true, 2},
        {25, 70, 12, 0.1, false, false, 1}, {25, 70, 12, 0.5, true, true, 1}, {9, 11, 30, 0.4, false, false, 12},
        {9, 11, 30, 0.4, true, false, 12}, {1, 17, 4, 0.5, false, false, 1},  {80, 80, 20, 0.02, false, false, 1},
        {80, 80, 20, 0.6, true, false, 12},  {30, 30, 6, 0.5, true, false, 1},
    };
    bool huge = false;  // the last case: counts beyond what 31 bits hold together
    // The fixed seed gives the same grids on each run, so a difference found once can be found
    // again.
    std::mt19937 gen(41);
    for (const Case& c : cases) {
        Grid3<int> counts;
        SetLength(counts, 2, c.nx + 6, c.ny + 6);
        Grid2<std::uint8_t> mask;
        SetLength(mask, c.nx + 1, c.ny + 1);
        for (int x = 1; x <= c.nx; ++x)
            for (int y = 1; y <= c.ny; ++y) {
                // With holes, about one cell in seven is dropped at random, and so is a half disc
                // around (nx / 2, 0). For nx = 40, (20,4) is out since 16 <= 20, while (20,5) with
                // 25 can stay.
                mask[x][y] = !c.holes || (gen() % 7 != 0 && (x - c.nx / 2) * (x - c.nx / 2) + y * y > 20);
                // Points are laid without looking at the mask, so some fall outside the study area
                // and both routines must treat them alike. A share of 1.0 fills each cell, because
                // gen() % 1000 stays below 1000.
                for (int layer = 0; layer < 2; ++layer)
                    if (gen() % 1000 < c.share * 1000) counts[layer][x][y] = 1 + static_cast<int>(gen() % 4);
            }
        huge = &c == &cases[std::size(cases) - 1];
        // Each count fits an int, but together they make 4,000,000,000, above the limit of
        // 2,147,483,647. They lie 17 columns apart, too far for one window of R = 6, so they
        // strain totals carried across windows.
        if (huge) counts[0][3][4] = counts[0][20][20] = 2'000'000'000;
        for (bool kernel : {false, true}) {
            const HomogeneityWindowRule rule{c.radius, c.tested, c.one, kernel};
            Grid2<double> literal, fast;
            SetLength(literal, c.nx + 1, c.ny + 1);
            HomogeneityWindowValuesLiteral(counts, mask, c.nx, c.ny, rule, literal);
            for (int threads : {1, 4}) {
                SetLength(fast, c.nx + 1, c.ny + 1);
                // No window of non-negative counts gives -7, so a cell that the fast routine fails
                // to write shows as a difference.
                for (auto& row : fast) std::fill(row.begin(), row.end(), -7.0);
                ASSERT_TRUE(HomogeneityWindowValues(counts, mask, c.nx, c.ny, rule, fast, threads));
                // The bytes are compared, which is stricter than ==: even 0.0 against -0.0 would
                // count. The cells are summed up so that a failing case gives one message and not
                // thousands.
                int differ = 0;
                for (int x = 1; x <= c.nx; ++x)
                    for (int y = 1; y <= c.ny; ++y)
                        differ += std::memcmp(&fast[x][y], &literal[x][y], sizeof(double)) != 0;
                EXPECT_EQ(differ, 0) << c.nx << " x " << c.ny << ", R = " << c.radius << (kernel ? ", kernel" : "")
                                     << (huge ? ", huge counts" : "")
                                     << (c.one ? ", one point per cell" : "") << ", tested " << c.tested << ", "
                                     << threads << " threads";
            }
        }
    }
}

TEST(ComputePoissonKmin, QuantileAndPanel) {
    HeadlessScript script;
    App app(MakeHeadlessHooks(script));
    TForm1& f = *app.Form1;
    struct Case {
        double level;
        int kmin;
    } cases[] = {{0.025, 1}, {0.001, -1}, {0.05, 2}};
    for (const Case& c : cases) {
        // kmin is the largest k with P(X <= k) not above the level. For a mean of 13 x 0.5 = 6.5
        // the sums are 0.0015, 0.0113, 0.0430 and 0.1119, so 0.025 gives 1 and 0.05 gives 2; at
        // 0.001 even k = 0 is too probable, which gives -1.
        EXPECT_EQ(ComputePoissonKmin(f, 13, 0.5, c.level), c.kmin) << c.level;
        EXPECT_EQ(f.Editk0.Text(), std::to_string(c.kmin));
    }
    EXPECT_EQ(f.EditLambda.Text(), "6.5000");
    EXPECT_EQ(f.EditP0.Text(), "0.0015");
    EXPECT_TRUE(f.PanelPoisson.Visible());
    EXPECT_EQ(ComputePoissonKmin(f, 13, 0.0, 0.025), 200) << "no points: nothing is improbable";
    EXPECT_NEAR(static_cast<double>(LnFactorial(12)), std::log(479001600.0), 1e-12);
    // 12! is expected as its exact logarithm, but 13! by Stirling's formula with 2 pi cut to
    // 6.283. That lies about 0.006 below the true value, so an exact result would fail here.
    EXPECT_NEAR(static_cast<double>(LnFactorial(13)), 13.5 * std::log(13.0) - 13 + 0.5 * std::log(6.283), 1e-12);
}

// Runs through the window on the clustered trees (60 x 60 cells).
struct HomogeneityRunTest : AppTest {
    void SetUp() override {
        AppTest::SetUp();
        ChooseExample("trees_clustered.dat");
    }
    // Adds all 601 classes, the capped last one included, so the sum can be compared with the
    // number of study cells.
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
    // The text after << is evaluated when the check fails, that is when the log has an entry, so
    // log[0] is not read from an empty log.
    EXPECT_TRUE(script.log.empty()) << script.log[0].text;
    EXPECT_TRUE(f().PanelPoisson.Visible());
    EXPECT_EQ(f().Editk0.Text(), std::to_string(static_cast<int>(st.PoissonKmin)));
    EXPECT_GE(st.PoissonKmin, 0);
    const int left = StudyCells();
    EXPECT_LT(left, 3600) << "a clustered pattern has empty regions";
    // The histogram in the state is built again after the removal, so it covers the cells left and
    // not the 3600 at the start.
    EXPECT_EQ(HistogramTotal(), left);
    for (int k = 0; k < st.PoissonKmin; ++k) EXPECT_EQ(st.CountHistogram[k], 0) << k;
    auto& w = *app->FormDensityDistribution;
    EXPECT_TRUE(w.Visible());
    EXPECT_TRUE(w.PlotDistribution.Visible());
    int last = 0;
    for (int k = 0; k <= 600; ++k)
        if (st.CountHistogram[k] > 0) last = k;
    // The plot has a point for each class from 0 to the last occupied one, empty classes between
    // them included, hence last + 1.
    EXPECT_EQ(w.Series1.Count(), last + 1);
    EXPECT_TRUE(std::filesystem::exists("temphab.dat"));
}

TEST_F(HomogeneityRunTest, OptionATakesTheTypedRange) {
    f().RadioButtonHom.UserClick();
    f().RadioButtonRange.UserClick();
    f().ButtonStart.UserClick();
    ASSERT_TRUE(f().PanelHomGiveRange.Visible());
    EXPECT_EQ(StudyCells(), 3600) << "nothing is removed before ok";
    f().EditNode.SetText("0");
    // The refusal leaves the panel open and the area as it was, so the corrected values can be
    // typed and confirmed with the same button.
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
                // The bounds are one wider than the typed 3 to 20, which leaves room for
                // whole-number classes: a value of 20.6 belongs to class 20 and may stay.
                EXPECT_GT(st.CellValue[x][y], 2.0);
                EXPECT_LT(st.CellValue[x][y], 21.0);
            }
    EXPECT_EQ(HistogramTotal(), StudyCells());
    EXPECT_TRUE(app->FormDensityDistribution->Visible());
}

TEST_F(HomogeneityRunTest, HeterogeneousPoissonUsesTheEstimateOverItsMaximum) {
    f().CheckBoxConfidence.UserClick();
    f().CheckBoxSHeterogeneity.UserClick();
    // The two clicks above may already have logged messages, so the question is looked up by its
    // position after them and not as the first entry.
    const std::size_t before = script.log.size();
    script.answers = {IDCANCEL};
    f().ButtonStart.UserClick();
    const State& st = app->st;
    ASSERT_GT(script.log.size(), before);
    const auto& q = script.log[before];
    EXPECT_EQ(q.text, " This is the first-order density that will be used in your null model. Save intensity?");
    EXPECT_EQ(q.caption, "    ");
    EXPECT_EQ(script.log.size(), before + 1) << script.log.back().text;
    // The question was answered with cancel, so no intensity file may have been written to the
    // working folder.
    for (const auto& e : std::filesystem::directory_iterator("."))
        EXPECT_NE(e.path().extension(), ".int");
    EXPECT_TRUE(st.HeteroPoisson);
    EXPECT_EQ(StudyCells(), 3600) << "the intensity road removes no cell";
    double top = 0;
    for (int x = 1; x <= st.GridNX; ++x)
        for (int y = 1; y <= st.GridNY; ++y) {
            top = std::max(top, st.Intensity[0][x][y]);
            EXPECT_DOUBLE_EQ(st.Intensity[0][x][y], st.CellValue[x][y] / st.CellValueMax);
            // Pattern 2 gets a flat intensity of 1; the estimate shapes pattern 1 alone.
            EXPECT_EQ(st.Intensity[1][x][y], 1.0);
        }
    // The comparison can be exact: the cell that holds the maximum is divided by itself, which
    // gives 1 without rounding.
    EXPECT_EQ(top, 1.0);
    EXPECT_EQ(st.SimulationCount, 19);
    // Stops here if the size is wrong, since the loop below reads the limits up to index RadMax.
    ASSERT_EQ(st.EnvelopeArray1.size(), static_cast<std::size_t>(st.RadMax + 1));
    for (int r = 1; r <= st.RadMax; ++r) EXPECT_LE(st.EnvelopeArray1[r], st.EnvelopeArray2[r]) << r;
    EXPECT_FALSE(app->FormDensityDistribution->Visible());
}

// The test does not depend on an earlier run: a run with confidence limits
// leaves the null model's one-point rule in the state, which the test of the
// same file must not take over.
TEST_F(HomogeneityRunTest, AnEarlierRunWithConfidenceLimitsDoesNotChangeTheTest) {
    f().RadioButtonHom.UserClick();
    f().ButtonStart.UserClick();
    ASSERT_TRUE(script.log.empty()) << script.log[0].text;
    const std::string lambda = f().EditLambda.Text();
    const auto values = app->st.CellValue;

    f().RadioButtonPointPattern.UserClick();
    f().CheckBoxConfidence.UserClick();
    f().EditAnzRep.UserType("3");
    f().ButtonStart.UserClick();
    // This is the condition the test depends on: if the run with limits did not leave the rule
    // set, the comparison below would prove nothing.
    ASSERT_TRUE(app->st.OnePointPerCell) << "coded maps keep one point per cell in the null model";
    f().RadioButtonHom.UserClick();
    f().ButtonStart.UserClick();
    for (const auto& b : script.log) ADD_FAILURE() << b.text;
    EXPECT_EQ(f().EditLambda.Text(), lambda);
    EXPECT_EQ(app->st.CellValue, values);
}

// An empty tested pattern: the message, and the study area stays whole.
TEST_F(TinyGridTest, EmptyTestedPatternSaysSoAndRemovesNoCell) {
    SetQuietly(form.RadioButtonHom, true);
    struct Case {
        RadioButton* tested;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {&form.RadioButtonHom1, {"Pattern 1 has no points in study region "}},
        {&form.RadioButtonHom2,
         {"Pattern 2 has no points in study region ", "Pattern 1 and 2 have no points in study region "}},
    };
    for (const Case& c : cases) {
        script.log.clear();
        // Both patterns are emptied in each pass, frame included. The second case therefore gives
        // two messages: pattern 2 is empty, and the joint test it falls back to finds nothing
        // either.
        for (int x = 0; x <= 4; ++x)
            for (int y = 0; y <= 4; ++y) st.PatternGrid[0][x][y] = st.PatternGrid[1][x][y] = 0;
        SetQuietly(form.RadioButtonHom1, false);
        // The fallback to the joint test ticks this button, so it is cleared before the button
        // under test is set.
        SetQuietly(form.RadioButtonHom12, false);
        SetQuietly(*c.tested, true);
        EXPECT_THROW(HomogeneityTest(form, 1, 0.025), ActionStopped);
        std::vector<std::string> texts;
        for (const auto& b : script.log) texts.push_back(b.text);
        EXPECT_EQ(texts, c.texts);
        for (int x = 1; x <= 3; ++x)
            for (int y = 1; y <= 3; ++y) EXPECT_EQ(st.StudyMask[x][y], 1) << x << "," << y;
        // The progress display must be hidden even though the run is left by an exception.
        EXPECT_FALSE(form.Progress.Visible());
    }
}

// Point coordinates on a 20 x 20 grid of cell size 1, tested through the window.
struct PointHomogeneityTest : AppTest {
    void SetUp() override {
        AppTest::SetUp();
        // One point in (10,10), two in the corner cell (1,1), one in (20,20);
        // a border's area is the region of the first point.
        WriteFile("pts.dat", "0 20 0 20 4\n9.5 9.5 1 0\n0.5 0.5 1 0\n0.7 0.2 1 0\n19.5 19.5 1 0\n");
        // A square from 5 to 15 whose first corner is repeated at the end to close the ring.
        WriteFile("inner.shp", "5\n5 5\n15 5\n15 15\n5 15\n5 5\n");
        // The list must be read again before the selection below, because both files were written
        // after the window was set up.
        f().FileListBox1.Refresh();
        ASSERT_TRUE(f().FileListBox1.UserSelect("pts.dat"));
        f().RadioButtonList.UserClick();
        f().RadioButtonPunkte.UserClick();
        f().Edit6.UserType("1");
        f().ButtonOKChangeGrid.UserClick();
        f().RadioButtonHom.UserClick();
        f().EditHomRadius.UserType("2");
        // Messages from the preparation are dropped, so the tests judge just what their own steps
        // bring up.
        script.log.clear();
    }
};

TEST_F(PointHomogeneityTest, TheWindowLeavesOutRowAndColumnZero) {
    f().ButtonStart.UserClick();
    for (const auto& b : script.log) ADD_FAILURE() << b.text;
    const State& st = app->st;
    ASSERT_EQ(st.GridNX, 20);
    ASSERT_EQ(st.GridNY, 20);
    // R = 2: 13 cells in a full window, 6 of them in the corner's quarter circle.
    EXPECT_DOUBLE_EQ(st.CellValue[1][1], 13.0 * 2 / 6);
    // Windows stop at cell 1. If row and column 0 counted as cells, the corner (1,1) would visit
    // 11 cells instead of 6 and read 2.36 instead of 4.33.
    EXPECT_DOUBLE_EQ(st.CellValue[2][1], 13.0 * 2 / 8);
    EXPECT_DOUBLE_EQ(st.CellValue[10][10], 13.0 * 1 / 13);
    EXPECT_EQ(st.StudyArea, 400);
}

TEST_F(PointHomogeneityTest, TheIrregularAreaOfABorderFileIsTheAreaTested) {
    f().RadioButtonhab.UserClick();
    ASSERT_TRUE(f().PanelShape.Showing());
    ASSERT_TRUE(f().FileListBoxShape.UserSelect("inner.shp"));
    f().Button20.UserClick();
    script.log.clear();
    f().ButtonStart.UserClick();
    // The question about inverting the area is expected with a border file; any other message
    // fails the test.
    for (const auto& b : script.log)
        if (b.text.find("Invert?") == std::string::npos) ADD_FAILURE() << b.text;
    const State& st = app->st;
    // Coordinate 5 falls into cell 6 and 15 into cell 16, so the border takes in 11 cells on each
    // axis, 121 in all.
    EXPECT_EQ(st.StudyArea, 11 * 11) << "cells 6..16 of the border and its inside";
    EXPECT_EQ(st.CountPattern1, 1) << "only the point in (10,10) lies inside";
    EXPECT_EQ(st.CellValue[1][1], 0) << "outside the area";
    EXPECT_GT(st.CellValue[10][10], 0);
}

}  // namespace

// The colour strip of the test's map reads in cell values, and a run of
// another mode gives it back its words.
TEST_F(HomogeneityRunTest, ColourStripShowsTheValuesOfTheMap) {
    f().RadioButtonHom.UserClick();
    f().ButtonStart.UserClick();
    const State& st = app->st;
    // With equal limits both labels would read the same, and the checks could not tell whether top
    // and bottom were swapped.
    ASSERT_LT(st.CellValueMin, st.CellValueMax);
    EXPECT_TRUE(f().PanelColor.Showing());
    EXPECT_EQ(f().Label9.Caption(), ColourScaleLabel(st.CellValueMax));
    EXPECT_EQ(f().Label10.Caption(), ColourScaleLabel(st.CellValueMin));
    EXPECT_NE(f().Label9.Caption(), "Max");
    f().RadioButtonPointPattern.UserClick();
    f().ButtonStart.UserClick();
    EXPECT_EQ(f().Label9.Caption(), "Max");
    EXPECT_EQ(f().Label10.Caption(), "Min");

    const struct {
        double v;
        const char* label;
    } cases[] = {{5947.7, "5948"}, {59.47, "59.5"}, {3.7406, "3.74"}, {0.0237, "0.0237"},
                 {0, "0"}, {-0.00001, "-0.00001"}, {0.5, "0.5"}, {2, "2"}};
    // Labels keep three significant digits without cutting whole numbers (5947.7 gives 5948),
    // never switch to exponent form in these cases (-0.00001) and drop trailing zeros (2, not
    // 2.00).
    for (const auto& c : cases) EXPECT_EQ(ColourScaleLabel(c.v), c.label) << c.v;
}
