#pragma once
#include "platform/controls.h"

struct State;

// Observed against Poisson count distribution of the homogeneity test.
class TFormDensityDistribution : public Form {
public:
    TFormDensityDistribution(Hooks& hooks, State& st);

    State& st;  // DistObserved, DistExpected, DistMaxClass

    Chart PlotDistribution{*this, this, "PlotDistribution", "", kHidden};
    Button ButtonSaveResultsPP{*this, this, "ButtonSaveResultsPP", "Save results", 0};
    Panel PanelSaveRPP{*this, this, "PanelSaveRPP", "", kHidden};
    Label Label37{*this, &PanelSaveRPP, "Label37", "insert name of results file", 0};
    Edit EditResultsNamePP{*this, &PanelSaveRPP, "EditResultsNamePP", "name", 0};
    Button ButtonOKResultsPP{*this, &PanelSaveRPP, "ButtonOKResultsPP", "ok", 0};
    Series Series1{PlotDistribution, "Series1", kLineSeries};
    Series Series2{PlotDistribution, "Series2", kPointSeries};
    Series Series3{PlotDistribution, "Series3", kLineSeries};

    // Fills the chart with the observed counts of classes 0..600 and the
    // Poisson expectation for the mean lambda.
    void ShowDistribution(const int* counts, double lambda);
    void ButtonSaveResultsPPClick();
    void ButtonOKResultsPPClick();
};

// ln n!: exact below 13, Stirling's formula with 2 pi in full precision above.
long double DistributionLnFactorial(int n);
// Poisson probability of k for the mean lambda (0 for lambda <= 0).
long double DistributionPoisson(int k, double lambda);
