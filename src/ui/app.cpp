#include "model/app.h"

#include "ui/engine_hooks.h"

App::App(Hooks h) : hooks(std::move(h)), engine(UiEngineHooks()) {
    // The main window's creation event runs before the other two windows exist.
    Form1 = std::make_unique<TForm1>(*this, hooks);
    Form1->FormCreate();
    HelpWindow = std::make_unique<THelpWindow>(hooks);
    FormDensityDistribution = std::make_unique<TFormDensityDistribution>(hooks, st);
}
