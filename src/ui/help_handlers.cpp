// The "?" buttons: each brings up the help window at one page.
#include "model/app.h"
#include "model/help_window.h"

// Sizes the window for the page before showing it. Page 22 gets 567 by 209, while page 27 has no
// entry of its own and gets 582 by 400.
void SetHelpWindowPage(App& app, int page) {
    THelpWindow* w = app.HelpWindow.get();
    if (!w) return;
    // The same window serves all pages, so the height is reset first; otherwise page 1 opened
    // after page 17 would keep a height of 200.
    w->SetHeight(400);
    // These are the same pages that have their own height in the switch below, so a new small page
    // needs an entry in both places.
    const bool narrow = page == 14 || page == 17 || (page >= 21 && page <= 26);
    w->SetWidth(narrow ? 567 : 582);
    switch (page) {
        case 14: w->SetHeight(348); break;
        case 17: w->SetHeight(200); break;
        case 21: w->SetHeight(240); break;
        case 22: w->SetHeight(209); break;
        case 23: w->SetHeight(283); break;
        case 24: w->SetHeight(189); break;
        case 25: w->SetHeight(170); break;
        case 26: w->SetHeight(177); break;
        default: break;
    }
    w->ShowPage(page);
}

namespace {
// Brings the help window up (not modal); page 0 keeps the page shown before.
void ShowHelp(App& app, int page) {
    // Without a help window the buttons do nothing.
    if (!app.HelpWindow) return;
    app.HelpWindow->Show();
    if (page > 0) SetHelpWindowPage(app, page);
}
}  // namespace

void TForm1::ButtonHelpGridListClick() { ShowHelp(app, 1); }
void TForm1::ButtonHelpMatrixClick() { ShowHelp(app, 2); }
void TForm1::k() { ShowHelp(app, 3); }

// Ring and circle methods: the page depends on the analysis mode; in other
// modes the window comes up with the page it showed last.
void TForm1::ButtonHelpVBClick() {
    // Mode "map" gives page 4 and "pp" page 8; the 0 for other modes makes ShowHelp skip both the
    // resizing and the page change.
    ShowHelp(app, st.AnalysisMode == "map" ? 4 : st.AnalysisMode == "pp" ? 8 : 0);
}
void TForm1::ButtonHelpRipleyClick() {
    ShowHelp(app, st.AnalysisMode == "map" ? 5 : st.AnalysisMode == "pp" ? 9 : 0);
}

// Despite its name this handler saves nothing; it only opens a help page, as do
// ButtonAutocorrelationClick and ButtonCombineReplicatesClick.
void TForm1::ButtonSaveMapArcClick() { ShowHelp(app, 6); }
void TForm1::ButtonAutocorrelationClick() { ShowHelp(app, 7); }
// The ring button alone decides: page 11 appears whenever it is unchecked, whatever else is
// selected.
void TForm1::ButtonHelpPointPatternClick() { ShowHelp(app, RadioButtonRing.Checked() ? 10 : 11); }
void TForm1::ButtonHelpHomRClick() { ShowHelp(app, 12); }
void TForm1::ButtonHelpHomogeneityTestClick() { ShowHelp(app, 13); }
void TForm1::ButtonHelpRepeatHomClick() { ShowHelp(app, 14); }
void TForm1::ButtonHelpListNoGridClick() { ShowHelp(app, 15); }
void TForm1::ButtonHelpHomPClick() { ShowHelp(app, 16); }
void TForm1::ButtonHelpDataModusClick() { ShowHelp(app, 17); }
void TForm1::ButtonHelpCodesClick() { ShowHelp(app, 18); }
// The S, M and H variants of a null model share one page, here 19, so a change to that page's text
// or size affects three buttons. The groups below follow the same pattern, except that page 22 has
// a single button.
void TForm1::ButtonHelpS12RandomClick() { ShowHelp(app, 19); }
void TForm1::ButtonHelpM12randomClick() { ShowHelp(app, 19); }
void TForm1::ButtonHelpH12RandomClick() { ShowHelp(app, 19); }
void TForm1::ButtonHelpS2RandomClick() { ShowHelp(app, 20); }
void TForm1::ButtonHelpM2RandomClick() { ShowHelp(app, 20); }
void TForm1::ButtonHelpH2RandomClick() { ShowHelp(app, 20); }
void TForm1::ButtonHelpSSubsampleClick() { ShowHelp(app, 21); }
void TForm1::ButtonHelpMSubSampleClick() { ShowHelp(app, 21); }
void TForm1::ButtonHelpHSubsampleClick() { ShowHelp(app, 21); }
void TForm1::ButtonHelpMMoveClick() { ShowHelp(app, 22); }
void TForm1::ButtonHelpSOnePointClick() { ShowHelp(app, 23); }
void TForm1::ButtonHelpMOnePointClick() { ShowHelp(app, 23); }
void TForm1::ButtonHelpHOnePointClick() { ShowHelp(app, 23); }
void TForm1::ButtonHelpSHeterogeneityClick() { ShowHelp(app, 24); }
void TForm1::ButtonHelpMHeterogeneityClick() { ShowHelp(app, 24); }
void TForm1::ButtonHelpHHeterogeneityClick() { ShowHelp(app, 24); }
void TForm1::ButtonHelpSaveMapClick() { ShowHelp(app, 25); }
void TForm1::ButtonHelpCellSizeClick() { ShowHelp(app, 26); }
// Shares page 27 with ButtonCombineReplicatesClick, so renumbering the page means changing both.
void TForm1::Button3Click() { ShowHelp(app, 27); }
void TForm1::ButtonCombineReplicatesClick() { ShowHelp(app, 27); }

// The hidden help button of the running mean has no page.
void TForm1::ButtonRunningMeanClick() {}
