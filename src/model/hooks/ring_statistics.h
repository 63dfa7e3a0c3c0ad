#pragma once
// What the ring statistics and the observed curves of the cluster fit read
// from the window and hand to it (see model/hooks/ring_statistics.def).
#include <vector>

// The choices of the window that an evaluation of the ring statistics reads.
struct RingStatisticsSettings {
    bool wholeRectangle = false;                          // every cell of the rectangle is in the study area
    bool weightPattern1 = false, weightPattern2 = false;  // the patterns of the intensity (inhomogeneous g and K)
    bool alternativeCircle = false;                       // the second approximation of a circle
};

// The cluster process chosen in the null-model group of the cluster panel:
// which button is checked.
struct ClusterModelChoice {
    bool univariate = false;          // "Univar. cluster"
    bool pattern2 = false;            // "Pattern 1 fixed, pattern 2 cluster "
    bool linkedDouble = false;        // "Bivar. linked double-cluster"
    bool uniDouble = false;           // "Univar. double-cluster"
    bool sharedParentsDouble = false; // "Bivar. double-cluster, shared parents"
    bool bivariateDouble = false;     // "Bivariate" of the univariate double cluster
};

// The observed g(r) and L(r) - r of the fit, for r = 1..rmax (index 0 unused).
struct ObservedClusterCurves {
    int rmax = 0;
    std::vector<double> g, l;
};
