#pragma once
// The cluster fit and its report as the window shows them: what they read of
// the cluster panel when they start (the hooks that show their results are in
// cluster_fit_view.cpp, listed in model/hooks/cluster_fit.def).
#include "cluster/cluster_fit.h"
#include "cluster/fit_report.h"

class TForm1;

// The panel as "fit" finds it: r0, the criterion (the last checked button
// counts), the texts of the ranges, the model buttons and the model.
ClusterFitSettings ReadClusterFitSettings(const TForm1& form);

// The panel as the report finds it after a fit or on "Save results".
FitReportSettings ReadFitReportSettings(const TForm1& form);
