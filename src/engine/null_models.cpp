#include "engine/null_models.h"

#include "runs/pending_analyses.h"

void SimulateNullModel(TForm1& form, int, int, const std::string&) { AnalysisNotAvailable(form); }
