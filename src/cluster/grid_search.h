#pragma once
// Minimum-contrast scan over a 100 x 100 grid of sigma (rows i) and roh
// (columns j): each cell is scored by the squared differences between the
// power-transformed model and observed g and/or L over r0..rmax, divided by
// the observed sums of squares. The first cell in scan order with the
// smallest score is the fit.
//
// A cell whose score is not a finite number (roh <= 0, a power of a negative
// value, a model undefined at that cell) is stored as NaN and never wins.
//
// The cells of a block of sigma rows are scored on all cores, each on its
// own as the cell-by-cell rule scores it (the model curves from
// ClusterModelCurvesAt, bit for bit those of the model functions), then taken
// in scan order on the calling thread: the scores, the new bests and their
// order do not depend on the number of threads.
#include <functional>
#include <vector>

#include "cluster/cluster_models.h"

struct FitScanInput {
    ClusterModelSnapshot model;
    const std::vector<double>* dataG = nullptr;  // entries 0..rmax
    const std::vector<double>* dataL = nullptr;
    int r0 = 1, rmax = 1;
    double kObsR0 = 0;
    double powerG = 0.5, powerL = 1.0;
    int criterion = 3;  // 1 = L, 2 = g, 3 = L and g
    long double smin = 0, smax = 0, rohmin = 0, rohmax = 0;
};

struct FitScanResult {
    bool found = false;  // some cell had a finite score below the start value
    double bestSigma = 0, bestRoh = 0;
    int bestI = 0, bestJ = 0;
    double bestScore = 0;
};

// Observed sums of squares of the transformed curves over r0..rmax.
double ObservedSumOfSquares(const std::vector<double>& data, int r0, int rmax, double power);

// Fills surface[1..100][1..100], sigmas[1..100] and rohs[1..100]; calls
// onNewBest(i, j, sigma, roh) at every new best and afterCell() after every
// cell (where a long scan gives the message loop its turns).
FitScanResult ScanClusterGrid(const FitScanInput& in, float (&surface)[101][101], long double (&sigmas)[101],
                              long double (&rohs)[101],
                              const std::function<void(int, int, double, double)>& onNewBest = {},
                              const std::function<void()>& afterCell = {});
