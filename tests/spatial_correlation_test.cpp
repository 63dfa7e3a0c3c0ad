// Spatial auto- and cross-correlation: hand-computed correlograms, the fast
// road against the literal file road, and the permutation envelopes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "correlation_oracle.h"
#include "engine/null_models.h"
#include "grid/correlation_envelopes.h"
#include "grid/spatial_correlation.h"
#include "support/temp_dir.h"
#include "model/app.h"

namespace {

using oracle::CellFn;
using oracle::FillGrid;

// Independent of the program: class means per cell by brute force, then the
// two-pass textbook correlation.
double Textbook(const std::vector<double>& a, const std::vector<double>& b) {
    // With empty input the means become 0/0, but the sums stay 0, so the guard at the end still
    // returns 0.0.
    const double n = static_cast<double>(a.size());
    double ma = 0, mb = 0;
    for (std::size_t i = 0; i < a.size(); ++i) ma += a[i], mb += b[i];
    ma /= n, mb /= n;
    double sab = 0, saa = 0, sbb = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        sab += (a[i] - ma) * (b[i] - mb);
        saa += (a[i] - ma) * (a[i] - ma);
        sbb += (b[i] - mb) * (b[i] - mb);
    }
    // Sums of squares this small count as no variance. The result is then 0 instead of a division
    // by zero or a ratio of rounding errors.
    return saa > 1e-20 && sbb > 1e-20 ? sab / std::sqrt(saa * sbb) : 0.0;
}

// Both vectors are indexed by distance class 0..RadMax: auto_ is compared with Stat11 and cross
// with Stat12.
struct Correlograms {
    std::vector<double> auto_, cross;
};

// For every cell with data, averages the second variable over the cells with data in each distance
// class, then correlates those averages across cells: with the second variable itself for auto_,
// with the first for cross. The scan visits the whole grid for each cell and class, so it suits
// only small grids.
Correlograms BruteForce(const State& st) {
    const int R = st.RadMax;
    std::vector<double> V, own;
    std::vector<std::vector<double>> mean(R + 1);
    for (int x = 1; x <= st.GridNX; ++x)
        for (int y = 1; y <= st.GridNY; ++y) {
            // Only the first variable carries the no-data mark; a cell without data is neither a
            // centre here nor a neighbour below.
            if (st.CellData[0][x][y] == -9999) continue;
            V.push_back(st.CellData[0][x][y]);
            own.push_back(st.CellData[1][x][y]);
            for (int k = 0; k <= R; ++k) {
                double s = 0;
                int c = 0;
                for (int i = 1; i <= st.GridNX; ++i)
                    for (int j = 1; j <= st.GridNY; ++j) {
                        // Classes are half-open, k <= d < k + 1. A diagonal neighbour at 1.41
                        // falls in class 1 and one at (2, 2), distance 2.83, in class 2; class 0
                        // holds the cell alone.
                        const double d = std::hypot(i - x, j - y);
                        if (st.CellData[0][i][j] != -9999 && d >= k && d < k + 1) s += st.CellData[1][i][j], ++c;
                    }
                // A class without cells still adds a 0, because mean[k] must keep one entry per
                // centre cell to stay aligned with V and own.
                mean[k].push_back(c > 0 ? s / c : 0);
            }
        }
    // Index 0 of auto_ keeps this 1.0, since a cell correlates perfectly with itself. Index 0 of
    // cross is replaced below unless RadMax is 0.
    Correlograms c{std::vector<double>(R + 1, 1.0), std::vector<double>(R + 1, 1.0)};
    for (int k = 1; k <= R; ++k) {
        c.auto_[k] = Textbook(own, mean[k]);
        c.cross[k] = Textbook(V, mean[k]);
    }
    if (R >= 1) c.cross[0] = Textbook(V, own);
    return c;
}

struct CorrelationTest : TempDirTest {
    State st;
};

// In the 3x3 case the second variable is x. A corner at x = 1 has neighbours with x = 1, 2, 2 and
// mean 5/3, the edge cell between the corners has mean 8/5, and the middle column has mean 2. With
// the mirrored right side the sums are sab = 2.1333, saa = 6 and sbb = 0.7644, so r = 2.1333 /
// sqrt(4.5867) = 0.99612. The first variable y is symmetric to all this, hence the zeros in the
// cross-correlation.
TEST_F(CorrelationTest, HandComputedCorrelogramsMatchABruteForce) {
    struct Case {
        const char* name;
        int n, radMax;
        CellFn v0, v1;
        std::vector<double> auto_, cross;  // NAN: checked against the brute force only
    };
    const auto parity = [](int x, int y) { return static_cast<double>((x + y) % 2); };
    const Case cases[] = {
        {"3x3, first = y, second = x", 3, 1, [](int, int y) { return double(y); },
         [](int x, int) { return double(x); }, {1.0, 0.9961164902}, {0.0, 0.0}},
        {"4x4 checkerboard", 4, 2, parity, parity, {1.0, -0.8387421368, 0.1162476387},
         {1.0, -0.8387421368, 0.1162476387}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FillGrid(st, c.n, c.n, c.radMax, c.v0, c.v1);
        ComputeSpatialCorrelation(st);
        const Correlograms want = BruteForce(st);
        for (int k = 1; k <= c.radMax; ++k) {
            EXPECT_NEAR(st.Stat11[k], c.auto_[k], 1e-9) << "Stat11 at " << k;
            EXPECT_NEAR(st.Stat11[k], want.auto_[k], 1e-9) << "Stat11 at " << k;
        }
        for (int k = 0; k <= c.radMax; ++k) {
            // At k = 0 the 3x3 case correlates whole numbers around a mean of exactly 2, so the
            // zero may be held to 1e-15; the other values pass through rounded class means or
            // square roots.
            EXPECT_NEAR(st.Stat12[k], c.cross[k], k == 0 && c.n == 3 ? 1e-15 : 1e-9) << "Stat12 at " << k;
            EXPECT_NEAR(st.Stat12[k], want.cross[k], 1e-9) << "Stat12 at " << k;
        }
        EXPECT_EQ(st.Stat11[0], 1.0);
        EXPECT_EQ(st.StudyArea, c.n * c.n);
        EXPECT_EQ(ReadFile("ctemp.dat"), "") << "the work file is emptied";
    }
    // A RadMax far beyond the grid: the classes that no cell reaches are 0,
    // the others as with a RadMax that just covers the grid.
    FillGrid(st, 3, 3, 2, parity, [](int x, int y) { return double(x * y); });
    ComputeSpatialCorrelation(st);
    // The copies are needed because the next run writes into the same State. RadMax 2 already
    // covers a 3x3 grid, whose longest distance is 2.83.
    const std::vector<double> near11 = st.Stat11, near12 = st.Stat12;
    FillGrid(st, 3, 3, 100000, parity, [](int x, int y) { return double(x * y); });
    ComputeSpatialCorrelation(st);
    for (int k = 0; k <= 2; ++k) EXPECT_EQ(st.Stat11[k], near11[k]) << k;
    for (int k = 0; k <= 2; ++k) EXPECT_EQ(st.Stat12[k], near12[k]) << k;
    // Class 3 is the first that no cell of the grid reaches, and 100000 is the last index, so both
    // ends of the empty range are read.
    EXPECT_EQ(st.Stat11[3], 0.0);
    EXPECT_EQ(st.Stat12[100000], 0.0);

    // The range of the second variable, and a corner cell with no data around.
    FillGrid(st, 3, 3, 1, [](int x, int y) { return x == 1 && y == 1 ? 2.0 : -9999; },
             [](int x, int y) { return 0.5 * x + y; });
    ComputeSpatialCorrelation(st);
    // Only (1, 1) holds data, so the area is 1 and both limits are 0.5 * 1 + 1 = 1.5; counting the
    // masked cells would raise the maximum to 4.5. One entry has no variance, which makes
    // Stat11[1] zero.
    EXPECT_EQ(st.StudyArea, 1);
    EXPECT_EQ(st.DataMin, 1.5);
    EXPECT_EQ(st.DataMax, 1.5);
    EXPECT_EQ(st.Stat11[1], 0.0);
}

TEST_F(CorrelationTest, PearsonUsesThePopulationFormAndGivesZeroWithoutVariance) {
    struct Case {
        const char* name;
        std::vector<double> x, y;
        double want;
    };
    const Case cases[] = {
        {"(1,2,3) with (2,4,6)", {1, 2, 3}, {2, 4, 6}, 1.0},
        {"reversed", {1, 2, 3}, {6, 4, 2}, -1.0},
        {"no entries", {}, {}, 0.0},
        // Rounding makes the deviations of a constant 0.1 non-zero: 1.0 without the guard.
        {"constant 0.1 in seven cells", std::vector<double>(7, 0.1), {1, 0, 3, 2, 5, 4, 7}, 0.0},
        {"constant second array", {1, 2, 3}, {0.7, 0.7, 0.7}, 0.0},
    };
    // The entry count is passed separately, so the empty case runs with 0 and has to give 0.0, not
    // 0/0.
    for (const Case& c : cases)
        EXPECT_NEAR(PearsonCorrelation(c.x, c.y, static_cast<int>(c.x.size())), c.want, 1e-15) << c.name;
}

// A variable that is the same in every cell with data: its class means are not
// exactly constant in floating point, but every correlation with it is 0.
TEST_F(CorrelationTest, AConstantVariableCorrelatesWithNothing) {
    const auto noisy = [](int x, int y) { return std::sin(3.1 * x + 1.7 * y); };
    // For example, (1, 1) gives 10 % 5 = 0 and has no data, while (1, 2) gives 13 % 5 = 3 and
    // holds 1.3.
    const auto irregular = [](int x, int y) { return (x * 7 + y * 3) % 5 == 0 ? -9999.0 : 0.3 + x; };
    struct Case {
        const char* name;
        CellFn v0, v1;
        // True where the second variable is the constant one. Stat11 involves only that variable,
        // so a constant first variable must leave it non-zero, whereas Stat12 is zero either way.
        bool autoZero;
    };
    const Case cases[] = {
        {"second variable 0.1", [](int x, int y) { return 1.0 + x * y; }, [](int, int) { return 0.1; }, true},
        {"first variable 0.1", [](int, int) { return 0.1; }, noisy, false},
        {"first variable 0.1 over an irregular mask",
         [irregular](int x, int y) { return irregular(x, y) == -9999 ? -9999.0 : 0.1; }, noisy, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FillGrid(st, 7, 5, 3, c.v0, c.v1);
        ComputeSpatialCorrelation(st);
        for (int k = 0; k <= 3; ++k) EXPECT_EQ(st.Stat12[k], 0.0) << k;
        for (int k = 1; k <= 3; ++k) {
            if (c.autoZero)
                EXPECT_EQ(st.Stat11[k], 0.0) << k;
            else
                EXPECT_NE(st.Stat11[k], 0.0) << k;
        }
    }
    // RadMax 0: only Stat12[0] = 1.0 is set, and the work file is still emptied.
    FillGrid(st, 3, 3, 0, [](int x, int) { return double(x); }, [](int, int y) { return double(y); });
    // Here x and y are uncorrelated over the grid, so the 1.0 expected below is a preset, not a
    // computed correlation, which would be 0.
    ComputeSpatialCorrelation(st);
    EXPECT_EQ(st.Stat12[0], 1.0);
    EXPECT_EQ(ReadFile("ctemp.dat"), "");
}

TEST_F(CorrelationTest, WorkFileNumbersRoundTripExactly) {
    // The list includes the extremes of double: -5e-324 is the denormal nearest to zero and
    // 1.797e308 the largest finite value. Too few digits or a lost exponent would change the
    // number read back.
    for (double v : {0.1, 1.0 / 3, -2.0 / 7, 1e-300, -5e-324, 1.7976931348623157e308, 0.0, 123456789.123456789}) {
        const std::string s = FormatExponent(v);
        EXPECT_GE(s.size(), 15u) << s;
        EXPECT_NE(s.find('E'), std::string::npos) << s;
        EXPECT_EQ(std::strtod(s.c_str(), nullptr), v) << s;
        EXPECT_EQ(s, oracle::Exponent(v)) << "the same text as the C library's";
    }
}

// Random grids with irregular no-data masks: the fast road (in memory and
// streamed through the work file) equals the literal road bit for bit.
TEST_F(CorrelationTest, FastRoadEqualsTheLiteralFileRoadBitForBit) {
    struct Case {
        int nx, ny, radMax;
        double holes;       // share of cells without data
        long long limit;    // class means kept in memory
    };
    // The limits are chosen against the number of cells with data. The 40x35 grid keeps about
    // 1050, so 500 means hold less than one class; the 31x17 grid keeps about 474, so 4000 means
    // hold about eight classes.
    const Case cases[] = {
        {9, 7, 0, 0.2, kClassMeansInMemory},  {12, 10, 1, 0.3, kClassMeansInMemory},
        {40, 35, 30, 0.25, kClassMeansInMemory}, {23, 41, 30, 0.6, kClassMeansInMemory},
        {40, 35, 30, 0.25, 500},  // streamed: column groups and one class per pass
        {31, 17, 12, 0.1, 4000},  // streamed: several classes per pass
        {5, 5, 30, 0.0, kClassMeansInMemory},  // RadMax beyond the grid
        {4, 6, 20, 0.2, 50},                   // the same, streamed
        {1, 1, 3, 0.0, kClassMeansInMemory},   // a single cell
    };
    // The seed is fixed and the generator runs on through the cases, so adding or reordering cases
    // changes the grids of the later ones.
    std::mt19937 rng(13);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nx) + "x" + std::to_string(c.ny) + " RadMax " + std::to_string(c.radMax) +
                     " limit " + std::to_string(c.limit));
        std::uniform_real_distribution<double> u(-3, 7);
        std::bernoulli_distribution hole(c.holes);
        std::vector<double> a, b;
        for (int i = 0; i < c.nx * c.ny; ++i) a.push_back(hole(rng) ? -9999 : u(rng)), b.push_back(u(rng));
        // Turns a flat vector into a cell function, with y running fastest from 1: for ny = 7,
        // cell (2, 3) reads index 1 * 7 + 2 = 9. The result refers to the vector without copying
        // it, so a and b must outlive its use.
        const auto at = [&](const std::vector<double>& g) {
            return [&g, &c](int x, int y) { return g[(x - 1) * c.ny + (y - 1)]; };
        };
        FillGrid(st, c.nx, c.ny, c.radMax, at(a), at(b));
        ComputeSpatialCorrelation(st, c.limit);
        // Both roads write to the same vectors of st, so the fast results are copied before the
        // oracle overwrites them.
        const std::vector<double> fast11 = st.Stat11, fast12 = st.Stat12;
        oracle::SpatialCorrelation(st);
        for (int k = 0; k <= c.radMax; ++k) {
            // Comparing bytes is stricter than ==, which would accept 0.0 for -0.0.
            if (k > 0) EXPECT_EQ(std::memcmp(&fast11[k], &st.Stat11[k], sizeof(double)), 0) << "Stat11 at " << k;
            EXPECT_EQ(std::memcmp(&fast12[k], &st.Stat12[k], sizeof(double)), 0) << "Stat12 at " << k;
        }
    }
}

// ---- Permutations and envelopes ------------------------------------------------

struct PermutationTest : TempDirTest {
    void SetUp() override {
        TempDirTest::SetUp();
        app = std::make_unique<App>(MakeHeadlessHooks(script));
        st().AnalysisMode = "corr";
        st().NullModel = "permutation";
        // Values with more than 2 decimals, no-data cells scattered.
        FillGrid(st(), 9, 8, 4, [](int x, int y) { return (x * 5 + y) % 7 == 0 ? -9999 : 0.001 * (x * 37 % 11) + y; },
                 [](int x, int y) { return std::cos(0.9 * x * y) / 3; });
        // The permutation draws from CellDataObserved, so a test that changes the input has to
        // change this copy and not just CellData.
        st().CellDataObserved = st().CellData;
    }
    // Reverses SetUp: the application goes first, while what the base fixture set up still exists.
    void TearDown() override {
        app.reset();
        TempDirTest::TearDown();
    }
    State& st() { return app->st; }
    TForm1& f() { return *app->Form1; }
    // Declared before app and so destroyed after it, since the hooks of app are built on this
    // script.
    HeadlessScript script;
    std::unique_ptr<App> app;
};

// Sorting removes the positions but keeps the two values of a cell paired, so equal results mean
// that whole cells were exchanged.
std::vector<std::pair<double, double>> Values(const State& st) {
    std::vector<std::pair<double, double>> v;
    for (int x = 1; x <= st.GridNX; ++x)
        for (int y = 1; y <= st.GridNY; ++y)
            if (st.CellData[0][x][y] != -9999) v.push_back({st.CellData[0][x][y], st.CellData[1][x][y]});
    std::sort(v.begin(), v.end());
    return v;
}

TEST_F(PermutationTest, PermutationKeepsTheValuesAtFullPrecisionAndTheNoDataCells) {
    const auto observed = Values(st());
    const Grid3<double> before = st().CellData;
    SimulateNullModel(f(), 0, 0, "permutation");
    // Cell (1, 1) starts with 1.004 in the first variable; rounding to 2 decimals would make it
    // 1.00 and fail here.
    EXPECT_EQ(Values(st()), observed) << "the same pairs of values, not rounded to 2 decimals";
    // Of the 72 cells 62 hold data, so a shuffle that leaves all of them in place is practically
    // impossible.
    EXPECT_NE(st().CellData, before) << "cells were exchanged";
    for (int x = 1; x <= st().GridNX; ++x)
        for (int y = 1; y <= st().GridNY; ++y)
            EXPECT_EQ(st().CellData[0][x][y] == -9999, before[0][x][y] == -9999) << x << "," << y;
    // Each permutation starts again from the observed data.
    SimulateNullModel(f(), 0, 0, "permutation");
    EXPECT_EQ(Values(st()), observed);
}

TEST_F(PermutationTest, EnvelopesAreTheMinimumAndMaximumOfThePermutedCorrelograms) {
    st().SimulationCount = 19;
    st().Stat11[0] = 7.5;  // left by an earlier analysis
    std::vector<Grid3<double>> grids;
    // Runs the real null model and keeps a copy of its grid, so that the oracle can later evaluate
    // exactly the permutations that went into the envelopes.
    app->engine.Simulate = [&](TForm1& form, int a, int b, const std::string& keyword) {
        EXPECT_EQ(keyword, "permutation");
        SimulateNullModel(form, a, b, keyword);
        grids.push_back(form.st.CellData);
    };
    int drawn = 0;
    app->engine.DrawIndexMap = [&](TForm1&, int) { ++drawn; };
    EXPECT_EQ(SimulateCorrelationEnvelopes(f(), 0, 1), 19);
    ASSERT_EQ(grids.size(), 19u);
    EXPECT_EQ(drawn, 19);
    EXPECT_EQ(st().PermutationsEvaluated, 19);

    // A separate State keeps the oracle from overwriting the results under test.
    State check;
    for (int r = 0; r <= st().RadMax; ++r) {
        double lo11 = 1e9, hi11 = -1e9, lo12 = 1e9, hi12 = -1e9;
        for (const auto& g : grids) {
            check.GridNX = st().GridNX, check.GridNY = st().GridNY, check.RadMax = st().RadMax;
            check.CellData = g;
            oracle::SpatialCorrelation(check);
            lo11 = std::min(lo11, check.Stat11[r]), hi11 = std::max(hi11, check.Stat11[r]);
            lo12 = std::min(lo12, check.Stat12[r]), hi12 = std::max(hi12, check.Stat12[r]);
        }
        // Arrays 1 and 2 hold the minimum and maximum of Stat11, arrays 3 and 4 those of Stat12.
        // Exact equality is possible because the fast road matches the oracle bit for bit.
        EXPECT_EQ(st().EnvelopeArray1[r], lo11) << r;
        EXPECT_EQ(st().EnvelopeArray2[r], hi11) << r;
        EXPECT_EQ(st().EnvelopeArray3[r], lo12) << r;
        EXPECT_EQ(st().EnvelopeArray4[r], hi12) << r;
    }
    EXPECT_EQ(st().EnvelopeArray1[0], 1.0) << "r = 0 folds 1.0, not a stale value";
    // A stale Stat11[0] of 7.5 would show up here as the maximum.
    EXPECT_EQ(st().EnvelopeArray2[0], 1.0);
}

TEST_F(PermutationTest, StopAtTheKthTurnEvaluatesKPermutations) {
    for (int k : {1, 4}) {
        SCOPED_TRACE(k);
        st().SimulationCount = 19;
        int evaluated = 0, turn = 0;
        CorrelationEnvelopeSeams seams;
        app->engine.DrawIndexMap = [&](TForm1& form, int) {
            // The click comes from inside the drawing of the k-th map, so the stop arrives while
            // that permutation is still being handled.
            if (++turn == k) form.ButtonStop.UserClick();
        };
        // Takes the place of the normal evaluation, so it must compute the correlograms itself
        // besides counting.
        seams.Evaluate = [&](TForm1& form, int, int) {
            ++evaluated;
            ComputeSpatialCorrelation(form.st);
        };
        EXPECT_EQ(SimulateCorrelationEnvelopes(f(), 0, 1, seams), k);
        EXPECT_EQ(evaluated, k) << "the permutation in progress is evaluated";
        EXPECT_EQ(st().PermutationsEvaluated, k);
        // After a stop the index stands past the last simulation, at 20 for a count of 19,
        // whatever k was.
        EXPECT_EQ(st().SimulationIndex, st().SimulationCount + 1);
    }
}

TEST_F(PermutationTest, NoPermutationsWhenTheFirstVariableIsPositiveNowhere) {
    struct Case {
        const char* name;
        int count;
        bool message;
    };
    // The order matters: the first case leaves the observed values negative, so the second shows
    // that a count of 0 brings no message even with such data.
    for (const Case& c : {Case{"first variable <= 0 everywhere", 19, true}, Case{"no permutations asked", 0, false}}) {
        SCOPED_TRACE(c.name);
        script.log.clear();
        if (c.message)
            for (int x = 1; x <= st().GridNX; ++x)
                for (int y = 1; y <= st().GridNY; ++y)
                    if (st().CellDataObserved[0][x][y] != -9999) st().CellDataObserved[0][x][y] = -x;
        st().SimulationCount = c.count;
        EXPECT_EQ(SimulateCorrelationEnvelopes(f(), 0, 1, {}), 0);
        EXPECT_EQ(script.log.size(), c.message ? 1u : 0u);
        // With nothing evaluated the envelopes keep their start values. These lie far outside
        // -1..1, high for the minima and low for the maxima, so that the first correlogram folded
        // in would replace them.
        EXPECT_EQ(st().EnvelopeArray1[1], 100000);
        EXPECT_EQ(st().EnvelopeArray2[1], -1000000);
        EXPECT_EQ(st().EnvelopeArray3[1], 100000);
        EXPECT_EQ(st().EnvelopeArray4[1], -100000);
    }
}

}  // namespace
