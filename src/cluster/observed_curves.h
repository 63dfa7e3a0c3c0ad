#pragma once
// The observed g(r) and L(r) - r that a cluster process is fitted to, for
// r = 1..rmax of the fit panel: the data are read again, pattern 2 becomes the
// first pattern when the model is about it, and the ring and circle engine
// runs once each on the observed data. The curves go to FitDataG and FitDataL
// and, through the hook ShowObservedClusterCurves, into the two charts of the
// cluster panel. The model and the fit's rmax are read from the window after
// the data (hooks ReadClusterModelChoice, ReadClusterFitRmax).
//
// Everything the engine uses is sized for the fit's rmax (the cells per ring
// included) and the evaluation is of the observed data (simulation index 0),
// whatever ran before. A pattern of intensity 0 gives a g of 0.
class TForm1;

// How the data are read again, as the window holds it when the fit starts.
struct ObservedCurveSettings {
    bool patternsExchanged = false;  // "Change patterns": the patterns are read from their temporary files
    bool irregularArea = false;      // the study area is an irregular region
    bool pointCoordinates = false;   // point coordinates without a grid
};

void ComputeObservedClusterCurves(TForm1& form, const ObservedCurveSettings& settings);
