#pragma once
class TForm1;

// A round step (1, 2, 2.5 or 5 times a power of ten) for a value axis from
// minimum to maximum in about n steps.
double RoundAxisIncrement(double minimum, double maximum, int n);
// The curves of a point-pattern analysis with their envelopes; fixes StatisticPair.
void ShowResultPlots(TForm1& form);
// The result charts drawn again (a new orientation of the map): titles and
// ranges follow the method and null model of the curves, not a choice made
// since their run.
void RedrawResultPlots(TForm1& form);
// The auto- and cross-correlograms of the analysis mode "corr".
void ShowCorrelationPlots(TForm1& form);
// The charts as drawn, placed and given the value-axis steps of the screen in
// force (after a change of screen layout); their curves stay as they are.
void FitResultChartsToScreen(TForm1& form);
