#include "grid/running_mean.h"

#include "model/not_available.h"

void WriteRunningMeanMaps(TForm1& form) { AnalysisNotAvailable(form); }
