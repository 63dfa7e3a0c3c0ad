#pragma once
#include <string>

class TForm1;

// One realisation of the null model named by keyword (the current NullModel),
// in place on the shared grids; count1 and count2 are the numbers of points of
// pattern 1 and pattern 2 that the point-placing models place.
void SimulateNullModel(TForm1& form, int count1, int count2, const std::string& keyword);
