#pragma once
// What the cluster layer calls up into ui: the engine hooks
// (model/engine_hooks.h), of which it uses the charts' axis step
// (RoundAxisIncrement) besides the App's settings, maps and legend. The window
// handlers pass them when they call into the cluster layer.
#include "model/engine_hooks.h"

using ClusterHooks = EngineHooks;
