#pragma once
#include <memory>

#include "platform/hooks.h"
#include "state/state.h"
#include "model/density_window.h"
#include "model/engine_hooks.h"
#include "model/form1.h"
#include "model/help_window.h"

// The whole program: the shared state, the three windows, the hooks of the
// platform and the engine hooks.
struct App {
    explicit App(Hooks hooks);
    Hooks hooks;
    EngineHooks engine;
    State st;
    std::unique_ptr<TForm1> Form1;
    std::unique_ptr<THelpWindow> HelpWindow;
    std::unique_ptr<TFormDensityDistribution> FormDensityDistribution;
};
