#include "runs/pending_analyses.h"

#include "model/app.h"

void AnalysisNotAvailable(TForm1& form) {
    form.st.MessageResult = form.MessageBox("This analysis is not available yet.", " Tessavo ", MB_OK);
    throw ActionStopped();
}

void LabelObjects(TForm1& form, int, int) { AnalysisNotAvailable(form); }
void SimulateShapeNullModel(TForm1& form, int, int, const std::string&) { AnalysisNotAvailable(form); }
void WriteRunningMeanMaps(TForm1& form) { AnalysisNotAvailable(form); }
void SplitVariablesFile(TForm1& form) { AnalysisNotAvailable(form); }
void CombineVariableResults(TForm1& form) { AnalysisNotAvailable(form); }
void RunDistanceAnalysis(TForm1& form) { AnalysisNotAvailable(form); }

void FeatureNotAvailable(TForm1& form) {
    form.st.MessageResult = form.MessageBox("This feature is not available yet.", " Tessavo ", MB_OK);
}

void LabelShapeModeObjects(TForm1& form) {
    const std::string& mode = form.st.ShapeMode;
    if (mode == "12shape" || mode == "1shape") LabelObjects(form, 1, 4);
    if (mode == "12shape" || mode == "2shape") LabelObjects(form, 2, 4);
}
