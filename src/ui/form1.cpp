#include "model/form1.h"

#include "model/app.h"
#include "model/form1_geometry.h"
#include "runs/work_files.h"
#include "ui/panel_cover.h"

TForm1::TForm1(App& a, Hooks& hooks)
    : Form("Form1", "Tessavo - spatial point pattern analysis", hooks), app(a), st(a.st) {
    SetBounds(113, 126, 1262, 1011);
    SetVisible(true);
    ApplyDesignGeometry();
    // The small colour keys beside the code edits.
    Panel1.SetBackColor(colors::Red);
    Panel2.SetBackColor(colors::Green);
    Panelmask.SetBackColor(colors::Black);
    // "No data" in the colour legend; the point-map legend's circles.
    Shape1.SetBrushColor(colors::Black);
    Shape3.SetType(ShapeType::Circle);
    Shape3.SetBrushColor(colors::Red);
    Shape2.SetType(ShapeType::Circle);
    Shape2.SetBrushColor(colors::Green);
    Shape4.SetType(ShapeType::Circle);
    Shape4.SetBrushColor(colors::Black);
#define HINT(control, text)   \
    control.SetHint(text);     \
    control.SetShowHint(true);
#include "model/form1_hints.def"
#undef HINT
    ChartClusterSize.LeftAxis.title = "Frequency";
    ChartClusterSize.BottomAxis.title = "Cluster size";
    Chart2.LeftAxis.title = "Cluster size";
    Chart2.BottomAxis.title = "Cluster number";
    // Levels the curves are read against: 0, the intensity, g = 1, the
    // acceptance error of the fit.
    for (Series* s : {&Series3, &Series4, &LineSeries2, &LineSeries3, &Series9, &Series10, &Series16})
        s->SetReference(true);
    BindHandlers();
    // The data-file list offers the user's files, not the program's own.
    FileListBox1.SetLeftOut(IsProgramWorkFile);
    AfterUserAction = [this] { KeepResultsClearOfPanels(*this); };
    for (Control* c : AllControls())
        if (c->Kind() == ControlKind::FileListBox) static_cast<FileListBox*>(c)->Refresh();
}

// The handlers capture this, so the form must stay at its address while its controls can raise
// events.
void TForm1::BindHandlers() {
#define BIND(control, event, handler) control.event = [this] { handler(); };
#include "model/form1_bindings.def"
#undef BIND
}

void TForm1::ApplyDesignGeometry() {
    for (const DesignGeometry& g : Form1DesignGeometry()) {
        Control* c = Find(g.name);
        // A table name that matches no control is skipped silently, so a misspelt entry shows up
        // only as a misplaced control.
        if (c) c->SetBounds(g.left, g.top, g.width, g.height);
    }
}
