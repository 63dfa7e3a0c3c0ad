#pragma once
// Running means of several variables of one file: the split into one list
// file per value column, and the table that joins their running means.
#include <string>
#include <vector>

class TForm1;

// The column names of line 2 of a multi-variable file for k smoothed
// variables: entry 0 empty, 1 the x column, 2 the y column, 3.. k + 3 the
// value columns; each cut to 20 characters.
std::vector<std::string> SplitVariableNames(const std::string& line, int k);

// Fills VariableNames from line 2 of DataFileName.
void ReadVariableNames(TForm1& form);
// Sets MapFileCount and writes "V<v>.dat" and "<name>.dat" per value column.
void SplitVariablesFile(TForm1& form);
// Writes the table named by EditNameRM from the per-radius files, read
// side by side in one pass; empties the work files when asked.
void CombineVariableResults(TForm1& form);
