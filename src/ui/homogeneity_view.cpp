// The window's side of the homogeneity test and of the intensity file: their
// options read from the controls, and the panels, edits and the
// density-distribution window that show what they found.
#include "model/app.h"
#include "platform/pascal.h"
#include "ui/engine_hooks.h"

namespace {

// The flags are matched to the members of TestedPattern by position, so their order must stay that
// of its declaration.
TestedPattern ReadTestedPattern(const TForm1& f) {
    return {f.RadioButtonHom1.Checked(), f.RadioButtonHom2.Checked(), f.RadioButtonHom12.Checked()};
}

// Four decimals without padding: 0.5 is shown as "0.5000".
std::string Shown(double v) { return TrimBlanks(FormatReal(v, 6, 4)); }

}  // namespace

namespace ui_hooks {

HomogeneitySettings ReadHomogeneitySettings(TForm1& f) {
    HomogeneitySettings s;
    s.test = f.RadioButtonHom.Checked();
    s.wholeRectangle = f.RadioButtonall.Checked();
    s.pattern = ReadTestedPattern(f);
    s.kernel = f.CheckBoxKernel.Checked();
    s.showDistribution = f.CheckBoxShowDistribution.Checked();
    s.removeImprobable = f.RadiuButtonGap.Checked();
    return s;
}

// The kernel option is cleared only for a test; otherwise the user's choice stays.
void BeginHomogeneityTest(TForm1& f, bool test, int nodes) {
    if (test) f.CheckBoxKernel.SetChecked(false);
    f.EditNode.SetText(std::to_string(nodes));
}

// Without a level its caption, edit and help button are hidden. With one they are left as they
// are, not shown again.
void ShowHomogeneityPanel(TForm1& f, bool withLevel) {
    f.PanelHom.Show();
    if (!withLevel) {
        f.Label45.Hide();
        f.EditHomConf.Hide();
        f.ButtonHelpHomP.Hide();
    }
}

// Sets the button that ReadTestedPattern reads, so later settings report the joint pattern as
// well.
void SwitchToJointPatternTest(TForm1& f) { f.RadioButtonHom12.SetChecked(true); }

void ShowPoissonQuantile(TForm1& f, const PoissonQuantile& q) {
    f.PanelPoisson.Show();
    f.EditLambda.SetText(Shown(q.lambda));
    f.EditP0.SetText(Shown(q.p[0]));
    f.EditP1.SetText(Shown(q.p[1]));
    f.EditP2.SetText(Shown(q.p[2]));
    f.EditP3.SetText(Shown(q.p[3]));
    f.Editk0.SetText(TrimBlanks(FormatInt(q.kmin, 2)));
    if (f.GetHooks().Repaint) f.GetHooks().Repaint(f.PanelPoisson);
}

// Opens the window first and then fills it through the engine's hook, which ends in the window's
// own ShowDistribution.
void ShowDensityDistribution(TForm1& f, const int* counts, double lambda) {
    f.app.FormDensityDistribution->Show();
    f.app.engine.ShowDistribution(*f.app.FormDensityDistribution, counts, lambda);
}

void ShowCountRangePanel(TForm1& f, bool shown) { f.PanelHomGiveRange.SetVisible(shown); }

void DrawDataMap(TForm1& f, int palette, const std::string& dataFileName) {
    // The grid map needs both the standard mode and data that are not points; every other case is
    // drawn as a pattern with the data file's name.
    if (f.RadioButtonStandard.Checked() && !f.st.PointsData)
        f.app.engine.DrawGridMap(f, palette);
    else
        f.app.engine.DrawPatternMap(f, palette, dataFileName);
}

IntensityFileSettings ReadIntensityFileSettings(TForm1& f) {
    IntensityFileSettings s;
    s.fileName = f.FileListBox4.FileName();
    // The two flags stand for the first and second pattern. If neither button tested here is
    // checked, the first pattern alone is taken.
    if (f.RadioButtonInhomk2.Checked())
        s.layers = {false, true};
    else if (f.RadioButtonInhomk12.Checked())
        s.layers = {true, true};
    else
        s.layers = {true, false};
    s.matrixData = f.RadioButtonMatrix.Checked();
    s.pattern = ReadTestedPattern(f);
    return s;
}

// The index map and the charts share the place beside the first map, so the charts must give way.
void ReplaceChartsByIndexMap(TForm1& f) {
    f.PlotCorrelation.Hide();
    f.PlotCrossCorr.Hide();
    f.MapIndex.Show();
}

void CloseIntensityFilePanel(TForm1& f) { f.PanelInhomogK.Hide(); }

// Closes what the test may have opened, including the separate distribution window, before the
// method panel returns to the place it shares with PanelHom.
void ReturnToMethodPanel(TForm1& f) {
    f.PanelHom.Hide();
    f.PanelColor.Hide();
    f.PanelPoisson.Hide();
    f.app.FormDensityDistribution->Hide();
    f.PanelMethod.Show();
}

}  // namespace ui_hooks
