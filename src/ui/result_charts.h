#pragma once
class TForm1;

// A rounded step for a value axis from minimum to maximum in about n steps.
double RoundAxisIncrement(double minimum, double maximum, int n);
// The curves of a point-pattern analysis with their envelopes; fixes StatisticPair.
void ShowResultPlots(TForm1& form);
// The auto- and cross-correlograms of the analysis mode "corr".
void ShowCorrelationPlots(TForm1& form);
// The charts as drawn, placed and given the value-axis steps of the screen in
// force (after a change of screen layout); their curves stay as they are.
void FitResultChartsToScreen(TForm1& form);
