/*
 * Moves the cluster fit's inputs from the panel's controls into plain settings, and its results
 * back into fields, curves and charts. Button25Click reads the fit settings, runs the fit and then
 * reads the report settings, so the report takes its numbers from the fields as they stand after
 * the fit. Numbers are read as text and left unconverted here. The state keeps roh as a fraction
 * while the fields show it times 100, so each crossing between them needs that factor.
 */
#include "ui/cluster_fit_view.h"

#include "platform/pascal.h"
#include "state/state.h"
#include "model/form1.h"
#include "ui/engine_hooks.h"

namespace {

// The acceptance error: a reference line, light red beneath the ridge.
constexpr Color kAcceptanceLineColor{255, 150, 150};

}  // namespace

ClusterFitSettings ReadClusterFitSettings(const TForm1& f) {
    ClusterFitSettings s;
    s.r0 = f.EditClusterR0.Text();
    // Without a checked button the criterion keeps the default of the struct.
    if (f.RadioButtonClusterL.Checked()) s.criterion = 1;
    if (f.RadioButtonClusterg.Checked()) s.criterion = 2;
    if (f.RadioButtonClusterLg.Checked()) s.criterion = 3;
    // Filled by position: sigma minimum and maximum, then roh minimum and maximum. Swapping two
    // would silently change the search area.
    s.ranges = {f.EditSigmaMin.Text(), f.EditSigmaMax.Text(), f.EditRohMin.Text(), f.EditRohMax.Text()};
    FitModelButtons& b = s.buttons;
    b.univariate = f.RadioButtonCluster1.Checked();
    b.pattern2 = f.RadioButtonCluster2.Checked();
    b.linkedDouble = f.RadioButtonCluster21.Checked();
    b.sharedParents = f.RadioButtonCluster12.Checked();
    b.uniDouble = f.RadioButtonCluster22.Checked();
    b.sharedDouble = f.RadioButtonClusterP12.Checked();
    b.bivariateDouble = f.RadioButtonBiDoubleCluster.Checked();
    s.model = TakeClusterModelSnapshot(f, f.st);
    return s;
}

// Besides the inputs this reads the result fields, so the report holds the rounded values on
// display. Button16Click reads them anew, so a field changed since the fit enters the saved report
// as changed.
FitReportSettings ReadFitReportSettings(const TForm1& f) {
    FitReportSettings s;
    s.r0 = f.EditClusterR0.Text();
    s.rmax = f.EditClusterRmax.Text();
    s.sigmaMin = f.EditSigmaMin.Text();
    s.sigmaMax = f.EditSigmaMax.Text();
    s.rohMin = f.EditRohMin.Text();
    s.rohMax = f.EditRohMax.Text();
    s.powerL = f.EditPower_L.Text();
    s.powerG = f.EditPower_g.Text();
    s.sigma = f.EditSigma.Text();
    s.roh = f.EditRoh.Text();
    s.parents = f.EditParents.Text();
    s.parentsRectangle = f.EditParentsRectangle.Text();
    // With one button checked this gives the same number as ReadClusterFitSettings: 1 for L, 2 for
    // g, 3 for both.
    if (f.RadioButtonClusterLg.Checked())
        s.criterion = 3;
    else if (f.RadioButtonClusterL.Checked())
        s.criterion = 1;
    else if (f.RadioButtonClusterg.Checked())
        s.criterion = 2;
    s.model = TakeClusterModelSnapshot(f, f.st);
    return s;
}

namespace ui_hooks {

// These are the fields ReadClusterFitSettings reads, so the ranges shown here are the ones the
// next fit starts from unless they are edited.
void ShowSearchRanges(TForm1& f, const FitRangeTexts& t) {
    f.EditSigmaMin.SetText(t.sigmaMin);
    f.EditSigmaMax.SetText(t.sigmaMax);
    f.EditRohMin.SetText(t.rohMin);
    f.EditRohMax.SetText(t.rohMax);
}

void ShowFitResultGroups(TForm1& f) {
    f.GroupBoxFittedParameters.Show();
    f.GroupBoxInterpretation.Show();
}

// In red over the observed curves.
void ShowFittedCurves(TForm1& f, const FittedCurves& c) {
    // Both series are emptied before either is filled, so an empty curve removes the one of the
    // previous fit.
    f.Series11.Clear();
    f.Series12.Clear();
    for (const FitCurvePoint& p : c.g) f.Series11.AddXY(p.x, p.y, colors::Red);
    for (const FitCurvePoint& p : c.l) f.Series12.AddXY(p.x, p.y, colors::Red);
}

void ShowFitOutputs(TForm1& f, const FitOutputs& o) {
    f.EditSigma.SetText(FitText(o.sigma, 3));
    // A roh of 0.0012 appears as 0.12. Button39Click multiplies the field by 0.01 when it takes
    // the value over, so both factors must change together.
    f.EditRoh.SetText(FitText(100 * o.roh, 5));
    // A result without g0 leaves the earlier text in the field, and percentClustered below works
    // the same way.
    if (o.g0) f.Editssr.SetText(FitText(*o.g0, 1));
    f.EditParents.SetText(FitText(o.parents, 2));
    f.EditParentsRectangle.SetText(FitText(o.parentsRectangle, 2));
    f.EditClusterSize.SetText(FitText(o.clusterSize, 2));
    if (o.percentClustered) f.EditPropCluster.SetText(FitText(*o.percentClustered, 0));
}

void ShowRidgeChart(TForm1& f, const FitRidgeChart& r) {
    f.Panel6.Show();  // where the layout puts it, clear of the null-model panel
    Chart& ch = f.Chart1;
    ch.LeftAxis.minimum = 0;
    ch.LeftAxis.maximum = r.errorMax;
    ch.LeftAxis.automatic = false;
    ch.BottomAxis.minimum = r.sigmaFirst;
    ch.BottomAxis.maximum = r.sigmaLast;
    ch.BottomAxis.automatic = false;
    ch.BottomAxis.title = "σ (cells)";
    ch.LeftAxis.title = "Error";
    ch.AxesChanged();
    f.LineSeries5.Clear();
    f.Series16.Clear();
    for (const FitCurvePoint& p : r.ridge) {
        f.LineSeries5.AddXY(p.x, p.y, colors::Black);
        // The acceptance is repeated at every sigma of the ridge, which makes a level line of the
        // same length. Where the black ridge runs below it, the error is under the acceptance.
        f.Series16.AddXY(p.x, r.acceptance, kAcceptanceLineColor);
    }
}

// Writes two of the fields ShowFitOutputs also fills, so it has to come after that call for the
// shared-parents numbers to stay.
void ShowSharedParents(TForm1& f, double parents, double parentsRectangle) {
    f.Label87.SetLeft(3);
    f.Label87.SetCaption("# shared parents");
    f.EditParents.SetText(FitText(parents, 1));
    f.EditParentsRectangle.SetText(FitText(parentsRectangle, 2));
}

void ShowScoreMapFrame(TForm1& f, bool zoom, double acceptance) {
    // Three decimals, so 0.05 reads 0.050 in both the legend and the hint.
    const std::string t = FormatReal(acceptance, 4, 3);
    f.Label10.SetCaption("0");
    // The legend's upper end is the acceptance in zoom and 0.5 otherwise. Button39Click puts the
    // captions back to Max and Min.
    f.Label9.SetCaption(zoom ? t : "0.5");
    // Neither analysis button stays checked while the score map is up; Button36Click checks
    // RadioButtonPointPattern again on leaving the fit.
    f.RadioButtonPointPattern.SetChecked(false);
    f.RadioButtonHom.SetChecked(false);
    f.PlotCorrelation.Hide();
    f.PlotCrossCorr.Hide();
    f.PanelMethodHomTest.Hide();
    f.MapIndex.SetShowHint(true);
    f.MapIndex.SetHint(zoom ? "Confidence limits: only errors < " + t +
                                  " in the sigma - roh parameter space. Black: error > " + t
                            : "Plot shows the Sum of squares between fit and data in the sigma - roh parameter "
                              "space");
}

void ShowRadiusSetting(TForm1& f) {
    f.ButtonRadMax.Show();
    f.Label38.Show();
    f.Button5.Show();
    f.Label39.Show();
}

}  // namespace ui_hooks
