#pragma once
// What cluster detection reads from the window and hands to it (see model/hooks/cluster_detection.def).
// The lists of sizes are indexed from 1 (entry 0 unused), as in the detection.
#include <string>
#include <vector>

// A cluster on the point map: its centre less XMin and YMin, in whole units.
struct ClusterCircle {
    double x = 0, y = 0;
};

// A point on the point map: its coordinates less XMin and YMin, and the
// colour of its cluster as an index 0..12 (12: in no cluster); an index
// beyond 12 keeps the colour of the point drawn before.
struct ClusterPoint {
    double x = 0, y = 0;
    long long colour = 12;
};

// The sizes of the clusters that step 1 formed, s = 1..largest, and the
// numbers of clusters of each size that a cluster process and CSR expect
// (both empty without predefined sizes).
struct ClusterSizeCurves {
    int largest = 0;       // the largest size formed, 0 when none was
    int highestCount = 0;  // the largest number of clusters of one size
    std::vector<int> formed;
    std::vector<double> cluster, csr;
    // The frequency axis steps by a fifth of the highest count (known parents).
    bool stepped = false;
};

// The size of each cluster c: detected and dealt by the CSR model
// (c = 1..ClusterCount), and dealt by the mixture of the settings (c = 1..M).
struct ClusterNumberCurves {
    std::vector<int> detected, csr, given;
};

// The fit of the CSR share: the expected sizes of the best mixture
// (k = 1..largest size formed) and the texts of the CSR weight and of the
// share of points in CSR.
struct CsrShareFit {
    std::vector<float> expected;
    std::string weight, share;
};

// The window's settings that the cluster file's header quotes as typed.
struct ClusterFileSettings {
    std::string sigma, clusters;
};
