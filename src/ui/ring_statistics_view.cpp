// The window's side of the ring statistics and of the observed curves of the
// cluster fit: the choices they read, the zoom of the pattern map, and the
// charts of the observed g(r) and L(r) - r in the cluster panel.
#include "ui/ring_statistics_view.h"

#include <algorithm>

#include "platform/axis_step.h"
#include "platform/pascal.h"
#include "model/app.h"
#include "model/number_entry.h"
#include "ui/engine_hooks.h"

ObservedCurveSettings ObservedCurveSettingsNow(const TForm1& f) {
    ObservedCurveSettings s;
    s.patternsExchanged = f.CheckBoxExchangePattern.Checked();
    s.irregularArea = f.RadioButtonhab.Checked();
    s.pointCoordinates = f.RadioButtonPunkte.Checked();
    return s;
}

namespace {

// Indexes a directly from 1 to radMax, so a must hold at least radMax + 1 entries; entry 0 stays
// out of the range. A NaN loses both comparisons and leaves lo and hi as they were. With radMax
// below 1 the start values come back, lo above hi.
void CurveRange(const std::vector<double>& a, int radMax, double& lo, double& hi) {
    lo = 1e9;
    hi = -1e10;
    for (int r = 1; r <= radMax; ++r) {
        lo = std::min(lo, a[r]);
        hi = std::max(hi, a[r]);
    }
}

// A chart of the cluster panel over r = 0..R with the left axis from axisMin
// to the curve's largest value.
void CurveAxes(TForm1& f, Chart& c, int R, double lo, double hi, double axisMin, const char* title) {
    const EngineHooks& hooks = f.app.engine;
    const int n = f.st.ScreenSize == "large" ? 5 : 4;
    c.Show();
    c.BottomAxis.minimum = 0;
    c.BottomAxis.maximum = R;
    c.BottomAxis.automatic = false;
    // The cast keeps the fraction: R = 12 in 5 parts passes 2.4 on, where whole-number division
    // would pass 2.
    c.BottomAxis.increment = WholeAxisStep(static_cast<double>(R) / n);
    c.BottomAxis.title = "r (cells)";
    c.LeftAxis.title = title;
    c.LeftAxis.minimum = axisMin;
    c.LeftAxis.maximum = hi;
    c.LeftAxis.automatic = false;
    // The step follows the curve's own range from lo to hi, not the drawn axis from axisMin. A
    // curve from 0.5 to 3 on an axis from 0 asks for a fifth or a quarter of 2.5, not of 3.
    // Without the hook the increment is 0.
    c.LeftAxis.increment = hooks.RoundAxisIncrement ? hooks.RoundAxisIncrement(lo, hi, n) : 0;
    c.LeftAxis.labelSeparation = 0;
    c.LeftAxis.minorTickCount = 9;
    c.AxesChanged();
}

}  // namespace

namespace ui_hooks {

RingStatisticsSettings ReadRingStatisticsSettings(TForm1& f) {
    RingStatisticsSettings s;
    s.wholeRectangle = f.RadioButtonall.Checked();
    // The button for both patterns sets both weights, so callers need to test only the two flags.
    const bool inhom12 = f.RadioButtonInhomk12.Checked();
    s.weightPattern1 = f.RadioButtonInHomk1.Checked() || inhom12;
    s.weightPattern2 = f.RadioButtonInhomk2.Checked() || inhom12;
    s.alternativeCircle = f.CheckBoxDefinitionCircle.Checked();
    return s;
}

void ZoomPatternMap(TForm1& f, int cells) {
    // The slider works as an exponent in thousandths: for 100 cells, position 0 gives factor 1,
    // 500 gives 10 and 1000 gives 100. The factor is stored even when the zoom panel is not shown.
    f.st.ZoomFactor = Power(cells, f.TrackBarZoom.Position() / 1000.0);
    if (f.RadioButtonList.Checked()) f.PanelZoom.Show();
}

ClusterModelChoice ReadClusterModelChoice(const TForm1& f) {
    ClusterModelChoice c;
    c.univariate = f.RadioButtonCluster1.Checked();
    c.pattern2 = f.RadioButtonCluster2.Checked();
    c.linkedDouble = f.RadioButtonCluster21.Checked();
    c.uniDouble = f.RadioButtonCluster22.Checked();
    c.sharedParentsDouble = f.RadioButtonClusterP12.Checked();
    c.bivariateDouble = f.RadioButtonBiDoubleCluster.Checked();
    return c;
}

// Text that is no number raises ConversionError, which is left to the caller.
int ReadClusterFitRmax(TForm1& f) { return TextToInt(f.EditClusterRmax.Text()); }

void ShowLargestDistance(TForm1& f, int radMax) { f.EditRadmax.SetText(std::to_string(radMax)); }

void ShowObservedClusterCurves(TForm1& f, const ObservedClusterCurves& curves) {
    const int R = curves.rmax;
    f.PanelCluster.Show();
    double lo = 0, hi = 0;
    CurveRange(curves.g, R, lo, hi);
    // The axis for g starts at 0, whatever the curve's smallest value.
    CurveAxes(f, f.ChartCluster_g, R, lo, hi, 0, "g(r)");
    f.LineSeries4.Clear();
    for (int r = 1; r <= R; ++r) f.LineSeries4.AddXY(r, curves.g[r], colors::Black);
    f.Series9.Clear();
    // g(r) is 1 for a completely random pattern; two points are enough for the level line.
    f.Series9.AddXY(0, 1, kReferenceLineColor);
    f.Series9.AddXY(R, 1, kReferenceLineColor);
    f.Series11.Clear();
    f.Series12.Clear();
    f.ProcessMessages();

    CurveRange(curves.l, R, lo, hi);
    // L(r) - r can fall below 0, so this axis starts at the curve's smallest value.
    CurveAxes(f, f.ChartCluster_L, R, lo, hi, lo, "L(r) - r");
    f.LineSeries9.Clear();
    for (int r = 1; r <= R; ++r) f.LineSeries9.AddXY(r, curves.l[r], colors::Black);
    f.Series10.Clear();
    f.Series10.AddXY(0, 0, kReferenceLineColor);
    f.Series10.AddXY(R, 0, kReferenceLineColor);
    f.ProcessMessages();
}

}  // namespace ui_hooks
