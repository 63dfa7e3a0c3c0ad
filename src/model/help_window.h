#pragma once
#include "platform/controls.h"

struct App;

// The help window: one numbered page at a time.
class THelpWindow : public Form {
public:
    explicit THelpWindow(Hooks& hooks);
    Memo MemoHelp{*this, this, "MemoHelp", "", 0};
    int Page() const { return page_; }
    // Shows the text of a page (0 = none chosen yet).
    void ShowPage(int page);

private:
    int page_ = 0;
};

// The text of help page 1..27.
const char* HelpPageText(int page);

// Sizes the help window for page 1..27 and shows that page.
void SetHelpWindowPage(App& app, int page);
