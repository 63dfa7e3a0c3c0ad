#pragma once
// Panels that open in the place of the maps and charts: the cluster fit, the
// replicates, the cluster sizes, the object files and the border file. While
// one is open, the results that it would lie on (a map with its buttons, zoom
// bars and legend, a chart) are hidden; when it closes they show again. The
// fit's score map goes with the fit panel.
class TForm1;

// Brings the results in line with the panels that show now; runs after every
// user action. Also: outside the homogeneity test, the settings of the
// heterogeneous Poisson model (PanelHom) open in the place of the method
// panel, which hides meanwhile; the help buttons of its radius and level
// rows show with their rows; the bar of a finished computation hides.
void KeepResultsClearOfPanels(TForm1& form);
// The results that `panel` hid stay hidden when it closes: its step drew new
// ones in their place.
void ForgetCoveredResults(TForm1& form, const char* panel);
