#include "ui/result_charts.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/random_labeling.h"
#include "platform/axis_step.h"
#include "ui/score_map_notes.h"
#include "state/state.h"
#include "model/form1.h"

double RoundAxisIncrement(double minimum, double maximum, int n) {
    // The round step nearest to an n-th of the range, so that the labels read
    // 0.5, 1, 1.5 or 0.25, 0.5, 0.75 and not 1.3, 2.6, 3.9.
    const double step = RoundAxisStep((maximum - minimum) / n);
    // Also a zero, negative or undefined step (n = 0, bounds not finite).
    return step < 1e-7 ? 0.1 : step;
}

namespace {

const Color kBlack = colors::Black;
const Color kRed = colors::Red;
const Color kGreen = colors::Green;
const Color kSilver = colors::Silver;
const Color kGrey = colors::Gray;
const Color kReference = kReferenceLineColor;

// The charts of the small screen have room for the short title only.
const char* DistanceTitle(bool large) { return large ? "Distance r (cells)" : "r (cells)"; }

// Value axes step in about five parts on the large screen, four on the small one.
int AxisParts(bool large) { return large ? 5 : 4; }

// The random-labelling pair buttons in the order in which a later ticked one
// wins; titles in the ring method's notation.
struct PairButton {
    // A pointer to member names the button without a form, so the table can be constant and
    // ChosenPair applies it to the form it is given.
    RadioButton TForm1::*button;
    // Handed to EvaluateRandomLabeling to select the pair to evaluate.
    int code;
    const char* uniTitle;
    const char* biTitle;
};
const PairButton kPairButtons[] = {
    {&TForm1::RadioButtonRL12, 12, "g11", "g12"},
    {&TForm1::RadioButtonRL21, 21, "g22", "g21"},
    {&TForm1::RadioButtonRL1112, 1112, "g11", "g12 - g11"},
    {&TForm1::RadioButtonRL1121, 1121, "g11", "g21 - g11"},
    {&TForm1::RadioButtonRL1122, 1122, "g11", "g22 - g11"},
    {&TForm1::RadioButtonRL2221, 2221, "g22", "g21 - g22"},
    {&TForm1::RadioButtonRL2212, 2212, "g22", "g12 - g22"},
    {&TForm1::RadioButtonRL2211, 2211, "g22", "g11 - g22"},
    {&TForm1::RadioButtonRL2112, 2112, "g11", "g12 - g21"},
    {&TForm1::RadioButtonRL1221, 1221, "g22", "g21 - g12"},
};

// With no pair button ticked the code stays 0 and both titles stay empty.
struct PairChoice {
    int code = 0;
    std::string uniTitle, biTitle;
};

PairChoice ChosenPair(TForm1& form, bool circle) {
    PairChoice choice;
    for (const PairButton& p : kPairButtons) {
        // The loop goes on after a match, which is what lets a later table row replace an earlier
        // one.
        if (!(form.*p.button).Checked()) continue;
        choice.code = p.code;
        choice.uniTitle = p.uniTitle;
        choice.biTitle = p.biTitle;
    }
    if (circle) {
        // The circle method writes the same pairs with L, so "g12 - g11" becomes "L12 - L11". The
        // table texts stay as they are because the replacement works on copies.
        std::replace(choice.uniTitle.begin(), choice.uniTitle.end(), 'g', 'L');
        std::replace(choice.biTitle.begin(), choice.biTitle.end(), 'g', 'L');
    }
    return choice;
}

// The value-axis title of a pair ("g12", "L12 - L11") as the chart draws it:
// g as g(r), L as L(r) - r, whose r cancels in a difference.
std::string PairAxisTitle(const std::string& pair, bool circle) {
    if (pair.empty()) return pair;
    const std::size_t minus = pair.find(" - ");
    if (minus == std::string::npos) return circle ? pair + "(r) - r" : pair + "(r)";
    return pair.substr(0, minus) + "(r) - " + pair.substr(minus + 3) + "(r)";
}

// A curve entry that exists: arrays that were never sized (envelopes before
// any simulation) give no value instead of a read past their end.
bool Has(const std::vector<double>& v, int r) { return r >= 0 && r < static_cast<int>(v.size()); }

struct ValueRange {
    double minimum, maximum;
};

// The value range of one chart from its curve and, with envelopes, the lower
// and upper envelope. Never inverted and never of zero width.
ValueRange ComputeValueRange(int radMax, const std::vector<double>& curve, const std::vector<double>& lower,
                             const std::vector<double>& upper, bool envelopes, bool circle, bool subsample) {
    // The start values are inverted on purpose: if no value is entered, minimum stays above
    // maximum, even after the scaling below, and the final test falls through to the fallback
    // ranges.
    double minimum = 1e9, maximum = -1e10;
    // The plain range of all entered values, without margins or zero floor, kept for the case that
    // the adjusted bounds cross.
    double dataMin = HUGE_VAL, dataMax = -HUGE_VAL;
    // Missing entries and values that are not finite are passed over, so one NaN or infinity
    // cannot spoil the axis.
    auto enterMin = [&](const std::vector<double>& v, int r) {
        if (!Has(v, r) || !std::isfinite(v[r])) return;
        minimum = std::min(minimum, v[r]);
        dataMin = std::min(dataMin, v[r]);
        dataMax = std::max(dataMax, v[r]);
    };
    auto enterMax = [&](const std::vector<double>& v, int r) {
        if (!Has(v, r) || !std::isfinite(v[r])) return;
        maximum = std::max(maximum, v[r]);
        dataMin = std::min(dataMin, v[r]);
        dataMax = std::max(dataMax, v[r]);
    };
    // Ring statistics outside random labelling start their axis at 0. L curves and
    // random-labelling differences can be negative and keep their own minimum.
    const bool zeroFloor = !circle && !subsample;
    // The caller passes the confidence setting here, so this branch also runs when no envelopes
    // exist yet. Both envelope vectors are empty then, and the curve alone decides the range,
    // still with margins.
    if (envelopes) {
        for (int r = 1; r <= radMax; ++r) {
            enterMin(lower, r);
            enterMin(curve, r);
            enterMax(upper, r);
            enterMax(curve, r);
        }
        // The factor depends on the sign so that the margin goes outwards: a minimum of 2 becomes
        // 1.8 and one of -2 becomes -2.2. The maximum is treated the other way round.
        minimum *= minimum > 0 ? 0.9 : 1.1;
        maximum *= maximum > 0 ? 1.1 : 0.9;
        if (zeroFloor) minimum = 0;
    } else {
        // Without envelopes the circle method also counts distance 0 and gets no margin.
        for (int r = circle ? 0 : 1; r <= radMax; ++r) {
            enterMin(curve, r);
            enterMax(curve, r);
        }
        if (!circle) {
            maximum *= 1.1;
            if (!subsample) minimum = 0;
        }
    }
    if (minimum < maximum) return {minimum, maximum};

    // No distance entered the range, or all values are equal.
    if (zeroFloor) return {0, 1};
    // True when nothing was entered, since the two still hold plus and minus infinity.
    if (!(dataMin <= dataMax)) return {-1, 1};
    // Scaling a negative maximum by 1.1 lowers it. Values from -2.1 to -2 would give a maximum of
    // -2.2 below the minimum, and the plain range is used instead.
    if (dataMin < dataMax) return {dataMin, dataMax};
    // For one repeated value the axis opens by a tenth on each side, so 5 gives 4.5 to 5.5. A
    // value of 0 has no tenth to use and gives -1 to 1.
    const double pad = dataMin != 0 ? std::fabs(dataMin) * 0.1 : 1;
    return {dataMin - pad, dataMax + pad};
}

// Distance classes 0..radMax, labelled at whole distances.
void SetDistanceAxis(Chart& chart, int radMax, bool large) {
    chart.BottomAxis.minimum = 0;
    // A single distance class still gets an axis of some width.
    chart.BottomAxis.maximum = std::max(radMax, 1);
    chart.BottomAxis.automatic = false;
    chart.BottomAxis.increment = WholeAxisStep(chart.BottomAxis.maximum / AxisParts(large));
    chart.BottomAxis.title = DistanceTitle(large);
}

// Correlation coefficients from -1 to 1.
double CorrelationIncrement(bool large) { return large ? 0.25 : 0.5; }

void SetValueAxis(Chart& chart, double minimum, double maximum) {
    chart.LeftAxis.minimum = minimum;
    chart.LeftAxis.maximum = maximum;
    chart.LeftAxis.automatic = false;
}

// The charts end with the maps' square (MapSizePx - 20), above the row of
// the zoom bars and map buttons.
int ChartsBottom(const TForm1& form) { return form.OriginalMap.Top() + form.st.MapSizePx - 20; }

void PlaceUnivariateChart(TForm1& form) {
    const State& st = form.st;
    const int map = st.MapSizePx;
    const int bottom = ChartsBottom(form);
    // Beside the map the upper chart ends where the lower one begins (at half
    // the height), so that neither covers the other's labels.
    if (st.MapArrangement == "neben")
        form.PlotCorrelation.SetBounds(form.OriginalMap.Width() + 5, 5,
                                       std::max(0, 2 * map - form.OriginalMap.Width()), std::max(0, bottom / 2 - 5));
    else
        form.PlotCorrelation.SetBounds(5, form.OriginalMap.Height() + 5, std::max(0, map),
                                       std::max(0, bottom - form.OriginalMap.Height() - 7));
}

void PlaceBivariateChart(TForm1& form) {
    const State& st = form.st;
    const int map = st.MapSizePx;
    const int bottom = ChartsBottom(form);
    if (st.MapArrangement == "neben")
        form.PlotCrossCorr.SetBounds(form.OriginalMap.Width() + 5, bottom / 2,
                                     std::max(0, 2 * map - form.OriginalMap.Width()), std::max(0, bottom - bottom / 2));
    else
        form.PlotCrossCorr.SetBounds(map + 5, form.OriginalMap.Height() + 5, std::max(0, map),
                                     std::max(0, bottom - form.OriginalMap.Height() - 7));
}

// The distance r is both the index and the x value. An array shorter than the range gives a
// shorter curve, and clearing first keeps points of an earlier drawing out.
void FillCurve(Series& series, const std::vector<double>& v, int from, int to, Color color) {
    series.Clear();
    for (int r = from; r <= to; ++r)
        if (Has(v, r)) series.AddXY(r, v[r], color);
}

// Draws a horizontal line from distance 0, even where the curves begin at 1, so it spans the whole
// axis.
void FillLevel(Series& series, double level, int radMax, Color color) {
    series.Clear();
    for (int r = 0; r <= radMax; ++r) series.AddXY(r, level, color);
}

// Without envelopes the series is emptied rather than skipped, because it would otherwise still
// show those of the previous run.
void FillEnvelope(Series& series, const std::vector<double>& v, int from, int radMax, bool envelopes) {
    if (envelopes)
        FillCurve(series, v, from, radMax, kGrey);
    else
        series.Clear();
}

// Envelopes exist once a simulation was folded into them: before that each
// lower envelope stands above its upper one at their start values.
bool HasEnvelopes(const std::vector<double>& lower, const std::vector<double>& upper, int radMax) {
    // One distance in the right order is enough. A NaN on either side compares false and does not
    // count.
    for (int r = 0; r <= radMax; ++r)
        if (Has(lower, r) && Has(upper, r) && lower[r] <= upper[r]) return true;
    return false;
}

}  // namespace

void ShowResultPlots(TForm1& form) {
    State& st = form.st;
    const bool circle = st.MethodName == "Ripley";
    const bool subsample = st.NullModel == "subsample";
    const bool cluster22 = st.NullModel == "cluster22";
    const bool confidence = form.CheckBoxConfidence.Checked();
    const bool large = st.ScreenSize == "large";
    const int n = AxisParts(large);

    st.ChartsMethodName = st.MethodName;
    st.ChartsNullModel = st.NullModel;
    form.MapIndex.Hide();
    HideScoreMapNotes(form);
    PairChoice pair;
    if (subsample) {
        form.PanelRandomLabeling.Show();
        pair = ChosenPair(form, circle);
        EvaluateRandomLabeling(form, pair.code);  // may resize the curves and RadMax
    }
    const int radMax = st.RadMax;
    // Without a simulation (none asked for, or Stop before the first was
    // evaluated) there are no envelopes to draw.
    const std::vector<double> none;
    bool envelopes = confidence && HasEnvelopes(st.EnvelopeArray1, st.EnvelopeArray2, radMax);
    // "Remove" of the memory panel transforms L curves with their envelopes.
    form.PanelMemory.SetVisible(circle && envelopes);

    // Univariate chart.
    const ValueRange uni = ComputeValueRange(radMax, st.ResultUni, envelopes ? st.EnvelopeArray1 : none,
                                             envelopes ? st.EnvelopeArray2 : none, confidence, circle, subsample);
    form.PlotCorrelation.Show();
    if (!cluster22) form.PlotCrossCorr.Show();
    PlaceUnivariateChart(form);
    // The button sits in the chart's bottom right corner, below the distance
    // labels (the chart keeps that strip free).
    form.ButtonSaveResultsPP.SetLeft(form.PlotCorrelation.Width() - 80);
    form.ButtonSaveResultsPP.SetTop(form.PlotCorrelation.Height() - 22);
    form.ProcessMessages();

    Chart& pc = form.PlotCorrelation;
    SetDistanceAxis(pc, radMax, large);
    SetValueAxis(pc, uni.minimum, uni.maximum);
    pc.LeftAxis.increment = RoundAxisIncrement(uni.minimum, uni.maximum, n);
    pc.LeftAxis.labelSeparation = 0;
    pc.LeftAxis.minorTickCount = 9;
    // The circle method draws L(r) - r.
    if (subsample)
        pc.LeftAxis.title = PairAxisTitle(pair.uniTitle, circle);
    else if (cluster22)
        pc.LeftAxis.title = circle ? "L22(r) - r" : "O22(r)";
    else
        pc.LeftAxis.title = circle ? "L11(r) - r" : "O11(r)";
    pc.AxesChanged();
    if (circle)
        pc.SetTitleLines({"Univariate L-function (Ripley)"});
    else if (subsample)
        pc.SetTitleLines({"Univariate random labeling with g-function (V-B)"});
    else
        pc.SetTitleLines({"Univariate O-ring statistic (V-B)"});

    if (form.RadioButtonCircle.Checked() && st.BiasScale > 0) {
        FillCurve(form.Series17, st.Stat11Trans, st.BiasScale, radMax, kBlack);
        FillCurve(form.Series18, st.Stat11Trans, st.BiasScale, radMax, kGreen);
    }
    FillCurve(form.Series1, st.ResultUni, 1, radMax, kBlack);
    FillCurve(form.Series2, st.ResultUni, 1, radMax, kRed);
    FillLevel(form.Series3, 0, radMax, kReference);
    FillLevel(form.Series4, st.Lambda1, radMax, kSilver);
    FillEnvelope(form.Series5, st.EnvelopeArray1, 1, radMax, envelopes);
    FillEnvelope(form.Series6, st.EnvelopeArray2, 1, radMax, envelopes);
    form.ProcessMessages();

    // Bivariate chart. Without points of pattern 2 there is no bivariate
    // statistic (L12(r) - r would be -r, O12 0): no curve, no envelopes.
    PlaceBivariateChart(form);
    const bool noPattern2 = !subsample && !cluster22 && st.ObservedCountPattern2 == 0;
    const std::vector<double>& curve = noPattern2 ? none : st.ResultBi;
    envelopes = confidence && !noPattern2 && HasEnvelopes(st.EnvelopeArray3, st.EnvelopeArray4, radMax);
    const ValueRange bi = ComputeValueRange(radMax, curve, envelopes ? st.EnvelopeArray3 : none,
                                            envelopes ? st.EnvelopeArray4 : none, confidence, circle, subsample);
    Chart& pcc = form.PlotCrossCorr;
    SetDistanceAxis(pcc, radMax, large);
    SetValueAxis(pcc, bi.minimum, bi.maximum);
    pcc.LeftAxis.increment = RoundAxisIncrement(bi.minimum, bi.maximum, n);
    if (subsample)
        pcc.LeftAxis.title = PairAxisTitle(pair.biTitle, circle);
    else
        pcc.LeftAxis.title = circle ? "L12(r) - r" : "O12(r)";
    st.StatisticPair = subsample ? pair.biTitle : "";
    pcc.AxesChanged();
    std::vector<std::string> title;
    if (circle)
        title = {"Bivariate L-function (Ripley)"};
    else if (subsample)
        title = {"Bivariate random labeling with g-function (V-B)"};
    else
        title = {"Bivariate O-ring statistic (V-B)"};
    if (noPattern2) title.push_back("No points of pattern 2");
    pcc.SetTitleLines(title);

    FillCurve(form.LineSeries1, curve, 1, radMax, kBlack);
    FillCurve(form.PointSeries1, curve, 1, radMax, kRed);
    FillLevel(form.LineSeries2, 0, radMax, kReference);
    FillLevel(form.LineSeries3, st.Lambda2, radMax, kSilver);
    FillEnvelope(form.Series7, st.EnvelopeArray4, 1, radMax, envelopes);
    FillEnvelope(form.Series8, st.EnvelopeArray3, 1, radMax, envelopes);
    form.ProcessMessages();
}

void RedrawResultPlots(TForm1& form) {
    State& st = form.st;
    if (st.ChartsMethodName.empty()) return ShowResultPlots(form);
    // The curves stay those of their run, whatever was chosen since.
    struct Keep {
        std::string& value;
        std::string saved;
        ~Keep() { value = saved; }
    } method{st.MethodName, st.MethodName}, model{st.NullModel, st.NullModel};
    st.MethodName = st.ChartsMethodName;
    st.NullModel = st.ChartsNullModel;
    ShowResultPlots(form);
}

void ShowCorrelationPlots(TForm1& form) {
    const State& st = form.st;
    // Only evaluated permutations give envelopes.
    const bool envelopes = form.CheckBoxConfidence.Checked() && st.PermutationsEvaluated > 0;
    const int radMax = st.RadMax;

    form.PlotCorrelation.Show();
    form.PlotCrossCorr.Show();
    PlaceUnivariateChart(form);
    form.MapIndex.Hide();
    HideScoreMapNotes(form);
    // "Save results" in the chart's bottom right corner, as on the point-pattern charts.
    form.ButtonSaveResultsPP.SetLeft(form.PlotCorrelation.Width() - 80);
    form.ButtonSaveResultsPP.SetTop(form.PlotCorrelation.Height() - 22);

    const bool large = st.ScreenSize == "large";
    Chart& pc = form.PlotCorrelation;
    SetDistanceAxis(pc, radMax, large);
    SetValueAxis(pc, -1, 1);
    pc.LeftAxis.labelSeparation = 0;
    pc.LeftAxis.minorTickCount = 9;
    pc.LeftAxis.increment = CorrelationIncrement(large);
    pc.LeftAxis.title = "Autocorrelation";
    pc.AxesChanged();
    pc.SetTitleLines({"Spatial autocorrelation coefficient"});

    FillCurve(form.Series1, st.ResultUni, 0, radMax, kBlack);
    FillCurve(form.Series2, st.ResultUni, 0, radMax, kRed);
    FillLevel(form.Series3, 0, radMax, kReference);
    FillLevel(form.Series4, 0.7, radMax, kSilver);
    // Envelopes of an earlier analysis are not left on the correlogram.
    FillEnvelope(form.Series5, st.EnvelopeArray2, 0, radMax, envelopes);
    FillEnvelope(form.Series6, st.EnvelopeArray1, 0, radMax, envelopes);
    form.ProcessMessages();

    Chart& pcc = form.PlotCrossCorr;
    SetDistanceAxis(pcc, radMax, large);
    SetValueAxis(pcc, -1, 1);
    pcc.LeftAxis.increment = CorrelationIncrement(large);
    pcc.LeftAxis.title = "Crosscorrelation";
    pcc.AxesChanged();
    pcc.SetTitleLines({"Spatial crosscorrelation coefficient"});
    pcc.SetBounds(pc.Left(), pc.Top() + pc.Height(), pc.Width(), pc.Height());

    FillCurve(form.LineSeries1, st.ResultBi, 0, radMax, kBlack);
    FillCurve(form.PointSeries1, st.ResultBi, 0, radMax, kRed);
    FillLevel(form.LineSeries2, 0, radMax, kReference);
    FillLevel(form.LineSeries3, 0.7, radMax, kSilver);
    FillEnvelope(form.Series7, st.EnvelopeArray4, 0, radMax, envelopes);
    FillEnvelope(form.Series8, st.EnvelopeArray3, 0, radMax, envelopes);
    form.ProcessMessages();
}

void FitResultChartsToScreen(TForm1& form) {
    const State& st = form.st;
    const bool large = st.ScreenSize == "large";
    Chart& pc = form.PlotCorrelation;
    Chart& pcc = form.PlotCrossCorr;
    PlaceUnivariateChart(form);
    const int n = AxisParts(large);
    for (Chart* c : {&pc, &pcc}) {
        c->BottomAxis.increment = WholeAxisStep(c->BottomAxis.maximum / n);
        c->BottomAxis.title = DistanceTitle(large);
    }
    if (st.AnalysisMode == "corr") {
        pc.LeftAxis.increment = pcc.LeftAxis.increment = CorrelationIncrement(large);
        pc.AxesChanged();
        pcc.AxesChanged();
        pcc.SetBounds(pc.Left(), pc.Top() + pc.Height(), pc.Width(), pc.Height());
        return;
    }
    form.ButtonSaveResultsPP.SetLeft(pc.Width() - 80);
    form.ButtonSaveResultsPP.SetTop(pc.Height() - 22);
    pc.LeftAxis.increment = RoundAxisIncrement(pc.LeftAxis.minimum, pc.LeftAxis.maximum, n);
    pc.AxesChanged();
    PlaceBivariateChart(form);
    pcc.LeftAxis.increment = RoundAxisIncrement(pcc.LeftAxis.minimum, pcc.LeftAxis.maximum, n);
    pcc.AxesChanged();
}
