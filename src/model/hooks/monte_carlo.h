#pragma once
// What the Monte-Carlo loop (with random labelling, the saved realisations
// and the exchange of the patterns) reads from the window and hands to it
// (see model/hooks/monte_carlo.def).
#include <optional>
#include <string>

// The window's choices that a run of simulations follows, read where the run
// reads them (ReadMonteCarloSettings): at its start and again at each point
// where a turn of the message loop may have changed them.
struct MonteCarloSettings {
    // The name beside the last "Save null models" box ticked (M, H, S), if any.
    std::optional<std::string> savedModelsName;
    bool combineReplicates = false;
    bool confidence = false;
    bool fifthValues = false;     // 99 or 999 simulations ticked
    bool thousand = false;        // 999 ticked
    bool matrixMap = false;       // data given as matrix map: the map shows cells
    bool wholeRectangle = false;  // all data in the rectangle analysed
    bool habitat = false;         // irregularly shaped study region
    bool bivariateDoubleCluster = false;
    bool realShape1 = false, realShape2 = false;
    // The random-labelling pair (12, 21, 1112, ...) of the last button ticked
    // in the pair order; 0 when none is.
    int randomLabelingPair = 0;
};

// Where the index map stands.
struct MapPlace {
    int left = 0, top = 0;
};
