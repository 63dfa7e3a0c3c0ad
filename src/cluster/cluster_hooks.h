#pragma once
// What the cluster layer needs from the layers above it: the axis step of the
// result charts, the map drawing and the settings block of the result file.
// The window handlers fill these when they call into the cluster layer.
#include <functional>
#include <string>

class TForm1;
struct State;

struct ClusterHooks {
    // Axis increment over minimum..maximum with n intervals.
    std::function<double(double minimum, double maximum, int n)> RoundAxisIncrement;
    // Map options, the index map of CellValue and its colour legend.
    std::function<void(TForm1&)> DrawScoreMap;
    // The settings block that the result file appends (mode 2: the fit report).
    std::function<std::string(State&)> SettingsBlock;
};
