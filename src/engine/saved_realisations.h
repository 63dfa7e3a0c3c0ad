#pragma once
#include <string>
#include <vector>

class TForm1;

// Saves the pattern of evaluation k (0 = the observed data) when one of the
// "Save null models" boxes is on, as a file that the data readers accept:
// base + "_" + k + ".dat", the base being the text beside the last box on
// (M, H, S). Point and list data give a point list (with the parents of the
// cluster models), coded maps a coded matrix and, for k > 0, the object
// categories in "m_" + base + "_" + k + ".dat". Each file ends with the
// settings block of the run. A base that is not a plain file name ends the
// run with a message; a file that cannot be written raises FileError.
void SaveNullModelPattern(TForm1& form, int simulationIndex);

// The files that saving evaluations 0..last writes (none when no box is on or
// the base is not a plain file name, which the save itself refuses).
std::vector<std::string> SavedRealisationFiles(const TForm1& form, int last);
