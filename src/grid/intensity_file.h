#pragma once
// First-order intensities read from an ".int" file: for the inhomogeneous K
// and g, and for the heterogeneous Poisson null model.
#include <string>
#include <vector>

#include "model/hooks/homogeneity.h"
#include "state/arrays.h"

class TForm1;
struct State;

// The rows of an intensity file whose grid size was checked against the data.
struct IntensityRows {
    struct Row {
        int x, y;
        double v;
    };
    int nx = 0, ny = 0;  // the sizes of line 1
    std::vector<Row> rows;
};

// Reads the whole file; a number that is not one, a missing row or a row
// whose cell lies outside 1..gridNX x 1..gridNY raises FileError with its line.
IntensityRows ReadIntensityRows(const std::string& fileName, int gridNX, int gridNY);

// The scale factors of the inhomogeneous statistics from the counts of the
// observed pattern over the study-area cells; noting the cells with points
// and an intensity of 0.
struct InhomogeneousFactors {
    double fact1 = 1.0, fact2 = 1.0;
    bool zero1 = false, zero2 = false;
};
InhomogeneousFactors ComputeInhomogeneousFactors(const Grid3<int>& counts, const Grid2<std::uint8_t>& mask,
                                                 const Grid3<double>& intensity, int nx, int ny,
                                                 const IntensityLayers& layers);

// True when Intensity holds the ".int" file read last for the grid in force.
bool IntensityFileLoaded(const State& st);

// "ok" for the inhomogeneous K and g, and "ok" for the null model.
void ReadIntensityForInhomogeneousK(TForm1& form);
void ReadIntensityForNullModel(TForm1& form);
