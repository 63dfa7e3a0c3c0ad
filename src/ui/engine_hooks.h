#pragma once
#include "model/engine_hooks.h"

// The engine hooks of the program: ui's settings reader, map and chart
// drawers, and the engine's SimulateNullModel.
EngineHooks UiEngineHooks();
