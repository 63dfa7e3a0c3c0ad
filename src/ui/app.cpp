#include "model/app.h"

#include "ui/engine_hooks.h"

App::App(Hooks h) : hooks(std::move(h)), engine(UiEngineHooks()) {
    // The main window's creation event runs before the other two windows exist.
    // The handlers of all three windows are counted in the State.
    Form1 = std::make_unique<TForm1>(*this, hooks);
    Form1->CountHandlersIn(st.Handlers);
    Form1->FormCreate();
    HelpWindow = std::make_unique<THelpWindow>(hooks);
    HelpWindow->CountHandlersIn(st.Handlers);
    FormDensityDistribution = std::make_unique<TFormDensityDistribution>(hooks, st);
    FormDensityDistribution->CountHandlersIn(st.Handlers);
}
