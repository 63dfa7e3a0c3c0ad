/*
 * Both entry points do nothing but pass the form to AnalysisNotAvailable.
 */
#include "runs/pending_analyses.h"

#include "model/not_available.h"

void SplitVariablesFile(TForm1& form) { AnalysisNotAvailable(form); }
void CombineVariableResults(TForm1& form) { AnalysisNotAvailable(form); }
