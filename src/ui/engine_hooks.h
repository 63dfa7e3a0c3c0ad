#pragma once
#include <type_traits>

#include "model/engine_hooks.h"

// The engine hooks of the program: for each hook of model/engine_hooks.def
// the function of the same name here, in ui (and the engine's
// SimulateNullModel for Simulate).
EngineHooks UiEngineHooks();

namespace ui_hooks {
#define HOOK(name, ...) std::type_identity_t<__VA_ARGS__> name;
#include "model/engine_hooks.def"
#undef HOOK
}  // namespace ui_hooks
