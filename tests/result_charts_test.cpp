// The result charts: axis steps, value ranges, series, titles, placement and
// the random-labelling pair they fix.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "model/app.h"
#include "platform/axis_step.h"
#include "ui/result_charts.h"

namespace {

// Each colour marks a role in the expected points: black and red for the same curve in two series,
// green for the second bias-corrected series, silver for the constant level, grey for the
// envelopes, and kReference for the line at 0.
const Color kBlack = colors::Black, kRed = colors::Red, kGreen = colors::Green, kSilver = colors::Silver,
            kGrey = colors::Gray, kReference = kReferenceLineColor;

// The step nearest to an n-th of the range among 1, 2, 2.5 and 5 times a
// power of ten (the boundaries lie at the geometric means: 1.41, 2.24, 3.54,
// 7.07), so that labels never read 1.3, 2.6, 3.9.
TEST(RoundAxisIncrement, RoundStepsNearAnNthOfTheRange) {
    // One call and its expected step. The cases run from ordinary ranges to input that gives no
    // usable step, where 0.1 is expected instead. For 0 to 1.3 in 4 steps the raw step is 0.325,
    // whose leading 3.25 lies below 3.54, so it goes to 0.25 and not to 0.5.
    struct Case {
        double minimum, maximum;
        int n;
        double want;
    };
    const Case cases[] = {
        {0, 3.9, 3, 1},         // 1.3
        {0, 3.3, 3, 1},         // 1.1
        {0, 1.3, 4, 0.25},      // 0.325
        {0, 1.3, 5, 0.25},      // 0.26
        {0, 0.05, 4, 0.01},     // 0.0125
        {0, 2.2, 5, 0.5},       // 0.44
        {0, 0.6, 4, 0.2},       // 0.15
        {-2.2, -0.45, 5, 0.25}, // 0.35
        {-1, 1, 5, 0.5},        // 0.4
        {0, 0.4, 4, 0.1},       // exactly 0.1
        {0, 30, 4, 10},         // 7.5
        {0, 5947.7, 5, 1000},   // 1189.5
        {0, 0.0123, 5, 0.0025}, // 0.00246
        {0, 0.0002, 4, 0.00005},
        {0, 4e-7, 4, 1e-7},       // the smallest step kept
        {0, 2e-7, 4, 0.1},        // below 1e-7
        {2, 1, 4, 0.1},           // negative step
        {1, 1, 4, 0.1},           // zero step
        {0, 1, 0, 0.1},           // no steps asked for
        {0, HUGE_VAL, 4, 0.1},    // an unbounded range
        {NAN, 1, 4, 0.1},
    };
    for (const Case& c : cases) {
        const double step = RoundAxisIncrement(c.minimum, c.maximum, c.n);
        // The tolerance scales with the wanted step, so that 1e-7 is held to the same number of
        // digits as 1000.
        EXPECT_NEAR(step, c.want, 1e-12 * c.want) << c.minimum << " " << c.maximum << " " << c.n;
        // The fallback 0.1 must pass as a round step too, because this check runs for the invalid
        // ranges as well.
        EXPECT_TRUE(IsRoundAxisStep(step)) << step;
    }
}

struct Pt {
    double x, y;
    Color c;
};

// Compares a series with the wanted points in order, position and colour. The check on the count
// must come first and be fatal: it leaves this helper before the loop could index past the end of
// a shorter series. The calling test still goes on.
void ExpectPoints(const Series& s, const std::vector<Pt>& want) {
    ASSERT_EQ(s.Count(), static_cast<int>(want.size())) << s.Name();
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_DOUBLE_EQ(s.Points()[i].x, want[i].x) << s.Name() << " " << i;
        EXPECT_DOUBLE_EQ(s.Points()[i].y, want[i].y) << s.Name() << " " << i;
        EXPECT_EQ(s.Points()[i].color, want[i].c) << s.Name() << " " << i;
    }
}

// Points (r, v[r]) for r = from..to in one colour.
std::vector<Pt> Curve(const std::vector<double>& v, int from, int to, Color c) {
    // v is indexed by distance, so it needs at least to + 1 entries, and entries outside from..to
    // are ignored. Curve({0, 0.25, 1, 2}, 1, 3, c) gives (1, 0.25), (2, 1), (3, 2).
    std::vector<Pt> p;
    for (int r = from; r <= to; ++r) p.push_back({double(r), v[r], c});
    return p;
}

// A horizontal line from r = 0 to r = to, both included, hence to + 1 points. It starts at 0 even
// where the ring curves start at 1.
std::vector<Pt> Level(double y, int to, Color c) {
    std::vector<Pt> p;
    for (int r = 0; r <= to; ++r) p.push_back({double(r), y, c});
    return p;
}

// Also requires that the limits are fixed: with automatic scaling still on, the two numbers would
// not be binding for the axis.
void ExpectAxis(const ChartAxis& a, double minimum, double maximum) {
    EXPECT_DOUBLE_EQ(a.minimum, minimum);
    EXPECT_DOUBLE_EQ(a.maximum, maximum);
    EXPECT_FALSE(a.automatic);
}

// The count files "RL_join_1.rlb" and "RL_join_2.rlb" of random labelling with
// the ring method: blocks[s] = {g11, g12, g22, g21} per class of simulation s.
// Study area, point counts and ring areas are 4, so a count of 4 g gives g.
using Block = std::vector<std::vector<double>>;
// blocks must not be empty, because the header holds size() - 1, which would wrap round. Block 0
// is the observed pattern and the others are simulations, so three blocks with radMax 3 give the
// header "3 2 4 4 4  V-B". Each of the four vectors of a block needs radMax + 1 entries.
void WriteRingCountFiles(int radMax, const std::vector<Block>& blocks) {
    for (int order = 1; order <= 2; ++order) {
        std::ofstream out("RL_join_" + std::to_string(order) + ".rlb");
        out << radMax << " " << blocks.size() - 1 << " 4 4 4  V-B\n";
        for (size_t s = 0; s < blocks.size(); ++s)
            for (int r = 0; r <= radMax; ++r) {
                const auto& b = blocks[s];
                // File 1 takes g11 and g12, file 2 takes g22 and g21. With g11 = 0.25 and g12 = 1
                // at s = 1, r = 1, the row in file 1 reads "1 1 4 1 4".
                const double c0 = order == 1 ? b[0][r] : b[2][r], c1 = order == 1 ? b[1][r] : b[3][r];
                out << s << " " << r << " 4 " << 4 * c0 << " " << 4 * c1 << "\n";
            }
    }
}

// Holds a headless application with a small finished analysis filled in by hand, so that the tests
// can call the drawing functions without running one. The order of the members matters: app is
// built from script, and f and st refer into app.
struct ResultChartsTest : TempDirTest {
    HeadlessScript script;
    App app{MakeHeadlessHooks(script)};
    TForm1& f = *app.Form1;
    State& st = app.st;

    void SetUp() override {
        TempDirTest::SetUp();
        st.AnalysisMode = "pp";
        st.MethodName = "V-B";
        st.NullModel = "1random";
        st.ScreenSize = "large";
        st.MapSizePx = 400;
        st.MapArrangement = "neben";
        st.RadMax = 3;
        st.Lambda1 = 0.25;
        st.Lambda2 = 0.125;
        // The 9 at r = 0 is a marker: ring charts start at r = 1, so a 9 on a curve or an axis
        // reaching 9.9 would show that class 0 slipped in. The two last entries lie beyond RadMax
        // = 3 and must not be drawn either.
        st.ResultUni = {9, 1.0, 2.0, 1.5, 0, 0};
        st.EnvelopeArray1 = {9, 0.5, 1.2, 1.0};
        st.EnvelopeArray2 = {9, 1.5, 1.8, 2.0};
        st.ResultBi = {9, 0.8, 1.1, 0.9, 0, 0};
        st.EnvelopeArray3 = {9, 0.6, 0.9, 0.7};
        st.EnvelopeArray4 = {9, 1.2, 1.3, 1.4};
        // A leftover value, so that a test can tell a cleared pair from one that was never
        // touched.
        st.StatisticPair = "stale";
        f.OriginalMap.SetBounds(5, 5, 400, 400);
        f.CheckBoxConfidence.SetChecked(true);
    }
};

TEST_F(ResultChartsTest, RingWithEnvelopesFillsBothCharts) {
    // Shown first, so that the check below proves that drawing the charts hides it.
    f.MapIndex.Show();
    ShowResultPlots(f);

    EXPECT_FALSE(f.MapIndex.Visible());
    EXPECT_TRUE(f.PlotCorrelation.Visible());
    EXPECT_TRUE(f.PlotCrossCorr.Visible());
    EXPECT_FALSE(f.PanelRandomLabeling.Visible());
    EXPECT_EQ(st.StatisticPair, "");
    EXPECT_EQ(script.turns, 3);

    const Chart& pc = f.PlotCorrelation;
    ExpectAxis(pc.BottomAxis, 0, 3);
    EXPECT_EQ(pc.BottomAxis.title, "Distance r (cells)");
    EXPECT_EQ(pc.BottomAxis.increment, 1);  // whole distances
    ExpectAxis(pc.LeftAxis, 0, 2.2);  // ring: from 0; upper envelope 2.0 widened
    EXPECT_NEAR(pc.LeftAxis.increment, 0.5, 1e-12);
    EXPECT_EQ(pc.LeftAxis.labelSeparation, 0);
    EXPECT_EQ(pc.LeftAxis.minorTickCount, 9);
    EXPECT_EQ(pc.LeftAxis.title, "O11(r)");
    EXPECT_EQ(pc.TitleLines(), std::vector<std::string>{"Univariate O-ring statistic (V-B)"});
    ExpectPoints(f.Series1, Curve(st.ResultUni, 1, 3, kBlack));
    ExpectPoints(f.Series2, Curve(st.ResultUni, 1, 3, kRed));
    ExpectPoints(f.Series3, Level(0, 3, kReference));
    // The silver line lies at Lambda1, and in the bivariate chart at Lambda2.
    ExpectPoints(f.Series4, Level(0.25, 3, kSilver));
    ExpectPoints(f.Series5, Curve(st.EnvelopeArray1, 1, 3, kGrey));
    ExpectPoints(f.Series6, Curve(st.EnvelopeArray2, 1, 3, kGrey));

    const Chart& pcc = f.PlotCrossCorr;
    ExpectAxis(pcc.BottomAxis, 0, 3);
    EXPECT_EQ(pcc.BottomAxis.title, "Distance r (cells)");
    // The largest value for r = 1..3 is 1.4 in EnvelopeArray4, so the axis ends at 1.54. A fifth
    // of that is 0.308, which rounds to the step 0.25.
    ExpectAxis(pcc.LeftAxis, 0, 1.4 * 1.1);
    EXPECT_NEAR(pcc.LeftAxis.increment, 0.25, 1e-12);  // 0.308
    EXPECT_EQ(pcc.LeftAxis.title, "O12(r)");
    EXPECT_EQ(pcc.TitleLines(), std::vector<std::string>{"Bivariate O-ring statistic (V-B)"});
    ExpectPoints(f.LineSeries1, Curve(st.ResultBi, 1, 3, kBlack));
    ExpectPoints(f.PointSeries1, Curve(st.ResultBi, 1, 3, kRed));
    ExpectPoints(f.LineSeries2, Level(0, 3, kReference));
    ExpectPoints(f.LineSeries3, Level(0.125, 3, kSilver));
    // Here the upper envelope comes first: Series7 holds EnvelopeArray4 and Series8 holds
    // EnvelopeArray3, while Series5 and Series6 of the univariate chart hold the lower and then
    // the upper one.
    ExpectPoints(f.Series7, Curve(st.EnvelopeArray4, 1, 3, kGrey));
    ExpectPoints(f.Series8, Curve(st.EnvelopeArray3, 1, 3, kGrey));

    // Without envelopes: the curve alone, the envelope series emptied.
    f.CheckBoxConfidence.SetChecked(false);
    ShowResultPlots(f);
    ExpectAxis(f.PlotCorrelation.LeftAxis, 0, 2.0 * 1.1);
    // The envelope maximum 1.4 no longer counts, and the curve's own maximum 1.1 gives 1.21. The
    // univariate axis stays at 2.2, because the curve and its upper envelope both peak at 2.0.
    ExpectAxis(f.PlotCrossCorr.LeftAxis, 0, 1.1 * 1.1);
    for (const Series* s : {&f.Series5, &f.Series6, &f.Series7, &f.Series8}) EXPECT_EQ(s->Count(), 0) << s->Name();
    EXPECT_EQ(f.Series1.Count(), 3);
}

TEST_F(ResultChartsTest, ValueRanges) {
    // Runs the univariate chart for one set of curve and envelopes, each indexed by r from 0 to 3,
    // and gives the limits the value axis must get.
    struct Case {
        const char* what;
        const char* method;
        const char* model;
        bool envelopes;
        std::vector<double> curve, lower, upper;
        double minimum, maximum;
    };
    // Widening moves a limit away from the data by a tenth of its own size, so the factor depends
    // on the sign. A lower limit -2 becomes -2.2 but 0.5 becomes 0.45; an upper limit -0.5 becomes
    // -0.45 but 4 becomes 4.4. Multiplying both by 1.1 would cut off negative curves at the top.
    const Case cases[] = {
        {"circle: negative bounds widen outwards", "Ripley", "1random", true,
         {0, -1, -0.8, -0.6}, {0, -2, -1.5, -1}, {0, -0.7, -0.5, -0.6}, -2.2, -0.45},
        {"circle: positive bounds", "Ripley", "1random", true,
         {0, 1, 2, 3}, {0, 0.5, 1, 2}, {0, 2, 3, 4}, 0.45, 4.4},
        {"circle without envelopes: r = 0 counts, no widening", "Ripley", "1random", false,
         {0.3, -1, -0.8, -0.6}, {}, {}, -1, 0.3},
        {"ring starts at 0 whatever the data", "V-B", "1random", true,
         {9, -0.5, 2, 3}, {9, -1, 1, 2}, {9, 1, 2.5, 3.5}, 0, 3.5 * 1.1},
        {"ring without envelopes starts at 0", "V-B", "1random", false,
         {-7, 0.5, 2, 3}, {}, {}, 0, 3 * 1.1},
        {"envelope arrays never sized: the curve alone", "Ripley", "1random", true,
         {0, 1, 2, 3}, {}, {}, 0.9, 3.3},
        {"a flat curve gets a band around its value", "Ripley", "1random", false,
         {2, 2, 2, 2}, {}, {}, 1.8, 2.2},
        {"a flat zero curve", "Ripley", "1random", false, {0, 0, 0, 0}, {}, {}, -1, 1},
        {"ring, all zero", "V-B", "1random", false, {0, 0, 0, 0}, {}, {}, 0, 1},
        {"values that are not numbers stay out of the range", "Ripley", "1random", false,
         {0, NAN, 2, HUGE_VAL}, {}, {}, 0, 2},
    };
    for (const Case& c : cases) {
        st.MethodName = c.method;
        f.CheckBoxConfidence.SetChecked(c.envelopes);  // reads the null-model panel
        st.NullModel = c.model;
        // All cases share one form, so each sets the curve and both envelopes anew, with empty
        // vectors where it has none. Otherwise it would be judged by the envelopes of the case
        // before.
        st.ResultUni = c.curve;
        st.EnvelopeArray1 = c.lower;
        st.EnvelopeArray2 = c.upper;
        ShowResultPlots(f);
        const ChartAxis& a = f.PlotCorrelation.LeftAxis;
        EXPECT_NEAR(a.minimum, c.minimum, 1e-12) << c.what;
        EXPECT_NEAR(a.maximum, c.maximum, 1e-12) << c.what;
        // The step must follow from the final, widened limits. The fixture's large screen asks for
        // five steps.
        EXPECT_NEAR(a.increment, RoundAxisIncrement(a.minimum, a.maximum, 5), 1e-12) << c.what;
    }
}

// With random labelling the curves and envelopes come from the count files.
TEST_F(ResultChartsTest, SubsampleValueRangesComeFromTheCountFiles) {
    st.NullModel = "subsample";
    // At r = 1 to 3 the observed g11 lies between the low and the high simulation, so these two
    // alone form the envelopes. Its 9 at r = 0 must not reach the axis.
    const Block observed = {{9, 0.5, 2, 3}, {0, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    const Block low = {{0, 0.25, 1, 2}, {0, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    const Block high = {{0, 1, 2.5, 3.5}, {0, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    WriteRingCountFiles(3, {observed, low, high});
    f.RadioButtonRL12.SetChecked(true);

    ShowResultPlots(f);  // the ring minimum is kept, not put to 0
    // The smallest value is 0.25 from the low simulation, giving 0.225. The same data with another
    // ring model would start at 0.
    EXPECT_NEAR(f.PlotCorrelation.LeftAxis.minimum, 0.25 * 0.9, 1e-12);
    EXPECT_NEAR(f.PlotCorrelation.LeftAxis.maximum, 3.5 * 1.1, 1e-12);
    ExpectPoints(f.Series5, Curve({0, 0.25, 1, 2}, 1, 3, kGrey));
    ExpectPoints(f.Series6, Curve({0, 1, 2.5, 3.5}, 1, 3, kGrey));

    f.CheckBoxConfidence.SetChecked(false);  // reads the null-model panel
    // Set again after the tick above, since the tick may have replaced the model with the one on
    // the panel.
    st.NullModel = "subsample";
    ShowResultPlots(f);
    // Without envelopes the lower limit is the curve's minimum 0.5 as it stands, while the upper
    // one is still widened, from 3 to 3.3.
    EXPECT_NEAR(f.PlotCorrelation.LeftAxis.minimum, 0.5, 1e-12);
    EXPECT_NEAR(f.PlotCorrelation.LeftAxis.maximum, 3 * 1.1, 1e-12);

    // A flat negative difference g12 - g11 = -0.5: never an inverted range.
    const Block flat = {{0, 1, 1, 1}, {0, 0.5, 0.5, 0.5}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    // Replaces both files with the observed block alone, so the header names 0 simulations. The
    // next call must read them afresh.
    WriteRingCountFiles(3, {flat});
    f.RadioButtonRL1112.SetChecked(true);
    ShowResultPlots(f);
    // Both limits start at -0.5. The lower one goes to -0.5 * 1.1 = -0.55 and the upper one to
    // -0.5 * 0.9 = -0.45; with the factors swapped the minimum would lie above the maximum.
    EXPECT_NEAR(f.PlotCrossCorr.LeftAxis.minimum, -0.55, 1e-12);
    EXPECT_NEAR(f.PlotCrossCorr.LeftAxis.maximum, -0.45, 1e-12);
}

TEST_F(ResultChartsTest, CircleTitlesAndBiasCorrectedCurve) {
    st.MethodName = "Ripley";
    f.RadioButtonCircle.SetChecked(true);
    // The corrected curve starts at this distance and ends at RadMax, so only r = 2 and r = 3 are
    // expected. The fifth entry of Stat11Trans lies beyond RadMax.
    st.BiasScale = 2;
    st.Stat11Trans = {0, 0.1, 0.2, 0.3, 0.4};
    ShowResultPlots(f);
    // The circle method draws L(r) - r.
    EXPECT_EQ(f.PlotCorrelation.LeftAxis.title, "L11(r) - r");
    EXPECT_EQ(f.PlotCrossCorr.LeftAxis.title, "L12(r) - r");
    EXPECT_EQ(f.PlotCorrelation.TitleLines(), std::vector<std::string>{"Univariate L-function (Ripley)"});
    EXPECT_EQ(f.PlotCrossCorr.TitleLines(), std::vector<std::string>{"Bivariate L-function (Ripley)"});
    ExpectPoints(f.Series17, Curve(st.Stat11Trans, 2, 3, kBlack));
    ExpectPoints(f.Series18, Curve(st.Stat11Trans, 2, 3, kGreen));

    // Without a bias scale both keep what they hold.
    st.BiasScale = 0;
    // Values that would show at once if the series were drawn again. The points expected below are
    // those of the first call.
    st.Stat11Trans = {5, 5, 5, 5, 5};
    ShowResultPlots(f);
    ExpectPoints(f.Series17, {{2, 0.2, kBlack}, {3, 0.3, kBlack}});
}

TEST_F(ResultChartsTest, PlacementBesideAndBelowTheMap) {
    ShowResultPlots(f);  // "neben", map 400 x 400
    // The upper chart ends where the lower one begins; both end with the
    // maps' square, 5 + 400 - 20 (the row below holds the map buttons).
    EXPECT_EQ(f.PlotCorrelation.GetBounds(), (Bounds{405, 5, 400, 187}));
    EXPECT_EQ(f.PlotCrossCorr.GetBounds(), (Bounds{405, 192, 400, 193}));
    EXPECT_EQ(f.ButtonSaveResultsPP.Parent(), &f.PlotCorrelation);
    // The position is relative to the chart, which is the button's parent: 400 - 80 = 320 from the
    // left and 187 - 22 = 165 from the top. The small chart below keeps the same distances, with
    // 290 - 80 = 210 and 120 - 22 = 98.
    EXPECT_EQ(f.ButtonSaveResultsPP.Left(), 320);  // the chart's bottom right corner
    EXPECT_EQ(f.ButtonSaveResultsPP.Top(), 165);

    for (const char* arrangement : {"unter", ""}) {  // anything but "neben" is below
        st.MapArrangement = arrangement;
        st.MapSizePx = 290;
        st.ScreenSize = "small";
        f.OriginalMap.SetBounds(2, 2, 290, 145);
        ShowResultPlots(f);
        EXPECT_EQ(f.PlotCorrelation.GetBounds(), (Bounds{5, 150, 290, 120})) << arrangement;
        // Below the map the two charts stand side by side, so the second starts at 5 + 290 = 295
        // with the same top.
        EXPECT_EQ(f.PlotCrossCorr.GetBounds(), (Bounds{295, 150, 290, 120})) << arrangement;
        EXPECT_EQ(f.ButtonSaveResultsPP.Left(), 210);
        EXPECT_EQ(f.ButtonSaveResultsPP.Top(), 98);
        // Small screens step the value axis in four.
        EXPECT_NEAR(f.PlotCorrelation.LeftAxis.increment, RoundAxisIncrement(0, 2.2, 4), 1e-12);
    }

    // A map taller than the charts' room gives an empty chart, not a negative size.
    f.OriginalMap.SetBounds(2, 2, 290, 290);
    ShowResultPlots(f);
    EXPECT_EQ(f.PlotCorrelation.Height(), 0);
}

TEST_F(ResultChartsTest, RandomLabelingPairFixesTitlesAndStatisticPair) {
    st.NullModel = "subsample";
    // All curves are equal because only titles and the pair matter here. The differences are then
    // 0 throughout, which the charts must also cope with.
    const Block curves = {{0, 1, 1, 1}, {0, 1, 1, 1}, {0, 1, 1, 1}, {0, 1, 1, 1}};
    WriteRingCountFiles(3, {curves, curves});
    // The pair names the result file's column (StatisticPair); the axes say
    // what is drawn: g as g(r), L as L(r) - r, whose r cancels in a difference.
    struct Case {
        // The button to tick and the texts expected for it. uni and bi are written in g notation
        // and converted for the circle method; the axis titles of the bivariate chart need both
        // forms, since "(r) - r" appears only for a single L.
        RadioButton* button;
        const char* uni;
        const char* bi;
        const char* biAxisRing;
        const char* biAxisCircle;
    };
    const Case cases[] = {
        {&f.RadioButtonRL12, "g11", "g12", "g12(r)", "L12(r) - r"},
        {&f.RadioButtonRL21, "g22", "g21", "g21(r)", "L21(r) - r"},
        {&f.RadioButtonRL1112, "g11", "g12 - g11", "g12(r) - g11(r)", "L12(r) - L11(r)"},
        {&f.RadioButtonRL1121, "g11", "g21 - g11", "g21(r) - g11(r)", "L21(r) - L11(r)"},
        {&f.RadioButtonRL1122, "g11", "g22 - g11", "g22(r) - g11(r)", "L22(r) - L11(r)"},
        {&f.RadioButtonRL2221, "g22", "g21 - g22", "g21(r) - g22(r)", "L21(r) - L22(r)"},
        {&f.RadioButtonRL2212, "g22", "g12 - g22", "g12(r) - g22(r)", "L12(r) - L22(r)"},
        {&f.RadioButtonRL2211, "g22", "g11 - g22", "g11(r) - g22(r)", "L11(r) - L22(r)"},
        {&f.RadioButtonRL2112, "g11", "g12 - g21", "g12(r) - g21(r)", "L12(r) - L21(r)"},
        {&f.RadioButtonRL1221, "g22", "g21 - g12", "g21(r) - g12(r)", "L21(r) - L12(r)"},
    };
    for (const char* method : {"V-B", "Ripley"}) {
        st.MethodName = method;
        const bool circle = std::string(method) == "Ripley";
        // Turns g notation into L notation by swapping the letter, so "g12 - g11" becomes "L12 -
        // L11". For the ring method the text passes unchanged.
        auto notation = [circle](std::string s) {
            if (circle)
                for (char& ch : s)
                    if (ch == 'g') ch = 'L';
            return s;
        };
        for (const Case& c : cases) {
            // Ticking one button of the group releases the one ticked before, so each round has
            // exactly one pair.
            c.button->SetChecked(true);
            ShowResultPlots(f);
            EXPECT_TRUE(f.PanelRandomLabeling.Visible());
            const std::string uniAxis = notation(c.uni) + (circle ? "(r) - r" : "(r)");
            EXPECT_EQ(f.PlotCorrelation.LeftAxis.title, uniAxis) << c.button->Name();
            EXPECT_EQ(f.PlotCrossCorr.LeftAxis.title, circle ? c.biAxisCircle : c.biAxisRing) << c.button->Name();
            EXPECT_EQ(st.StatisticPair, notation(c.bi)) << c.button->Name();
        }
    }
    // The loop ended with the circle method, so the ring method is set again for these titles.
    st.MethodName = "V-B";
    ShowResultPlots(f);
    EXPECT_EQ(f.PlotCorrelation.TitleLines(),
              std::vector<std::string>{"Univariate random labeling with g-function (V-B)"});
    EXPECT_EQ(f.PlotCrossCorr.TitleLines(),
              std::vector<std::string>{"Bivariate random labeling with g-function (V-B)"});

    // No pair ticked: empty titles and no pair.
    f.RadioButtonRL1221.SetChecked(false);
    ShowResultPlots(f);
    EXPECT_EQ(f.PlotCorrelation.LeftAxis.title, "");
    EXPECT_EQ(f.PlotCrossCorr.LeftAxis.title, "");
    EXPECT_EQ(st.StatisticPair, "");

    // Any other model clears the pair again.
    f.RadioButtonRL12.SetChecked(true);
    ShowResultPlots(f);
    // Fatal, because the loop below means nothing unless the pair can be set in the first place.
    ASSERT_EQ(st.StatisticPair, "g12");
    for (const char* model : {"1random", "2randomlabeling", "cluster22", "move"}) {
        st.NullModel = model;
        // Put back in each round, since the call before has cleared it and an empty pair would
        // prove nothing for the next model.
        st.StatisticPair = "g12";
        ShowResultPlots(f);
        EXPECT_EQ(st.StatisticPair, "") << model;
    }
}

// Under this model the bivariate chart is neither shown nor hidden: it stays hidden in the first
// run and stays visible after Show() in the second. The univariate chart is titled for pattern 2.
TEST_F(ResultChartsTest, Cluster22LeavesTheBivariateChartAsItWas) {
    st.NullModel = "cluster22";
    ShowResultPlots(f);
    EXPECT_FALSE(f.PlotCrossCorr.Visible());
    EXPECT_EQ(f.PlotCorrelation.LeftAxis.title, "O22(r)");
    st.MethodName = "Ripley";
    f.PlotCrossCorr.Show();
    ShowResultPlots(f);
    EXPECT_TRUE(f.PlotCrossCorr.Visible());
    EXPECT_EQ(f.PlotCorrelation.LeftAxis.title, "L22(r) - r");
}

TEST_F(ResultChartsTest, NoDistanceClassBeyondZero) {
    // With RadMax 0 the distances 1..RadMax are an empty set, so the curves have no points and the
    // value range has nothing to start from. The axes must still get a minimum below their
    // maximum.
    st.RadMax = 0;
    // Random labelling reads RadMax 0 from them and the value 9 at r = 0 of the fixture.
    WriteRingCountFiles(0, {{{9}, {1}, {1}, {1}}});
    struct Case {
        const char* method;
        const char* model;
        bool envelopes;
        double minimum, maximum;
    };
    // Where no value counts, the ring axis falls back to 0..1 and the others to -1..1. Only the
    // circle method without envelopes includes r = 0; its single value 9 is a flat curve and gets
    // the band 9 * 0.9 to 9 * 1.1.
    const Case cases[] = {
        {"V-B", "1random", true, 0, 1},     {"V-B", "1random", false, 0, 1},
        {"V-B", "subsample", true, -1, 1},  {"V-B", "subsample", false, -1, 1},
        {"Ripley", "1random", true, -1, 1},
        {"Ripley", "1random", false, 8.1, 9.9},  // the single value at r = 0
    };
    for (const Case& c : cases) {
        st.MethodName = c.method;
        f.CheckBoxConfidence.SetChecked(c.envelopes);  // reads the null-model panel
        st.NullModel = c.model;
        ShowResultPlots(f);
        for (const Series* s : {&f.Series1, &f.Series2, &f.LineSeries1, &f.PointSeries1, &f.Series5, &f.Series8})
            EXPECT_EQ(s->Count(), 0) << s->Name();
        // The constant lines shrink to their one point at r = 0 but do not vanish.
        ExpectPoints(f.Series3, Level(0, 0, kReference));
        ExpectPoints(f.Series4, Level(0.25, 0, kSilver));
        ExpectPoints(f.LineSeries2, Level(0, 0, kReference));
        ExpectPoints(f.LineSeries3, Level(0.125, 0, kSilver));
        for (const Chart* ch : {&f.PlotCorrelation, &f.PlotCrossCorr}) {
            EXPECT_LT(ch->LeftAxis.minimum, ch->LeftAxis.maximum) << c.method << " " << c.model;
            // The distance axis would run from 0 to 0 if RadMax were used as its end unchanged.
            EXPECT_LT(ch->BottomAxis.minimum, ch->BottomAxis.maximum);
        }
        EXPECT_NEAR(f.PlotCorrelation.LeftAxis.minimum, c.minimum, 1e-12) << c.method << " " << c.model;
        EXPECT_NEAR(f.PlotCorrelation.LeftAxis.maximum, c.maximum, 1e-12) << c.method << " " << c.model;
    }
}

// Correlograms go through ShowCorrelationPlots and differ from the point-pattern charts: the
// curves include r = 0, the value axis is always -1 to 1, and the envelopes depend on the number
// of permutations as well as on the tick.
TEST_F(ResultChartsTest, Correlograms) {
    st.AnalysisMode = "corr";
    st.RadMax = 2;
    st.ResultUni = {1, 0.5, 0.2};
    st.ResultBi = {0.9, 0.3, -0.1};
    st.EnvelopeArray1 = {-0.4, -0.3, -0.2};
    st.EnvelopeArray2 = {0.4, 0.3, 0.2};
    st.EnvelopeArray3 = {-0.5, -0.4, -0.3};
    st.EnvelopeArray4 = {0.5, 0.4, 0.3};
    st.PermutationsEvaluated = 19;
    f.MapIndex.Show();
    ShowCorrelationPlots(f);

    EXPECT_FALSE(f.MapIndex.Visible());
    EXPECT_TRUE(f.PlotCorrelation.Visible());
    EXPECT_TRUE(f.PlotCrossCorr.Visible());
    EXPECT_EQ(script.turns, 2);
    const Chart& pc = f.PlotCorrelation;
    const Chart& pcc = f.PlotCrossCorr;
    EXPECT_EQ(pc.GetBounds(), (Bounds{405, 5, 400, 187}));
    // Both charts are 187 high here, while the lower result chart is stretched to 193.
    EXPECT_EQ(pcc.GetBounds(), (Bounds{405, 192, 400, 187}));
    ExpectAxis(pc.BottomAxis, 0, 2);
    ExpectAxis(pc.LeftAxis, -1, 1);
    EXPECT_DOUBLE_EQ(pc.LeftAxis.increment, 0.25);
    EXPECT_EQ(pc.LeftAxis.labelSeparation, 0);
    EXPECT_EQ(pc.LeftAxis.minorTickCount, 9);
    ExpectAxis(pcc.BottomAxis, 0, 2);
    ExpectAxis(pcc.LeftAxis, -1, 1);
    EXPECT_DOUBLE_EQ(pcc.LeftAxis.increment, 0.25);
    // Not the titles of an earlier point-pattern run.
    for (const Chart* c : {&pc, &pcc}) EXPECT_EQ(c->BottomAxis.title, "Distance r (cells)");
    EXPECT_EQ(pc.LeftAxis.title, "Autocorrelation");
    EXPECT_EQ(pcc.LeftAxis.title, "Crosscorrelation");
    EXPECT_EQ(pc.TitleLines(), std::vector<std::string>{"Spatial autocorrelation coefficient"});
    EXPECT_EQ(pcc.TitleLines(), std::vector<std::string>{"Spatial crosscorrelation coefficient"});

    ExpectPoints(f.Series1, Curve(st.ResultUni, 0, 2, kBlack));
    ExpectPoints(f.Series2, Curve(st.ResultUni, 0, 2, kRed));
    ExpectPoints(f.Series3, Level(0, 2, kReference));
    // The silver line lies at 0.7 in both charts and does not take the fixture's Lambda1 or
    // Lambda2.
    ExpectPoints(f.Series4, Level(0.7, 2, kSilver));
    // Series5 takes the upper envelope and Series6 the lower one, the reverse of the point-pattern
    // charts.
    ExpectPoints(f.Series5, Curve(st.EnvelopeArray2, 0, 2, kGrey));
    ExpectPoints(f.Series6, Curve(st.EnvelopeArray1, 0, 2, kGrey));
    ExpectPoints(f.LineSeries1, Curve(st.ResultBi, 0, 2, kBlack));
    ExpectPoints(f.PointSeries1, Curve(st.ResultBi, 0, 2, kRed));
    ExpectPoints(f.LineSeries2, Level(0, 2, kReference));
    ExpectPoints(f.LineSeries3, Level(0.7, 2, kSilver));
    ExpectPoints(f.Series7, Curve(st.EnvelopeArray4, 0, 2, kGrey));
    ExpectPoints(f.Series8, Curve(st.EnvelopeArray3, 0, 2, kGrey));

    // Ticked, but no permutation was evaluated: no envelopes at their start values.
    st.PermutationsEvaluated = 0;
    ShowCorrelationPlots(f);
    for (const Series* s : {&f.Series5, &f.Series6, &f.Series7, &f.Series8}) EXPECT_EQ(s->Count(), 0) << s->Name();
    // Restored, so that the empty envelopes in the next step are due to the tick box and not to a
    // count of 0.
    st.PermutationsEvaluated = 19;

    // Small screen, below the map, no envelopes: none left from before.
    st.ScreenSize = "small";
    st.MapArrangement = "unter";
    st.MapSizePx = 290;
    f.OriginalMap.SetBounds(2, 2, 290, 145);
    f.CheckBoxConfidence.SetChecked(false);
    ShowCorrelationPlots(f);
    EXPECT_DOUBLE_EQ(pc.LeftAxis.increment, 0.5);
    EXPECT_EQ(pc.GetBounds(), (Bounds{5, 150, 290, 120}));
    // Below the map the correlograms are stacked, the second at 150 + 120 = 270, whereas the
    // result charts stand side by side there.
    EXPECT_EQ(pcc.GetBounds(), (Bounds{5, 270, 290, 120}));
    for (const Series* s : {&f.Series5, &f.Series6, &f.Series7, &f.Series8}) EXPECT_EQ(s->Count(), 0) << s->Name();
}

// A coordinate list whose points all belong to pattern 1: the bivariate chart
// draws no curve and no envelopes (L12(r) - r would be the line -r, O12 the
// line 0) and says why; with points of pattern 2 the curve is drawn.
TEST_F(ResultChartsTest, APatternTwoWithoutPointsDrawsNoBivariateCurve) {
    // One run from data file to finished charts: the method, whether any point belongs to pattern
    // 2, and the title lines expected on the bivariate chart.
    struct Case {
        bool circle, pattern2;
        std::vector<std::string> title;
    };
    const Case cases[] = {
        {true, false, {"Bivariate L-function (Ripley)", "No points of pattern 2"}},
        {false, false, {"Bivariate O-ring statistic (V-B)", "No points of pattern 2"}},
        {true, true, {"Bivariate L-function (Ripley)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.circle ? "circle" : "ring") + (c.pattern2 ? ", with pattern 2" : ""));
        // Each case gets its own application, so no series or title of the case before can remain.
        // These objects are used instead of the fixture's app and f.
        HeadlessScript s;
        App window(MakeHeadlessHooks(s));
        TForm1& w = *window.Form1;
        std::ostringstream data;
        // The header gives the limits of the area in x and y, 0 to 20 each, and the number of rows
        // that follow.
        data << "0.0 20.0 0.0 20.0 40\n";
        // The remainders scatter the points over the area without random numbers: i = 3 gives
        // (1.5, 19.25). i and i + 20 fall on the same place, so there are 20 places with two
        // points each. The last two columns mark the pattern; with pattern 2 every fourth row
        // belongs to it, 10 of 40.
        for (int i = 0; i < 40; ++i)
            data << (i * 7 % 20) + 0.5 << " " << (i * 13 % 20) + 0.25 << " " << (i % 4 != 0 || !c.pattern2 ? 1 : 0)
                 << " " << (i % 4 == 0 && c.pattern2 ? 1 : 0) << "\n";
        WriteFile("points.dat", data.str());
        // The file is new, so the list must be read again before the name can be selected in it.
        w.FileListBox1.Refresh();
        ASSERT_TRUE(w.FileListBox1.UserSelect("points.dat"));
        w.RadioButtonList.UserClick();
        w.RadioButtonPunkte.UserClick();
        w.ButtonOKChangeGrid.UserClick();
        (c.circle ? w.RadioButtonCircle : w.RadioButtonRing).UserClick();
        w.CheckBoxConfidence.UserClick();
        w.EditAnzRep.UserType("5");
        // Drops what was logged during the setup, so that only message boxes raised by the run
        // itself count as failures below.
        s.log.clear();
        w.ButtonStart.UserClick();
        for (const auto& b : s.log) ADD_FAILURE() << b.caption << "|" << b.text;

        const int R = window.st.RadMax;
        // Fatal, because the last check compares with -1: a line -r down to -RadMax goes below -1
        // only if RadMax is greater than 1.
        ASSERT_GT(R, 1);
        // The curves run from r = 1 to R, which makes R points; the line at 0 also has r = 0 and
        // so R + 1.
        EXPECT_EQ(w.Series1.Count(), R) << "the univariate curve is drawn";
        EXPECT_EQ(w.Series5.Count(), R);
        EXPECT_EQ(w.PlotCrossCorr.TitleLines(), c.title);
        for (const Series* b : {&w.LineSeries1, &w.PointSeries1, &w.Series7, &w.Series8})
            EXPECT_EQ(b->Count(), c.pattern2 ? R : 0) << b->Name();
        EXPECT_EQ(w.LineSeries2.Count(), R + 1) << "the line at 0 stays";
        EXPECT_LT(w.PlotCrossCorr.LeftAxis.minimum, w.PlotCrossCorr.LeftAxis.maximum);
        // The value range must ignore the curve that is not drawn, or the axis would stretch down
        // to -RadMax for an empty chart.
        if (!c.pattern2) EXPECT_GE(w.PlotCrossCorr.LeftAxis.minimum, -1) << "no axis down to -RadMax";
    }
}

}  // namespace
