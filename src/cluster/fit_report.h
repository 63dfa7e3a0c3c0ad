#pragma once
// The fit report "<FitReportName>.fit": the settings of the point-pattern
// analysis and of the fit, the fitted parameters, the acceptance error and
// the confidence intervals from the score grid, the history, the observed
// and fitted curves and the whole score grid. The file is saved whole (a new
// file renamed over the old one when complete).
//
// Before writing, ClusterSigma and ClusterRoh take the fitted values from
// EditSigma and EditRoh (the cluster null models use them from then on) and
// OutputBaseName := FitReportName.
#include <string>

class TForm1;

// The whole text of the report.
std::string ClusterFitReportText(TForm1& form);
void WriteClusterFitReport(TForm1& form);
