#pragma once
// The cell-size panel of point data.
#include <string>

#include "model/form1.h"

// Reads the point file's extent (its header widened to every point), shows it
// in the cell-size panel with the cell size that gives 100 cells along the
// wider side, and returns that size as the panel shows it (2 decimals).
double ProposeCellSize(TForm1& form, const std::string& fileName);
