#pragma once
// What the layers below ui call up into it: re-reading the window's settings,
// drawing the maps and the charts during and after a run, and drawing one
// realisation of the null model. The App holds one set, filled by ui when the
// program is built (FillEngineHooks); a test replaces what it needs.
#include <functional>
#include <string>

class TForm1;
class TFormDensityDistribution;

struct EngineHooks {
    // The settings of the window into the shared state (ReadFormSettings,
    // ReadNullModelSettings) and the map options (ReadMapOptions).
    std::function<void(TForm1&)> ReadFormSettings;
    std::function<void(TForm1&)> ReadNullModelSettings;
    std::function<void(TForm1&)> ReadMapOptions;

    // The maps and the colour legend with a palette (and the data file for
    // point maps).
    std::function<void(TForm1&, int palette, const std::string& dataFileName)> DrawPatternMap;
    std::function<void(TForm1&, int palette, const std::string& dataFileName)> DrawSimulatedPatternMap;
    std::function<void(TForm1&, int palette)> DrawGridMap;
    std::function<void(TForm1&, int palette)> DrawIndexMap;
    std::function<void(TForm1&, int palette)> DrawColourLegend;

    // The result charts of a point-pattern and of a correlation analysis.
    std::function<void(TForm1&)> ShowResultPlots;
    std::function<void(TForm1&)> ShowCorrelationPlots;
    // The rounded axis step of the result charts over minimum..maximum in about n steps.
    std::function<double(double minimum, double maximum, int n)> RoundAxisIncrement;
    // The density-distribution window's chart of counts 0..600 against Poisson(lambda).
    std::function<void(TFormDensityDistribution&, const int* counts, double lambda)> ShowDistribution;

    // One realisation of the null model (count1, count2, keyword):
    // SimulateNullModel unless a test replaces it.
    std::function<void(TForm1&, int, int, const std::string&)> Simulate;
};

// Each hook of `given` that is empty taken from `defaults`.
EngineHooks WithDefaults(EngineHooks given, const EngineHooks& defaults);
