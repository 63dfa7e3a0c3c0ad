/*
 * Gathers the functions the engine calls back into one EngineHooks value, which the caller
 * receives as its own copy. A new hook must be assigned here as well as declared, or it keeps its
 * default.
 */
#include "ui/engine_hooks.h"

#include "engine/null_models.h"
#include "model/density_window.h"
#include "ui/colour_scale.h"
#include "ui/map_drawing.h"
#include "ui/result_charts.h"
#include "ui/settings_reader.h"

EngineHooks UiEngineHooks() {
    EngineHooks h;
    h.ReadFormSettings = ReadFormSettings;
    h.ReadNullModelSettings = ReadNullModelSettings;
    h.ReadMapOptions = ReadMapOptions;
    h.DrawPatternMap = DrawPatternMap;
    h.DrawSimulatedPatternMap = DrawSimulatedPatternMap;
    h.DrawGridMap = DrawGridMap;
    h.DrawIndexMap = DrawIndexMap;
    h.DrawColourLegend = DrawColourLegend;
    h.ShowResultPlots = ShowResultPlots;
    h.ShowCorrelationPlots = ShowCorrelationPlots;
    h.RoundAxisIncrement = RoundAxisIncrement;
    // ShowDistribution is a member function, so this lambda, which captures nothing, takes the
    // window as an ordinary argument and forwards the call.
    h.ShowDistribution = [](TFormDensityDistribution& w, const int* counts, double lambda) {
        w.ShowDistribution(counts, lambda);
    };
    h.Simulate = SimulateNullModel;
    return h;
}
