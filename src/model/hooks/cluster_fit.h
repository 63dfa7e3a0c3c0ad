#pragma once
// What the cluster-process fit reads from the window and hands to it (see model/hooks/cluster_fit.def).
#include <optional>
#include <string>
#include <vector>

// A point of a fitted curve or of the ridge chart.
struct FitCurvePoint {
    double x, y;
};

// The model g(r) and L(r) - r of one parameter pair at the distances r0..rmax
// where they are defined.
struct FittedCurves {
    std::vector<FitCurvePoint> g, l;
};

// One parameter pair and what it means.
struct FitOutputs {
    double sigma = 0;                        // cells
    double roh = 0;                          // parents per cell
    std::optional<double> g0;                // 1 / (12.566 roh sigma^2), where roh sigma^2 > 0
    double parents = 0;                      // in the study area
    double parentsRectangle = 0;             // in the whole rectangle
    double clusterSize = 0;                  // 2 sigma
    std::optional<double> percentClustered;  // 100 roh sigma^2 / (roh sigma^2 + 0.0795775), where defined
};

// The texts of the search ranges as they stand: sigma and 100 * roh.
struct FitRangeTexts {
    std::string sigmaMin, sigmaMax, rohMin, rohMax;
};

// The score along the ridge of constant sigma^2 roh, for each sigma row with
// a defined score above 0, against the acceptance error.
struct FitRidgeChart {
    double errorMax = 0.5;                 // the error axis runs 0..errorMax
    double sigmaFirst = 0, sigmaLast = 0;  // the sigma axis
    double acceptance = 0;
    std::vector<FitCurvePoint> ridge;      // (sigma, score)
};
