// The FFT road of the correlation permutations: its estimates against the
// literal correlograms and their bound, and the envelopes of every road
// against the reference road, bit for bit, in the loop and in the window.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/threads_setting.h"
#include "correlation_oracle.h"
#include "engine/null_models.h"
#include "grid/correlation_envelopes.h"
#include "grid/correlation_fft.h"
#include "grid/permutation_correlation.h"
#include "grid/spatial_correlation.h"
#include "support/app_test.h"

namespace {

using oracle::CellFn;

// The grid, kept as the observed data the permutations start from.
void FillGrid(State& st, int nx, int ny, int radMax, const CellFn& v0, const CellFn& v1) {
    oracle::FillGrid(st, nx, ny, radMax, v0, v1);
    st.CellDataObserved = st.CellData;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Sets TESSAVO_THREADS (nullptr: unset) and the permutation road of a State for a scope.
class Setting {
public:
    Setting(State& st, const char* threads, PermutationRoad road) : st_(st), threads_(threads) {
        SetPermutationRoad(st_, road);
    }
    ~Setting() { SetPermutationRoad(st_, PermutationRoad::Auto); }

private:
    State& st_;
    ThreadsSetting threads_;
};

// Grids whose rounding is hard on the estimates: values far from 0 with a
// small spread, huge values, classes without any pair of cells, constant
// variables, a RadMax beyond the grid, two cells.
struct GridCase {
    const char* name;
    int nx, ny, radMax;
    CellFn v0, v1;
    double boundBelow = 1e-8;  // the widest bound of a value (the literal road's own rounding grows with |values| / spread)
};

std::vector<GridCase> HardGrids() {
    auto noise = [](int x, int y, int salt) {
        std::mt19937 g(static_cast<unsigned>(x * 7919 + y * 104729 + salt));
        return std::uniform_real_distribution<double>(-1, 1)(g);
    };
    auto holes = [=](int x, int y) { return noise(x, y, 3) < -0.5 ? -9999.0 : 1 + noise(x, y, 4) * 4; };
    return {
        {"random values, a quarter of the cells without data", 40, 35, 30, holes,
         [=](int x, int y) { return std::sin(x / 5.0) + noise(x, y, 1); }},
        {"mean 1000, spread 0.01", 30, 30, 20, [=](int x, int y) { return 1 + noise(x, y, 2); },
         [=](int x, int y) { return 1000 + 0.01 * noise(x, y, 5); }, 1e-5},
        {"values of 1e8 with unit noise", 25, 20, 15, [=](int x, int y) { return 1 + noise(x, y, 6); },
         [=](int x, int y) { return 1e8 + noise(x, y, 7); }, 1e-2},
        {"a few cells far apart: classes without any pair", 20, 20, 25,
         [](int x, int y) { return (x * 3 + y * 5) % 17 == 0 ? 1.0 + x : -9999.0; },
         [=](int x, int y) { return noise(x, y, 8); }},
        {"first variable the same everywhere", 12, 9, 6, [](int, int) { return 0.1; },
         [=](int x, int y) { return noise(x, y, 9); }},
        {"second variable the same everywhere", 12, 9, 6, [=](int x, int y) { return 2 + noise(x, y, 10); },
         [](int, int) { return 0.1; }},
        {"RadMax far beyond the grid", 6, 5, 40, [=](int x, int y) { return 2 + noise(x, y, 11); },
         [=](int x, int y) { return noise(x, y, 12); }},
        {"two cells", 3, 1, 2, [](int x, int) { return x == 2 ? -9999.0 : x; }, [](int x, int) { return 0.5 * x; }},
    };
}

struct CorrelationFftTest : TempDirTest {
    State st;
};

TEST_F(CorrelationFftTest, EstimatesLieWithinTheirBoundsOfTheLiteralCorrelograms) {
    for (const GridCase& c : HardGrids()) {
        SCOPED_TRACE(c.name);
        FillGrid(st, c.nx, c.ny, c.radMax, c.v0, c.v1);
        const FftCorrelograms fft(CellsOf(st));
        ASSERT_TRUE(fft.Ready());
        ASSERT_TRUE(fft.Serves(CellsOf(st)));
        CorrelogramEstimate est;
        ASSERT_TRUE(fft.Estimate(CellsOf(st), est));
        ComputeSpatialCorrelation(st);
        double widest = 0;
        for (int k = 0; k <= c.radMax; ++k) {
            SCOPED_TRACE("class " + std::to_string(k));
            for (auto [value, bound, literal] : {std::tuple{est.s11[k], est.b11[k], k == 0 ? 1.0 : st.Stat11[k]},
                                                 std::tuple{est.s12[k], est.b12[k], st.Stat12[k]}}) {
                if (bound == 0)
                    EXPECT_TRUE(SameBits(value, literal)) << value << " " << literal;
                else
                    EXPECT_LE(std::fabs(value - literal), bound) << value << " " << literal;
                if (std::isfinite(bound)) widest = std::max(widest, bound);
            }
        }
        // A bound that leaves the envelopes to the estimates almost always.
        EXPECT_LT(widest, c.boundBelow);
    }
    // Nothing to estimate: one cell, or RadMax 0.
    FillGrid(st, 1, 1, 3, [](int, int) { return 1.0; }, [](int, int) { return 2.0; });
    EXPECT_FALSE(FftCorrelograms(CellsOf(st)).Ready());
    FillGrid(st, 5, 5, 0, [](int x, int) { return 1.0 + x; }, [](int, int y) { return 2.0 * y; });
    EXPECT_FALSE(FftCorrelograms(CellsOf(st)).Ready());
    // Other cells with data: the prepared road no longer serves.
    FillGrid(st, 5, 5, 3, [](int x, int) { return 1.0 + x; }, [](int, int y) { return 2.0 * y; });
    const FftCorrelograms fft(CellsOf(st));
    st.CellData[0][2][3] = -9999;
    EXPECT_FALSE(fft.Serves(CellsOf(st)));
}

// The envelopes of every road and thread count, bit for bit those of the
// reference road (each permutation evaluated as the observed data).
TEST_F(CorrelationFftTest, EveryRoadFoldsTheEnvelopesOfTheReferenceRoad) {
    std::vector<GridCase> grids = HardGrids();
    // Four cells: the 19 permutations repeat, and equal values meet the envelopes.
    grids.push_back({"four cells", 2, 2, 1, [](int x, int y) { return 1.0 + x + 2 * y; },
                     [](int x, int y) { return 0.3 * x - 0.7 * y; }});
    struct Road {
        const char* name;
        PermutationRoad road;
        const char* threads;
    };
    const Road roads[] = {{"direct", PermutationRoad::Direct, "4"},
                          {"FFT on one core", PermutationRoad::Fft, "1"},
                          {"FFT on four", PermutationRoad::Fft, "4"},
                          {"automatic", PermutationRoad::Auto, nullptr}};
    for (const GridCase& c : grids) {
        SCOPED_TRACE(c.name);
        HeadlessScript script;
        App app(MakeHeadlessHooks(script));
        State& s = app.st;
        auto run = [&](PermutationRoad road, const char* threads, int* fftRoad) {
            Setting setting(s, threads, road);
            FillGrid(s, c.nx, c.ny, c.radMax, c.v0, c.v1);
            s.AnalysisMode = "corr";
            s.NullModel = "permutation";
            s.SimulationCount = c.nx * c.ny > 10 ? 39 : 19;
            s.Rand.seed = 7;
            CorrelationEnvelopeSeams seams;
            seams.Done = [&](const PermutationCorrelator& p) {
                if (fftRoad) *fftRoad = p.FftEvaluations();
            };
            EXPECT_EQ(SimulateCorrelationEnvelopes(*app.Form1, 0, 1, seams), s.SimulationCount);
            return std::vector<std::vector<double>>{s.EnvelopeArray1, s.EnvelopeArray2, s.EnvelopeArray3,
                                                    s.EnvelopeArray4};
        };
        const auto reference = run(PermutationRoad::Reference, "4", nullptr);
        for (const Road& r : roads) {
            SCOPED_TRACE(r.name);
            int fftRoad = -1;
            const auto got = run(r.road, r.threads, &fftRoad);
            if (r.road == PermutationRoad::Fft) EXPECT_EQ(fftRoad, s.SimulationCount) << "the FFT road was taken";
            for (int e = 0; e < 4; ++e)
                for (int k = 0; k <= c.radMax; ++k)
                    EXPECT_TRUE(SameBits(got[e][k], reference[e][k]))
                        << "EnvelopeArray" << e + 1 << "[" << k << "] " << got[e][k] << " " << reference[e][k];
        }
    }
}

// The correlator by itself: kept data resolved whenever they fill the limit
// (here every permutation), and a Stop within an estimate, which leaves the
// permutation out.
TEST_F(CorrelationFftTest, KeptPermutationsAndStopWithinAnEstimate) {
    Setting setting(st, "1", PermutationRoad::Fft);
    const GridCase c = HardGrids()[0];
    FillGrid(st, c.nx, c.ny, c.radMax, c.v0, c.v1);
    st.NumPoints1 = 200;
    auto permuteAndFold = [&](bool literal) {
        st.Rand.seed = 3;
        for (auto* e : {&st.EnvelopeArray1, &st.EnvelopeArray2, &st.EnvelopeArray3, &st.EnvelopeArray4})
            e->assign(c.radMax + 1, 0);
        for (int r = 0; r <= c.radMax; ++r) {
            st.EnvelopeArray1[r] = st.EnvelopeArray3[r] = 100000;
            st.EnvelopeArray2[r] = -1000000;
            st.EnvelopeArray4[r] = -100000;
        }
        PermutationCorrelator p(c.radMax + 1, literal ? 0 : kKeptBytes);
        for (int i = 0; i < 15; ++i) {
            HeadlessScript script;
            App app(MakeHeadlessHooks(script));
            app.st.GridNX = st.GridNX, app.st.GridNY = st.GridNY, app.st.NumPoints1 = st.NumPoints1;
            app.st.CellData = st.CellData, app.st.CellDataObserved = st.CellDataObserved, app.st.Rand = st.Rand;
            SimulateNullModel(*app.Form1, 0, 0, "permutation");
            st.CellData = app.st.CellData, st.Rand = app.st.Rand;
            EXPECT_TRUE(p.Add(st));
        }
        p.Finish(st);
        st.CellData = st.CellDataObserved;
        EXPECT_EQ(p.FftEvaluations(), 15);
        return std::vector<std::vector<double>>{st.EnvelopeArray1, st.EnvelopeArray2, st.EnvelopeArray3,
                                                st.EnvelopeArray4};
    };
    const auto resolvedAtOnce = permuteAndFold(true), resolvedAtTheEnd = permuteAndFold(false);
    for (int e = 0; e < 4; ++e)
        for (int k = 0; k <= c.radMax; ++k) EXPECT_TRUE(SameBits(resolvedAtOnce[e][k], resolvedAtTheEnd[e][k])) << e << " " << k;

    // Stop at the second heed of an estimate: no estimate is kept.
    PermutationCorrelator p(c.radMax + 1);
    const std::vector<double> before = st.Stat11, e2 = st.EnvelopeArray2;
    std::vector<int> done;
    EXPECT_FALSE(p.Add(st, [&](int columns) {
        done.push_back(columns);
        return done.size() < 2;
    }));
    EXPECT_EQ(done.size(), 2u);
    EXPECT_LT(done[0], done[1]) << "the bar advances";
    p.Finish(st);
    EXPECT_EQ(p.FftEvaluations(), 0);
    EXPECT_EQ(st.Stat11, before);
    EXPECT_EQ(st.EnvelopeArray2, e2);
}

// Through the window: "corr_soil_cover.res" and the charts of a run with 19
// permutations are the same on the FFT road as on the reference road, also
// after a Stop in the drawing of the third permutation.
struct CorrelationFftWindowTest : AppTest {};

TEST_F(CorrelationFftWindowTest, TheResultFileIsTheReferenceRoadsByteForByte) {
    struct Case {
        const char* name;
        PermutationRoad road;
        const char* threads;
        int stopAt;  // 0: no Stop
    };
    const Case cases[] = {
        {"reference", PermutationRoad::Reference, nullptr, 0}, {"FFT on all cores", PermutationRoad::Fft, nullptr, 0},
        {"FFT on one core", PermutationRoad::Fft, "1", 0},     {"reference, Stop", PermutationRoad::Reference, nullptr, 3},
        {"FFT, Stop", PermutationRoad::Fft, nullptr, 3},
    };
    std::string files[2];
    std::vector<double> charts[2];
    ChooseExample("soil_cover.dat");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each run, on the same data file.
        app.reset();
        script = HeadlessScript();
        app = std::make_unique<App>(MakeHeadlessHooks(script));
        std::filesystem::remove("corr_soil_cover.res");
        Setting setting(st(), c.threads, c.road);
        f().FileListBox1.Refresh();
        ASSERT_TRUE(f().FileListBox1.UserSelect("soil_cover.dat"));
        TForm1& f = this->f();
        f.RadioButtonList.UserClick();
        f.RadioButtonAutocorrelation.UserClick();
        if (!f.CheckBoxConfidence.Checked()) f.CheckBoxConfidence.UserClick();
        st().Rand.seed = 11;
        script.onTurn = [&](int) {
            if (c.stopAt && f.Memo4.Visible() && f.Memo4.Lines() == std::vector<std::string>{std::to_string(c.stopAt)})
                f.ButtonStop.UserClick();
        };
        f.ButtonStart.UserClick();
        script.onTurn = nullptr;
        EXPECT_TRUE(script.log.empty());
        EXPECT_EQ(st().PermutationsEvaluated, c.stopAt ? c.stopAt : 19);
        std::vector<double> chart;
        for (const Series* s : {&f.Series5, &f.Series6, &f.Series7, &f.Series8})
            for (const auto& p : s->Points()) chart.push_back(p.y);
        const std::string file = ReadFile("corr_soil_cover.res");
        const int i = c.stopAt ? 1 : 0;
        if (c.road == PermutationRoad::Reference) {
            files[i] = file;
            charts[i] = chart;
        } else {
            EXPECT_EQ(file, files[i]);
            EXPECT_EQ(chart, charts[i]);
        }
    }
    std::istringstream rows(files[0]);
    std::string line;
    int marked = 0;
    while (std::getline(rows, line))
        if (line.size() > 10 && (line[7] == '+' || line[7] == '-')) ++marked;
    EXPECT_GT(marked, 0) << "the file has marks outside the envelopes to compare";
}

}  // namespace
