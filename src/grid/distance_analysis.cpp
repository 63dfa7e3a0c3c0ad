#include "grid/distance_analysis.h"

#include "model/not_available.h"

void RunDistanceAnalysis(TForm1& form) { AnalysisNotAvailable(form); }
