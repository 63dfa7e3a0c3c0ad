#pragma once
// The main window as a model: every control as a typed member, the event
// handlers as member functions.
#include "platform/controls.h"

struct App;
struct State;

class TForm1 : public Form {
public:
    TForm1(App& app, Hooks& hooks);

    App& app;
    State& st;

#define Form1 (*static_cast<Form*>(this))
#define CTL(kind, name, parent, text, flags) ::kind name{*this, &parent, #name, text, flags};
#include "model/form1_controls.def"
#undef CTL
#undef Form1
#define SER(chart, name, kind) Series name{chart, #name, kind};
#include "model/form1_series.def"
#undef SER

    // Window creation event.
    void FormCreate();

#define HANDLER(name) void name();
#include "model/form1_handlers.def"
#undef HANDLER

private:
    void BindHandlers();
    void ApplyDesignGeometry();
};
