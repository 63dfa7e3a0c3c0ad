#pragma once
// What the cluster-process fit keeps between fits: the grid of the last scan,
// its best cell, the fitting interval and the history of the last 20 fits.
#include <string>

// One fit as the history keeps it.
struct FitHistoryEntry {
    double SigmaMin = 0, SigmaMax = 0;
    double RohMin = 0, RohMax = 0;  // per cell
    double R0 = 0, RMax = 0;
    double PowerG = 0, PowerL = 0;
    double Sigma = 0, Roh = 0;
    double G = 0;  // 1 / (12.566 roh sigma^2), 0 when undefined
    double Error = 0;
    double Criterion = 0;  // 1 = L, 2 = g, 3 = L and g
};

struct ClusterFitState {
    int FitR0 = 0;
    double KObsR0 = 0;
    double FitPowerG = 0, FitPowerL = 0;
    long double FitSigmaValues[101] = {};
    long double FitRohValues[101] = {};
    double BestSigma = 0, BestRoh = 0;
    int BestSigmaIndex = 0, BestRohIndex = 0;
    double ErrorSurfaceMin = 0;
    // Entries 1..20, newest first.
    FitHistoryEntry FitHistory[21];
    int FitHistoryCount = 0;
    int FitHistoryPos = 0;
    // The rmax for which FitDataG and FitDataL were last computed.
    int FitRmaxComputed = 0;
    // Second clustering of the shared-parents double-cluster model.
    double BiDoubleSharedSigma = 0, BiDoubleSharedRoh = 0;
    std::string FitReportName;
};
