#pragma once
// Analyses that a run calls but that this build does not offer yet. Each one
// tells the user so and stops the block of the run (RunStopped).
#include <string>

#include "platform/errors.h"

class TForm1;

// Shows "This analysis is not available yet." and throws ActionStopped,
// which the run catches to end its block.
[[noreturn]] void AnalysisNotAvailable(TForm1& form);

void LabelObjects(TForm1& form, int pattern, int neighbourhood);
// Labels the objects of the patterns that ShapeMode names ("1shape", "2shape", "12shape").
void LabelShapeModeObjects(TForm1& form);
void SimulateShapeNullModel(TForm1& form, int count1, int count2, const std::string& keyword);
void WriteRunningMeanMaps(TForm1& form);
void SplitVariablesFile(TForm1& form);
void CombineVariableResults(TForm1& form);
void RunDistanceAnalysis(TForm1& form);

// Shows "This feature is not available yet." for a button of a feature not built.
void FeatureNotAvailable(TForm1& form);
