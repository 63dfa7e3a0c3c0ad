#pragma once
// Ring and circle counting core: the pure part of one evaluation.
//
// Input: a RingSnapshot (the analysed rectangle; per column, its cells with
// points and its cells that are no partner; the focal cells in x-outer,
// y-inner order with the number of their points that the subsample kept; and
// optionally the inverse intensities of the inhomogeneous statistics) and a
// RingClassRule (RadMax, ring width w, rings or circles, circle definition).
// Output: for every class k = 0..RadMax the study-area cells and the points of
// pattern 1 and 2 seen from all evaluated focal points (a point never sees
// itself), and on request the same sums per evaluated focal cell.
//
// Assumes: the classes of a partner depend only on its offset (dx, dy) and
// form one contiguous range [kFirst, kLast]; no offset beyond
// R = floor(RadMax + w/2) in x or y is counted. Partners are the study-area
// cells of the analysed rectangle with a pattern-1 count >= 0, on all sides.
//
// Tricks: the class range of every offset is tabulated once per rule; a
// partner adds +c at kFirst and -c at kLast + 1 of a difference array, and one
// prefix sum at the end replaces the loop over classes; the area of a window
// clipped to the rectangle is four look-ups in a 2-D prefix table of the
// offsets' class counts, less the invalid cells inside it; all points of one
// focal cell see the same partners, so a cell is evaluated once and weighted
// by its evaluated points; focal cells are shared among threads that sum in
// 64-bit integers, so the result is bit-identical to the plain sequential
// loop. Without local sums the integer sums go by offset instead: every pair
// of an evaluated focal cell and a partner adds to its offset's entry of a
// histogram, so the class ranges are applied once per offset, not per pair;
// the area of all clipped windows at an offset follows from the evaluated
// points by column and row (the ones the offset pushes out of the rectangle).
// The partners of a block of focal columns, sorted by row, give every focal
// cell of the block its partners as one run; when every focal point is
// evaluated, the pattern-1 histogram is symmetric and half of it is counted.
// Dense patterns: the same histograms are cross-correlations of grids over
// the rectangle (evaluated points per focal cell against the partners' points
// of either pattern and against the cells that are no partner), taken by FFT
// (offset_correlation.h) and exact after rounding within the bound stated
// there; the road that costs less by estimate (pairs visited against the
// transforms' size) is taken, the pairs wherever the bound could fail.
// Real weights (inhomogeneous statistics) are summed in one sequential
// pass in the loop's own order (focal point, partner x, partner y, class).
#include <cstdint>
#include <memory>
#include <vector>

struct Generator;

struct RingClassRule {
    int radMax = 0;
    int ringWidth = 1;
    bool circle = false;       // circles ("Ripley") instead of rings ("V-B")
    bool alternative = false;  // the alternative circle definition
    bool operator==(const RingClassRule&) const = default;
};

// The classes in which a partner at offset (dx, dy) is counted; false when it
// is counted in none (beyond the distance rule or an empty range).
bool RingClassRange(const RingClassRule& rule, int dx, int dy, int& kFirst, int& kLast);

// Class ranges of all offsets |dx|, |dy| <= R, with the 2-D prefix table of
// their class counts when it fits in memory.
struct RingOffsetTable {
    struct Range {
        std::int32_t first, last;  // first > last: counted in no class
    };
    RingClassRule rule;
    int R = 0;
    int side = 0;     // 2R + 1
    int classes = 0;  // RadMax + 1
    std::vector<Range> range;  // [(dx+R)*side + dy+R]
    std::vector<int> band;     // per dx+R: largest |dy| within the distance rule, -1 none
    // box[((i*(side+1)) + j)*classes + k]: offsets with dx+R < i and dy+R < j
    // counted in class k. Empty when too large.
    std::vector<std::int32_t> box;
    bool HasBox() const { return !box.empty(); }
};

// Built once per rule and kept for the next evaluation with the same rule.
std::shared_ptr<const RingOffsetTable> GetRingOffsetTable(const RingClassRule& rule);

struct RingFocalCell {
    int x = 0, y = 0;
    int points = 0;     // points of pattern 1 in the cell
    int evaluated = 0;  // of these, the points kept by the subsample
};

// A study-area cell of the rectangle with a pattern-1 count >= 0 and points
// of either pattern.
struct RingPointCell {
    int y = 0;
    int count1 = 0, count2 = 0;  // count2 may be negative (not counted)
};

// The cells of one evaluation, column by column (x = xLo..xHi at index
// x - xLo), rows ascending: the partners with points, and the cells that are
// no partner at all (outside the study area or a negative pattern-1 count).
struct RingSnapshot {
    int nx = 0, ny = 0;
    int xLo = 1, xHi = 0, yLo = 1, yHi = 0;  // analysed rectangle
    std::vector<int> pointStart;             // xHi - xLo + 2 entries
    std::vector<RingPointCell> points;
    std::vector<int> invalidStart;
    std::vector<int> invalidY;
    std::vector<RingFocalCell> focal;  // x outer, y inner
    double countPattern1 = 0;          // points of pattern 1 in the study area of the rectangle
    // Inhomogeneous statistics: weight pattern 1 and/or pattern 2 with the
    // inverse intensities, per point cell (layer 0 and 1) and per focal cell
    // (layer 0).
    bool weighted = false, weight1 = false, weight2 = false;
    std::vector<double> pointInverse1, pointInverse2, focalInverse1;
};

// Snapshot of grids indexed [layer][x][y] and [x][y], cells 1..nx x 1..ny,
// analysed rectangle margin+1..nx-margin x margin+1..ny-margin. The focal
// cells have evaluated = points until DrawSubsample runs.
RingSnapshot MakeRingSnapshot(const std::vector<std::vector<std::vector<int>>>& patterns,
                              const std::vector<std::vector<std::uint8_t>>& mask, int nx, int ny, int margin);
// Adds the inverse intensities (1/Intensity) of the inhomogeneous statistics.
void SetRingWeights(RingSnapshot& snap, const std::vector<std::vector<std::vector<double>>>& intensity, bool weight1,
                    bool weight2);

// The subsample of focal points: one draw in 0..999 per point of pattern 1,
// in focal-cell order; below 6000 points every point is kept.
void DrawSubsample(RingSnapshot& snap, Generator& rand);

// Sums of one evaluated focal cell; every one of its `copies` points has them.
struct RingLocalSums {
    int x = 0, y = 0, copies = 0;
    std::vector<double> area, count1, count2;  // per class
};

struct RingCounts {
    std::vector<double> area, count1, count2;  // per class 0..RadMax
    int evaluatedPoints = 0;
    bool byFft = false;  // the pair counts per offset came from the FFT road
    std::vector<RingLocalSums> local;  // in evaluation order, when asked for
};

// The pair counts per offset by FFT: when that costs less than counting the
// pairs, wherever the rounding bound allows it, or never.
enum class RingFftRoad { Choose, Always, Never };

struct RingCoreOptions {
    bool localSums = false;
    int threads = 0;        // 0 = all hardware threads
    bool useBoxTable = true;  // false: count the area cell by cell
    // Without local sums: pair counts per offset, the classes applied once
    // per offset. false: sum focal cell by focal cell.
    bool offsetHistogram = true;
    RingFftRoad fft = RingFftRoad::Choose;  // with offsetHistogram
};

RingCounts CountRingsAndCircles(const RingSnapshot& snap, const RingClassRule& rule, const RingCoreOptions& opt = {});

// The road that RingFftRoad::Choose stands for in this process: Choose, or
// Never / Always for the benchmarks' and tests' comparisons of the roads.
void SetRingFftRoad(RingFftRoad road);
// Evaluations counted by the FFT road since the program started.
long long RingFftEvaluations();
