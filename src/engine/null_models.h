#pragma once
#include <string>

class TForm1;

// One realisation of the null model named by keyword (the current NullModel),
// in place on the shared grids; count1 and count2 are the numbers of points of
// pattern 1 and pattern 2 that the point-placing models place.
void SimulateNullModel(TForm1& form, int count1, int count2, const std::string& keyword);

struct State;
// After random labelling drew its realisation from the observed points kept
// for the run: sets StudyMask to 1 at the cells 1..GridNX x 1..GridNY where
// the temporary files give another value (the mask of "all" for every cell)
// and returns true; false, changing nothing, when they are not kept.
bool FillStudyMaskOfKeptLabels(State& st);
