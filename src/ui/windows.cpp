/*
 * Builds two secondary windows in code: one splits a help page into lines for a memo that fills
 * it, the other lays out a density plot with its save controls and ties the buttons to their
 * handlers.
 */
#include "model/density_window.h"
#include "model/help_window.h"

THelpWindow::THelpWindow(Hooks& hooks) : Form("HelpWindow", "Help window", hooks) {
    SetBounds(200, 150, 582, 400);
    MemoHelp.SetBounds(0, 0, 582, 400);
}

void THelpWindow::ShowPage(int page) {
    page_ = page;
    std::vector<std::string> lines;
    std::string text = HelpPageText(page);
    std::size_t start = 0;
    // Cuts the text at each line feed. After the last one, find returns npos and substr takes the
    // rest, so "a\nb" gives two lines, a final line feed adds an empty line, and an empty page
    // gives one empty line.
    for (;;) {
        const std::size_t nl = text.find('\n', start);
        lines.push_back(text.substr(start, nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    MemoHelp.SetLines(lines);
    MemoHelp.SetBounds(0, 0, Width(), Height());
}

TFormDensityDistribution::TFormDensityDistribution(Hooks& hooks, State& state)
    : Form("FormDensityDistribution", "Density distribution for homogeneity test", hooks), st(state) {
    SetBounds(300, 200, 407, 229);
    PlotDistribution.SetBounds(0, 0, 407, 195);
    ButtonSaveResultsPP.SetBounds(4, 200, 90, 24);
    PanelSaveRPP.SetBounds(100, 196, 303, 31);
    Label37.SetBounds(4, 8, 150, 16);
    EditResultsNamePP.SetBounds(156, 4, 100, 22);
    ButtonOKResultsPP.SetBounds(262, 3, 36, 24);
    ButtonSaveResultsPP.OnClick = [this] { ButtonSaveResultsPPClick(); };
    ButtonOKResultsPP.OnClick = [this] { ButtonOKResultsPPClick(); };
    PlotDistribution.SetTitleLines({"Density distribution"});
    PlotDistribution.BottomAxis.title = "Number of events in circle";
    PlotDistribution.LeftAxis.title = "Number of cases";
    // The left axis does not scale itself, so its range has to be set whenever data are plotted.
    PlotDistribution.LeftAxis.automatic = false;
    PlotDistribution.SetLegend(false);
    PlotDistribution.SetView3D(false);
    Series1.SetSeriesColor(colors::Red);
    Series2.SetSeriesColor(colors::Red);
    Series3.SetSeriesColor(colors::Red);
}
