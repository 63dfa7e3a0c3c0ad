#pragma once
// The distance of every cell to the nearest cell of a shape (a value above 0).
#include "state/arrays.h"

class TForm1;

// The map of every cell x = 1..nx, y = 1..ny from the weights (layer 0) and
// values (layer 1) of cellData: 0 in a shape cell, -1 outside the study area,
// else the Euclidean distance to the nearest shape cell; 100000 everywhere
// without a shape cell. By an exact distance transform in linear time;
// `step` runs on the calling thread between blocks and returns false to stop.
// Returns false when stopped (the map is then incomplete).
bool DistanceMapGrid(const Grid3<double>& cellData, int nx, int ny, Grid2<double>& out, int threads,
                     bool (*step)(void*, int, int) = nullptr, void* context = nullptr);

// The same by the exhaustive search, every shape cell visiting the grid.
void DistanceMapLiteral(const Grid3<double>& cellData, int nx, int ny, Grid2<double>& out);

// Reads the data file, then ComputeDistanceToDataMap.
void RunDistanceAnalysis(TForm1& form);
// CellValue with its range, DataMin, DataMax, DataCellCount and Scale.
void ComputeDistanceToDataMap(TForm1& form);
