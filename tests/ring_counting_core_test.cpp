// The integer sums of the ring and circle counting core on small random
// snapshots, every road of the core against one plain loop over the grids.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/ring_counting_core.h"
#include "state/arrays.h"

namespace {

struct Grids {
    int nx = 0, ny = 0, margin = 0;
    std::vector<std::vector<std::vector<int>>> patterns;
    std::vector<std::vector<std::uint8_t>> mask;
};

struct PlainSums {
    std::vector<double> area, count1, count2;
    std::vector<RingLocalSums> local;
    int evaluated = 0;
};

// Every evaluated focal point against every cell of the analysed rectangle
// within RadMax + w + 1 in x and y, wider than any counted partner.
PlainSums PlainLoop(const Grids& g, const RingSnapshot& snap, const RingClassRule& rule) {
    const int K = rule.radMax + 1;
    PlainSums out;
    out.area.assign(K, 0);
    out.count1.assign(K, 0);
    out.count2.assign(K, 0);
    const int x1 = g.margin + 1, x2 = g.nx - g.margin, y1 = g.margin + 1, y2 = g.ny - g.margin;
    for (const RingFocalCell& f : snap.focal) {
        if (f.evaluated == 0) continue;
        out.evaluated += f.evaluated;
        RingLocalSums L{f.x, f.y, f.evaluated, std::vector<double>(K), std::vector<double>(K), std::vector<double>(K)};
        const int reach = rule.radMax + rule.ringWidth + 1;
        for (int x = std::max(x1, f.x - reach); x <= std::min(x2, f.x + reach); ++x)
            for (int y = std::max(y1, f.y - reach); y <= std::min(y2, f.y + reach); ++y) {
                const int c1 = g.patterns[0][x][y], c2 = g.patterns[1][x][y];
                if (g.mask[x][y] != 1 || c1 < 0) continue;
                int first, last;
                if (!RingClassRange(rule, x - f.x, y - f.y, first, last)) continue;
                const int seen1 = c1 - (x == f.x && y == f.y ? 1 : 0);
                for (int k = first; k <= last; ++k) {
                    L.area[k] += 1;
                    L.count1[k] += seen1;
                    if (c2 > 0) L.count2[k] += c2;
                }
            }
        for (int k = 0; k < K; ++k) {
            out.area[k] += f.evaluated * L.area[k];
            out.count1[k] += f.evaluated * L.count1[k];
            out.count2[k] += f.evaluated * L.count2[k];
        }
        out.local.push_back(std::move(L));
    }
    return out;
}

struct CoreCase {
    int nx, ny, margin;
    RingClassRule rule;
    double density1, density2;  // mean points per cell
    int holeEvery;              // every n-th cell out of the study area (0: none)
    int negativeEvery;          // every n-th cell with pattern-1 count -1 (0: none)
    bool subsample;             // evaluated points drawn below the cell's points
};

const CoreCase kCases[] = {
    {20, 20, 0, {6, 1, false, false}, 0.3, 0.2, 0, 0, false},     // rings, full mask
    {23, 17, 2, {5, 1, true, false}, 0.4, 0.3, 7, 0, false},      // circles, margin, holes
    {19, 21, 0, {7, 2, false, false}, 0.5, 0.5, 5, 13, true},     // even ring width
    {18, 22, 1, {6, 3, false, true}, 0.6, 0.2, 4, 11, true},      // alternative rings
    {21, 18, 0, {6, 2, true, true}, 0.3, 0.6, 6, 0, false},       // alternative circles
    {16, 16, 0, {4, 5, false, false}, 2.5, 1.5, 3, 9, true},      // wide rings, multi-point cells
    {12, 9, 0, {30, 1, false, false}, 0.5, 0.5, 5, 0, false},     // RadMax beyond the grid
    {7, 11, 0, {130, 1, true, false}, 0.7, 0.4, 4, 0, false},     // no box table
    {1, 15, 0, {4, 1, false, false}, 0.8, 0.8, 0, 0, false},      // one column
    {14, 1, 0, {4, 2, true, false}, 0.8, 0.8, 3, 0, false},       // one row
    {10, 10, 0, {0, 1, false, false}, 1.5, 1.0, 0, 7, false},     // class 0 only
    {10, 10, 0, {3, 1, false, false}, 0.0, 0.5, 0, 0, false},     // no focal points
    {9, 9, 0, {3, 1, false, false}, 0.5, 0.5, 1, 0, false},       // nothing in the study area
    {60, 50, 3, {20, 1, false, false}, 0.2, 0.1, 9, 17, false},   // many blocks and threads
    {55, 64, 0, {15, 3, true, false}, 0.3, 0.2, 0, 0, true},      // many blocks, subsample
    {60, 60, 0, {60, 1, false, false}, 0.0015, 0.3, 5, 0, false},  // few focal cells in a wide window
    {6, 200, 0, {8, 1, false, false}, 0.03, 0.02, 3, 0, false},     // sparse partners in tall columns
    {120, 120, 2, {20, 2, false, false}, 0.3, 0.2, 8, 0, false},    // enough pairs for several threads
    {120, 110, 0, {18, 1, true, false}, 0.4, 0.2, 6, 0, true},      // the same, subsampled
};

Grids MakeGrids(const CoreCase& c, std::mt19937& rng) {
    Grids g;
    g.nx = c.nx;
    g.ny = c.ny;
    g.margin = c.margin;
    SetLength(g.patterns, 2, c.nx + 2, c.ny + 2);
    SetLength(g.mask, c.nx + 2, c.ny + 2);
    std::poisson_distribution<int> p1(c.density1 > 0 ? c.density1 : 1), p2(c.density2 > 0 ? c.density2 : 1);
    for (int x = 1; x <= c.nx; ++x)
        for (int y = 1; y <= c.ny; ++y) {
            g.patterns[0][x][y] = c.density1 > 0 ? p1(rng) : 0;
            g.patterns[1][x][y] = c.density2 > 0 ? p2(rng) : 0;
            if (rng() % 10 == 0) g.patterns[1][x][y] = -1;
            if (c.negativeEvery > 0 && rng() % c.negativeEvery == 0) g.patterns[0][x][y] = -1;
            g.mask[x][y] = c.holeEvery > 0 && rng() % c.holeEvery == 0 ? 0 : 1;
        }
    return g;
}

}  // namespace

// The sums by offset, the sums per focal cell with and without the area
// table, with local sums and on several threads all equal the plain loop.
TEST(RingCountingCore, EveryRoadMatchesThePlainLoop) {
    for (std::size_t n = 0; n < std::size(kCases); ++n) {
        const CoreCase& c = kCases[n];
        SCOPED_TRACE("case " + std::to_string(n));
        std::mt19937 rng(500 + static_cast<unsigned>(n));
        const Grids g = MakeGrids(c, rng);
        RingSnapshot snap = MakeRingSnapshot(g.patterns, g.mask, g.nx, g.ny, g.margin);
        if (c.subsample)
            for (RingFocalCell& f : snap.focal) f.evaluated = static_cast<int>(rng() % (f.points + 1));
        const PlainSums plain = PlainLoop(g, snap, c.rule);
        if (n == 7) EXPECT_FALSE(GetRingOffsetTable(c.rule)->HasBox());

        struct Road {
            const char* name;
            RingCoreOptions opt;
        };
        const Road roads[] = {
            {"by offset, one thread", {false, 1, true, true}},
            {"by offset, two threads", {false, 2, true, true}},
            {"by offset, seven threads", {false, 7, true, true}},
            {"per cell, area table", {false, 3, true, false}},
            {"per cell, cell by cell", {false, 1, false, false}},
            {"local sums", {true, 4, true, true}},
            {"local sums, cell by cell", {true, 1, false, true}},
        };
        for (const Road& road : roads) {
            SCOPED_TRACE(road.name);
            const RingCounts r = CountRingsAndCircles(snap, c.rule, road.opt);
            EXPECT_EQ(r.area, plain.area);
            EXPECT_EQ(r.count1, plain.count1);
            EXPECT_EQ(r.count2, plain.count2);
            EXPECT_EQ(r.evaluatedPoints, plain.evaluated);
            if (!road.opt.localSums) continue;
            ASSERT_EQ(r.local.size(), plain.local.size());
            for (std::size_t i = 0; i < r.local.size(); ++i) {
                EXPECT_EQ(r.local[i].x, plain.local[i].x);
                EXPECT_EQ(r.local[i].y, plain.local[i].y);
                EXPECT_EQ(r.local[i].copies, plain.local[i].copies);
                EXPECT_EQ(r.local[i].area, plain.local[i].area);
                EXPECT_EQ(r.local[i].count1, plain.local[i].count1);
                EXPECT_EQ(r.local[i].count2, plain.local[i].count2);
            }
        }
    }
}
