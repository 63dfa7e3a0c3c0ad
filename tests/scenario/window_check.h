#pragma once
// What a user sees of the main window: every showing control lies inside its
// parent and the window with a visible widget, no sibling lies over it, the
// controls of a chart keep off its plot, and every caption and memo reads in
// full with the font in use.
#include <string>
#include <vector>

class QtFrontEnd;
struct App;

// One line per problem, each starting with the control's name; empty when
// the window is clean.
std::vector<std::string> CheckWindowAsSeen(QtFrontEnd& fe, const App& app);

// The checks of the charts on screen, run by CheckWindowAsSeen.
void CheckChartsAsSeen(QtFrontEnd& fe, const App& app, std::vector<std::string>& problems);
