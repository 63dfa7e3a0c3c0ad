#pragma once
// The fit report "<FitReportName>.fit": the settings of the point-pattern
// analysis and of the fit, the fitted parameters, the acceptance error and
// the confidence intervals from the score grid, the history, the observed
// and fitted curves and the whole score grid. The file is saved whole (a new
// file renamed over the old one when complete).
//
// Before writing, ClusterSigma and ClusterRoh take the fitted values from
// the texts of sigma and 100*roh (the cluster null models use them from then
// on) and OutputBaseName := FitReportName.
#include <string>

#include "cluster/cluster_models.h"

struct State;

// What the report reads of the fit panel: the texts of its edits as they
// stand, the criterion and the model.
struct FitReportSettings {
    std::string r0, rmax;                          // the fitting interval
    std::string sigmaMin, sigmaMax, rohMin, rohMax;  // the search ranges (100 * roh)
    std::string powerL, powerG;
    std::string sigma, roh, parents, parentsRectangle;  // the fitted parameters (100 * roh)
    int criterion = 0;  // 3 = L and g, 1 = L, 2 = g, 0 = none
    ClusterModelSnapshot model;
};

// The whole text of the report.
std::string ClusterFitReportText(State& st, const FitReportSettings& settings);
void WriteClusterFitReport(State& st, const FitReportSettings& settings);
