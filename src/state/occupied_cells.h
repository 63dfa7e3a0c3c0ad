#pragma once
// The cells that the latest realisation of a null model set in PatternGrid,
// kept during a run of simulations so that the next realisation, the map of
// the simulated pattern and the evaluation need not visit every cell of the
// grid. What they hold is true only while no handler has run since they
// were made (engine/occupied_cells.h keeps that rule).
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// A cell and what both layers of PatternGrid hold there.
struct OccupiedCell {
    int x = 0, y = 0;
    int count[2] = {0, 0};
    bool operator==(const OccupiedCell&) const = default;
};

struct OccupiedCells {
    // The run that keeps the cells; 0 = none is kept.
    std::uint64_t run = 0;

    // The latest realisation: a layer with zero[layer] was set from 0, and
    // holds at each cell the sum of the values `placed` gives it; a layer
    // without zero[] was left as it was. Keys (x << 32) | (y << 1) | layer,
    // in the order they were set.
    struct Placed {
        std::uint64_t key;
        int value;
    };
    bool valid = false;
    std::uint64_t madeInRun = 0, madeAtHandler = 0;
    int nx = 0, ny = 0;
    bool zero[2] = {false, false};
    std::vector<Placed> placed;
    // Counts the realisations begun and the forgettings, from 1; and the
    // exchanges of the layers (ExchangeOccupiedCells).
    std::uint64_t realisation = 0, exchanges = 0;
    // A copy of `placed` made during realisation `copyRealisation` after
    // `copyExchanges` exchanges, shared by the evaluations that read it.
    std::shared_ptr<const std::vector<Placed>> placedCopy;
    std::uint64_t copyRealisation = 0, copyExchanges = 0;

    // The cells other than 0 of a layer the realisations leave as it is,
    // x outer, y inner; made when first needed.
    struct Kept {
        bool valid = false;
        std::uint64_t madeInRun = 0, madeAtHandler = 0;
        std::vector<OccupiedCell> cells;
    };
    Kept kept[2];

    // Both together, x outer, y inner, one entry per cell: every cell with a
    // value other than 0 in either layer. Made when first asked for.
    bool sortedValid = false;
    std::vector<OccupiedCell> sorted;

    // PatternGridCopy holds 0 in both layers at every cell 1..nx x 1..ny
    // that is not one of `cells` (keys as in Placed, the layer bit not
    // read; made by the code that last wrote the copy).
    struct CopyCells {
        bool valid = false;
        std::uint64_t madeInRun = 0, madeAtHandler = 0;
        int nx = 0, ny = 0;
        std::vector<std::uint64_t> cells;
        // The copy was made equal to PatternGrid over 1..nx x 1..ny while
        // this realisation held (0: not known).
        std::uint64_t sameAsRealisation = 0;
    };
    CopyCells copy;
    // A cell whose StudyMask was above 0 when last looked at.
    int maskWitnessX = 0, maskWitnessY = 0;

    // Random labelling: the observed points as the temporary grid files gave
    // them (one entry per point, in the order of the grid: `positions`, and
    // per pattern the indices of its points there, ascending), the counts
    // they gave, the cells 1..nx x 1..ny whose mask is not 1 with the value
    // the files give there, and what the files were (size and time of change).
    struct LabelCell {
        int x = 0, y = 0;
    };
    struct Labels {
        bool valid = false;
        std::uint64_t madeInRun = 0, madeAtHandler = 0;
        std::uint64_t made = 0;  // which keeping of the points, over the State's life
        int nx = 0, ny = 0;
        std::vector<long long> files;
        std::chrono::steady_clock::time_point filesSeen{};  // when last found as `files` tells
        std::shared_ptr<const std::vector<LabelCell>> positions;
        std::shared_ptr<const std::vector<std::uint32_t>> points[2];
        int points1 = 0, points2 = 0, habitatCells = 0;
        std::vector<LabelCell> maskCells;
        std::vector<std::uint8_t> maskValues;
    };
    Labels labels;
    // The exchange of labels of a simulation that starts from `seed` with the
    // points of keeping `made`, worked out ahead (by the run that keeps the
    // cells): the lists after every exchange and the seed after its draws;
    // nullptr when none was.
    struct LabelExchange {
        std::uint32_t seedAfter = 0;
        std::vector<std::uint32_t> points[2];
    };
    std::function<LabelExchange*(std::uint32_t seed, std::uint64_t made)> labelsAhead;
};
