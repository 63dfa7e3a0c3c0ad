#pragma once
// The study area of point data from a border line: the cells inside a line of
// vertices given in data coordinates.
//
// Border file: line 1 the vertex count m, then one line "x y" per vertex.
// Vertex i is joined to vertex i + 1 for i < m; the line is closed only when
// the last vertex repeats the first. The border file and the header and first
// point of the data file are read and checked before anything changes, so a
// missing or malformed file (FileError, shown where the action entered) leaves
// the previous study area as it was.
#include <string>

class TForm1;
struct State;

// Rasterises the line, fills the region of the first data point, offers to
// invert it when fewer than 20% of the points fall inside (InvertMaskAnswer
// -1 asks, 1 inverts, 0 keeps), writes "temphab.dat", re-reads the temporary
// pattern files and writes the study-area cells to "tempshape.dat".
void BuildMaskFromPolygon(TForm1& form, const std::string& borderFile, const std::string& dataFile);

// Reads the border file as BuildMaskFromPolygon does; FileError where it
// would refuse it.
void CheckBorderFile(const std::string& borderFile);
// Reads "tempshape.dat" back: the patterns reduced to the listed cells.
void ReadShapeTempFile(State& st);

// Sets the mask cell (x, y); a coordinate outside 0..GridNX or 0..GridNY is
// moved to the nearer end, unless both are outside.
void MarkMaskCellClamped(State& st, int x, int y);
