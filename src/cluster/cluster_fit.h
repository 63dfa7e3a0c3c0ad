#pragma once
// The grid-search fit of the cluster process chosen in the cluster panel to
// the observed curves (FitDataG, FitDataL): default ranges at the first fit,
// the scan with the best curves shown at screen rate as it improves, the
// fitted parameters and what they mean, the ridge chart, the parent-count
// questions, the score map and the history entry. What the window shows is
// handed to it through the engine hooks of the App (model/hooks/cluster_fit.def).
//
// Where the input makes a fit meaningless (no study area, r0 outside 1..rmax,
// an empty pattern, an observed curve whose sum of squares is 0 or not a
// number) or no cell of the grid has a defined score, a message says so and
// nothing of the previous fit changes. Returns true when a fit was made.
#include <string>

#include "cluster/cluster_models.h"
#include "model/hooks/cluster_fit.h"

class TForm1;

// The model buttons of the null-model group as the fit reads them.
struct FitModelButtons {
    bool univariate = false;       // "Univar. cluster"
    bool pattern2 = false;         // "Pattern 1 fixed, pattern 2 cluster "
    bool linkedDouble = false;     // "Bivar. linked double-cluster"
    bool sharedParents = false;    // "Bivar. cluster, shared parents"
    bool uniDouble = false;        // "Univar. double-cluster"
    bool sharedDouble = false;     // "Bivar. double-cluster, shared parents"
    bool bivariateDouble = false;  // "Bivariate" of the univariate double cluster
};

// What the fit reads of the panel when "fit" is pressed; the numbers are
// read from the texts where the fit needs them.
struct ClusterFitSettings {
    std::string r0;         // the first distance of the fitting interval
    int criterion = 3;      // 1 = L, 2 = g, 3 = L and g
    FitRangeTexts ranges;   // read when the fit is not the first
    FitModelButtons buttons;
    ClusterModelSnapshot model;
};

bool FitClusterProcess(TForm1& form, const ClusterFitSettings& settings);

// The scan shows the curves and outputs of a new best at most once a frame
// and the last one always; tests and benches may show every new best, the
// road that ends in the same window and files.
void ShowEveryFitBestForTests(bool every);

// The text of a real with `decimals` decimals, without blanks.
std::string FitText(double value, int decimals);
