#include "ui/panel_cover.h"

#include <algorithm>
#include <string>
#include <vector>

#include "model/app.h"
#include "ui/layouts.h"

namespace {

// The place of a control in the window.
Bounds InWindow(const Control& c) {
    Bounds b = c.GetBounds();
    for (const Control* p = c.Parent(); p && p->Parent(); p = p->Parent()) {
        b.left += p->Left();
        b.top += p->Top();
    }
    return b;
}

bool Meet(const Bounds& a, const Bounds& b) {
    const int w = std::min(a.left + a.width, b.left + b.width) - std::max(a.left, b.left);
    const int h = std::min(a.top + a.height, b.top + b.height) - std::max(a.top, b.top);
    return w > 2 && h > 2;
}

// A result and what goes with it when it is hidden.
struct Result {
    Control* control;
    std::vector<Control*> with;
};

std::vector<Result> Results(TForm1& f) {
    return {
        {&f.OriginalMap, {&f.ButtonSaveMap, &f.ButtonChangeGrid, &f.PanelZoom, &f.PanelLegendePP, &f.PanelMirrow}},
        {&f.MapIndex, {&f.ButtonSaveIndex}},
        {&f.PlotCorrelation, {}},
        {&f.PlotCrossCorr, {}},
        {&f.ButtonSaveMap, {}},
        {&f.ButtonChangeGrid, {}},
        {&f.ButtonSaveIndex, {}},
        {&f.PanelZoom, {}},
    };
}

void Hide(Control& c, State::PanelCover& cover) {
    if (!c.Visible()) return;
    c.Hide();
    if (std::find(cover.hidden.begin(), cover.hidden.end(), c.Name()) == cover.hidden.end())
        cover.hidden.push_back(c.Name());
}

// Hides the results that lie under `panel`, with what goes with them.
void HideResultsUnder(TForm1& f, const Control& panel, State::PanelCover& cover) {
    const Bounds place = InWindow(panel);
    for (const Result& r : Results(f)) {
        if (!r.control->Showing() || !Meet(InWindow(*r.control), place)) continue;
        Hide(*r.control, cover);
        for (Control* c : r.with) Hide(*c, cover);
    }
}

// What goes with a map that does not show and that a step of the open panel
// shows again under it (the zoom bars of a point map that the fit reads
// again) hides with the map's other controls until the panel closes.
void HideStrayControlsUnder(TForm1& f, const Control& panel, State::PanelCover& cover) {
    const Bounds place = InWindow(panel);
    for (const Result& r : Results(f)) {
        if (r.control->Showing()) continue;
        for (Control* c : r.with)
            if (c->Showing() && Meet(InWindow(*c), place)) Hide(*c, cover);
    }
}

}  // namespace

void KeepResultsClearOfPanels(TForm1& f) {
    State& st = f.st;
    if (f.PanelHom.Visible() && !f.RadioButtonHom.Checked()) f.PanelMethod.Hide();
    // The help buttons of the radius and level rows go with their rows.
    f.ButtonHelpHomR.SetVisible(f.Label44.Visible());
    f.ButtonHelpHomP.SetVisible(f.Label45.Visible());
    // The bar of a computation that has ended shows nothing more.
    if (!st.RunInProgress) f.Progress.Hide();
    PlaceColourScale(f);
    for (Control* panel : {static_cast<Control*>(&f.PanelCluster), static_cast<Control*>(&f.PanelReplicates),
                           static_cast<Control*>(&f.PanelClusterSize), static_cast<Control*>(&f.PanelFileShape),
                           static_cast<Control*>(&f.PanelShape)}) {
        auto it = std::find_if(st.PanelCovers.begin(), st.PanelCovers.end(),
                               [&](const State::PanelCover& c) { return c.panel == panel->Name(); });
        const bool open = panel->Showing();
        if (open && it != st.PanelCovers.end()) {
            HideStrayControlsUnder(f, *panel, *it);
        } else if (open) {
            State::PanelCover cover{panel->Name(), {}, f.MapIndex.Visible(), f.PanelColor.Visible()};
            HideResultsUnder(f, *panel, cover);
            st.PanelCovers.push_back(cover);
        } else if (!open && it != st.PanelCovers.end()) {
            const State::PanelCover cover = *it;
            st.PanelCovers.erase(it);
            // The fit's score map, its colour scale and its ridge chart go with the fit panel.
            if (panel == &f.PanelCluster) {
                if (!cover.indexShown) {
                    f.MapIndex.Hide();
                    f.ButtonSaveIndex.Hide();
                }
                if (!cover.colourShown) f.PanelColor.Hide();
                f.Panel6.Hide();
            }
            for (const std::string& name : cover.hidden)
                if (Control* c = f.Find(name)) c->Show();
        }
    }
}

void ForgetCoveredResults(TForm1& f, const char* panel) {
    for (State::PanelCover& c : f.st.PanelCovers)
        if (c.panel == panel) c.hidden.clear();
}
