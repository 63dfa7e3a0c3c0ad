#pragma once
// The run driver: "Calculate Index" reads the window's settings and runs the
// block of the analysis mode in force (point pattern, file series,
// homogeneity test, correlation, running mean, distances).
class TForm1;

// One press of "Calculate Index"; does nothing while a run goes on.
void CalculateIndex(TForm1& form);
