/*
 * Completes one set of hooks from another, field by field: an empty std::function tests false and
 * takes the default, so a test can replace Simulate alone. A field empty in both sets stays empty,
 * and calling it throws std::bad_function_call.
 */
#include "model/engine_hooks.h"

// A new field of EngineHooks needs its own line here, or its default is not taken over.
EngineHooks WithDefaults(EngineHooks h, const EngineHooks& d) {
    if (!h.ReadFormSettings) h.ReadFormSettings = d.ReadFormSettings;
    if (!h.ReadNullModelSettings) h.ReadNullModelSettings = d.ReadNullModelSettings;
    if (!h.ReadMapOptions) h.ReadMapOptions = d.ReadMapOptions;
    if (!h.DrawPatternMap) h.DrawPatternMap = d.DrawPatternMap;
    if (!h.DrawSimulatedPatternMap) h.DrawSimulatedPatternMap = d.DrawSimulatedPatternMap;
    if (!h.DrawGridMap) h.DrawGridMap = d.DrawGridMap;
    if (!h.DrawIndexMap) h.DrawIndexMap = d.DrawIndexMap;
    if (!h.DrawColourLegend) h.DrawColourLegend = d.DrawColourLegend;
    if (!h.ShowResultPlots) h.ShowResultPlots = d.ShowResultPlots;
    if (!h.ShowCorrelationPlots) h.ShowCorrelationPlots = d.ShowCorrelationPlots;
    if (!h.ShowDistribution) h.ShowDistribution = d.ShowDistribution;
    if (!h.RoundAxisIncrement) h.RoundAxisIncrement = d.RoundAxisIncrement;
    if (!h.Simulate) h.Simulate = d.Simulate;
    return h;
}
