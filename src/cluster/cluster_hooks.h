#pragma once
// What the cluster layer needs from ui besides the engine hooks of the App
// (settings, maps, legend): the axis step of the result charts. The window
// handlers fill it when they call into the cluster layer.
#include <functional>

struct ClusterHooks {
    // Axis increment over minimum..maximum with n intervals.
    std::function<double(double minimum, double maximum, int n)> RoundAxisIncrement;
};
