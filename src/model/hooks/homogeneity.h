#pragma once
// What the homogeneity test, the intensity file and the distance analysis
// take from the window and hand to it (see model/hooks/homogeneity.def).
#include <string>

// The pattern ticked for the test (or for the intensity estimate): pattern 1,
// pattern 2, or both joined. As the window holds them: none may be ticked.
struct TestedPattern {
    bool first = true, second = false, joint = false;
};

// The options of the homogeneity test; the intensity estimate of the
// heterogeneous Poisson null model runs the same moving windows.
struct HomogeneitySettings {
    bool test = true;             // the homogeneity test, else the intensity estimate
    bool wholeRectangle = true;   // every cell of the rectangle is study area
    TestedPattern pattern;
    bool kernel = false;          // the Epanechnikov kernel in place of the plain count
    bool showDistribution = true; // the density-distribution window after the test
    bool removeImprobable = true; // the cells of improbably few points out (B), else a range of counts (A)
};

// Which layers of Intensity an intensity file fills (pattern 1, pattern 2, or both).
struct IntensityLayers {
    bool first = true, second = false;
};

// The choices of the intensity-file panel, and what reading the file needs of the window.
struct IntensityFileSettings {
    std::string fileName;   // the file chosen, "" for none
    IntensityLayers layers;
    bool matrixData = true; // the data file is a matrix (read again after a null model's intensity)
    TestedPattern pattern;  // the pattern of the null model's heterogeneous Poisson
};

// The Poisson distribution of the points in a window of a homogeneous
// pattern: its mean, P(0) .. P(3), and the largest count kmin that is
// improbable at the test's level (-1 when none is, 200 without points).
struct PoissonQuantile {
    double lambda = 0;
    double p[4] = {};
    int kmin = 200;
};
