#pragma once
// Plain-text export of the data map, the index map and the intensity grid.
#include <string>

class TForm1;

// Writes the grid of `kind` ("map", "index", "inhom") under `name`:
// format 1 list (name.dat; "inhom": name_R_<radius>.int, followed by the
// settings block), 2 matrix (name.dat), 3 ArcView ASCII grid (name.asc, turned
// by MapOrientation). Pattern grids in modes "pp" and "hom", value grids
// otherwise. An existing file is replaced only after the user says yes; false
// when nothing was saved. A file that cannot be written raises FileError and
// is removed.
bool SaveGridFile(TForm1& form, int format, const std::string& name, const std::string& kind);
