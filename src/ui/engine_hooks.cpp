/*
 * Connects the engine's table of hooks to the window. UiEngineHooks fills the table from the list
 * in model/engine_hooks.def, and the functions in ui_hooks either pass a call on to the function
 * that does the work or set the progress controls directly. The engine can thus ask for settings,
 * drawings and progress through the table alone.
 */
#include "ui/engine_hooks.h"

#include "engine/null_models.h"
#include "model/density_window.h"
#include "model/form1.h"
#include "ui/colour_scale.h"
#include "ui/map_drawing.h"
#include "ui/result_charts.h"
#include "ui/settings_reader.h"

EngineHooks UiEngineHooks() {
    EngineHooks h;
// The signature is dropped here, and it is variadic because its parameter list contains commas. A
// listed hook without a matching function fails to build.
#define HOOK(name, ...) h.name = ui_hooks::name;
#include "model/engine_hooks.def"
#undef HOOK
    return h;
}

namespace ui_hooks {

// The leading :: is essential in these forwarders: without it the name would find the ui_hooks
// function itself, which would call itself without end.
void ReadFormSettings(TForm1& f) { ::ReadFormSettings(f); }
void ReadNullModelSettings(TForm1& f) { ::ReadNullModelSettings(f); }
void ReadMapOptions(TForm1& f) { ::ReadMapOptions(f); }
void DrawPatternMap(TForm1& f, int palette, const std::string& file) { ::DrawPatternMap(f, palette, file); }
void DrawSimulatedPatternMap(TForm1& f, int palette, const std::string& file) {
    ::DrawSimulatedPatternMap(f, palette, file);
}
void DrawGridMap(TForm1& f, int palette) { ::DrawGridMap(f, palette); }
void DrawIndexMap(TForm1& f, int palette) { ::DrawIndexMap(f, palette); }
void DrawColourLegend(TForm1& f, int palette) { ::DrawColourLegend(f, palette); }
void ShowResultPlots(TForm1& f) { ::ShowResultPlots(f); }
void ShowCorrelationPlots(TForm1& f) { ::ShowCorrelationPlots(f); }
double RoundAxisIncrement(double minimum, double maximum, int n) { return ::RoundAxisIncrement(minimum, maximum, n); }
void ShowDistribution(TFormDensityDistribution& w, const int* counts, double lambda) {
    w.ShowDistribution(counts, lambda);
}

void ProgressStart(TForm1& f, int min, int max, int position) {
    f.Progress.Show();
    f.ProgressBar.SetRange(min, max);
    f.ProgressBar.SetStep(1);
    f.ProgressBar.SetPosition(position);
    f.ProgressBar.Show();
}
void ProgressStep(TForm1& f) { f.ProgressBar.StepIt(); }
void ProgressSteps(TForm1& f, long long steps) { f.ProgressBar.StepIt(steps); }
void ProgressPosition(TForm1& f, int position) { f.ProgressBar.SetPosition(position); }
// With hidePanel false only the bar goes and its panel stays open.
void ProgressDone(TForm1& f, bool hidePanel) {
    f.ProgressBar.Hide();
    if (hidePanel) f.Progress.Hide();
}
void SimulationProgress(TForm1& f, int simulation, int count) {
    // At least 1, so that a count of zero does not give an empty range.
    f.ProgressBar2.SetRange(0, std::max(1, count));
    f.ProgressBar2.SetPosition(simulation);
}

void Simulate(TForm1& f, int count1, int count2, const std::string& keyword) {
    SimulateNullModel(f, count1, count2, keyword);
}

}  // namespace ui_hooks
