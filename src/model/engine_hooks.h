#pragma once
// What the layers below ui call up into it (model/engine_hooks.def lists
// them): re-reading the window's settings, progress, drawing the maps and the
// charts, handing results to the window, and one realisation of the null
// model. The App holds the one set, filled by ui when the program is built
// (UiEngineHooks); the computing layers call the App's set and a test
// replaces in it what it needs.
#include <functional>
#include <string>

#include "model/hooks/cluster_detection.h"
#include "model/hooks/cluster_fit.h"
#include "model/hooks/grid.h"
#include "model/hooks/homogeneity.h"
#include "model/hooks/monte_carlo.h"
#include "model/hooks/ring_statistics.h"

class TForm1;
class TFormDensityDistribution;

struct EngineHooks {
#define HOOK(name, ...) std::function<__VA_ARGS__> name;
#include "model/engine_hooks.def"
#undef HOOK
};
