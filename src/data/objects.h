#pragma once
// Object files of real-shape patterns: "temppatch1.dat", "temppatch2.dat" and
// the user's ".pa1"/".pa2" files (one layout), the object-number grids
// "temppatchNr1.dat"/"temppatchNr2.dat" and the shape pattern file.
//
// Object file: line 1 the number of objects; one line per object with X0 Y0
// Width Height NCells (each in 6 characters and a blank), then NCells pairs
// x y of absolute cell coordinates (each in 4 characters and a blank).
#include <string>
#include <vector>

#include "state/state.h"

// The object file of pattern 1 or 2: the user's file, or the one labelling writes.
std::string ObjectFileName(const State& st, int pattern);

void WriteObjectFile(const std::string& fileName, const std::vector<Individuum>& objects);

// Reads every object. Refuses, naming the file and line, a negative object
// count, an object without cells, and a cell outside 0..nx x 0..ny.
std::vector<Individuum> ReadObjectFile(const std::string& fileName, int nx, int ny);

// The user's ".pa1"/".pa2" file, whose objects are the observed pattern: as
// ReadObjectFile, and refused also without any object or with a cell that
// two objects (or one object twice) hold. The program's own object files may
// hold overlapping objects: discs and centroid cells of the approximations.
std::vector<Individuum> ReadChosenObjectFile(const std::string& fileName, int nx, int ny);

// "temppatchNr<pattern>.dat": the number of the object covering each cell
// (0 = none), numbers[x][y] for x 1..nx, y 1..ny.
void WriteObjectNumberGrid(int pattern, const Grid2<int>& numbers, int nx, int ny);

// The shape pattern file, a coded matrix map of the current pattern grids
// (1 = pattern 1 alone, 2 = pattern 2 alone, 3 = both, 0 otherwise), saved
// whole under the user's name.
void WriteShapePatternFile(const State& st, const std::string& fileName);
