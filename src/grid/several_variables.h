#pragma once
// Running means of several variables of one file: the split into one list
// file per value column, and the table that joins their running means.
#include <string>
#include <vector>

#include "model/hooks/grid.h"

class TForm1;
struct State;

// The rows of a multi-variable file may span at most kCellsPerRow cells each
// (kSparseGridCells at least, and never more than a grid holds): the cells
// without a row are held and written all the same.
inline constexpr long long kCellsPerRow = 100'000;
inline constexpr long long kSparseGridCells = 1'000'000;

// The column names of line 2 of a multi-variable file for k smoothed
// variables: entry 0 empty, 1 the x column, 2 the y column, 3.. k + 3 the
// value columns; each cut to 20 characters.
std::vector<std::string> SplitVariableNames(const std::string& line, int k);

// Fills VariableNames from line 2 of DataFileName for k smoothed variables.
void ReadVariableNames(State& st, int k);
// Sets MapFileCount and writes "V<v>.dat" and "<name>.dat" per value column.
// Refuses, before any file is written: more variables than the rows hold
// columns, a row with too few values, names that would replace a file of
// the user's own, a grid beyond the limits above and radii beyond its reach.
void SplitVariablesFile(TForm1& form, const SeveralVariablesSettings& settings);
// Writes the table of the settings' name from the per-radius files, read
// side by side in one pass; empties the work files when asked.
void CombineVariableResults(TForm1& form, const SeveralVariablesSettings& settings);
