#include "engine/shape_null_model.h"

#include "model/not_available.h"

void SimulateShapeNullModel(TForm1& form, int, int, const std::string&) { AnalysisNotAvailable(form); }
