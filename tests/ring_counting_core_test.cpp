// The integer sums of the ring and circle counting core on small random
// snapshots, every road of the core against one plain loop over the grids;
// the FFT road's rounding bound, and the choice between it and the pairs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/offset_correlation.h"
#include "engine/ring_counting_core.h"
#include "state/arrays.h"
#include "state/random.h"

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
            {"by offset, one thread", {false, 1, true, true, RingFftRoad::Never}},
            {"by offset, two threads", {false, 2, true, true, RingFftRoad::Never}},
            {"by offset, seven threads", {false, 7, true, true, RingFftRoad::Never}},
            {"by FFT", {false, 1, true, true, RingFftRoad::Always}},
            {"by the cheaper road", {false, 4, true, true, RingFftRoad::Choose}},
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
            if (road.opt.fft == RingFftRoad::Always) EXPECT_EQ(r.byFft, plain.evaluated > 0);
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

namespace {

// The exact cross-correlation sum over p of a(p) * b(p + o) for |dx| <= Rx,
// |dy| <= Ry, in 128-bit integers.
std::vector<__int128> DirectCorrelation(const std::vector<long long>& a, const std::vector<long long>& b, int W,
                                        int H, int Rx, int Ry) {
    std::vector<__int128> h(static_cast<std::size_t>(2 * Rx + 1) * (2 * Ry + 1), 0);
    for (int dy = -Ry; dy <= Ry; ++dy)
        for (int dx = -Rx; dx <= Rx; ++dx) {
            __int128 sum = 0;
            for (int u = std::max(0, -dx); u < std::min(W, W - dx); ++u)
                for (int v = std::max(0, -dy); v < std::min(H, H - dy); ++v)
                    sum += static_cast<__int128>(a[u * H + v]) * b[(u + dx) * H + v + dy];
            h[static_cast<std::size_t>(dy + Ry) * (2 * Rx + 1) + dx + Rx] = sum;
        }
    return h;
}

struct BoundCase {
    const char* name;
    int W, H, Rx, Ry;
    std::function<long long(int u, int v, std::mt19937& rng)> a, b;
};

}  // namespace

// The FFT's error never exceeds the bound it is rounded by, on grids that
// push it: every cell full, one heavy cell, alternating cells, heavy tails,
// sizes whose transforms take radices 3, 5 and 7, thin grids; and within the
// bound the rounded correlation is exact.
TEST(RingCountingCore, FftRoundingErrorStaysWithinItsBound) {
    const BoundCase cases[] = {
        {"every cell 2^14", 20, 20, 6, 6, [](int, int, std::mt19937&) { return 1LL << 14; },
         [](int, int, std::mt19937&) { return 1LL << 14; }},
        {"every cell 2^15, beyond the bound", 20, 20, 6, 6, [](int, int, std::mt19937&) { return 1LL << 15; },
         [](int, int, std::mt19937&) { return 1LL << 15; }},
        {"one heavy cell among ones", 33, 29, 12, 9, [](int u, int v, std::mt19937&) { return u == 7 && v == 3 ? 1LL << 30 : 1; },
         [](int, int, std::mt19937&) { return 1LL; }},
        {"alternating cells", 40, 36, 15, 15, [](int u, int v, std::mt19937&) { return (u + v) % 2 ? 1LL << 12 : 0; },
         [](int u, int, std::mt19937&) { return u % 2 ? 1LL << 12 : 0; }},
        {"heavy tails", 57, 43, 20, 20,
         [](int, int, std::mt19937& r) { return static_cast<long long>(1) << (r() % 18); },
         [](int, int, std::mt19937& r) { return r() % 3 == 0 ? static_cast<long long>(1) << (r() % 20) : 0; }},
        {"radices 3, 5, 7", 14, 19, 7, 6, [](int, int, std::mt19937& r) { return static_cast<long long>(r() % 5000); },
         [](int, int, std::mt19937& r) { return static_cast<long long>(r() % 70000); }},
        {"one column", 1, 64, 0, 30, [](int, int, std::mt19937& r) { return static_cast<long long>(r() % 1000000); },
         [](int, int, std::mt19937& r) { return static_cast<long long>(r() % 1000000); }},
        {"one row", 80, 1, 40, 0, [](int, int, std::mt19937& r) { return static_cast<long long>(r() % 1000000); },
         [](int, int, std::mt19937& r) { return static_cast<long long>(r() % 1000000); }},
    };
    for (const BoundCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 rng(77);
        std::vector<long long> a(c.W * c.H), b(c.W * c.H);
        double sumA = 0, squaresA = 0, sumB = 0, squaresB = 0;
        for (int u = 0; u < c.W; ++u)
            for (int v = 0; v < c.H; ++v) {
                a[u * c.H + v] = c.a(u, v, rng);
                b[u * c.H + v] = c.b(u, v, rng);
                sumA += a[u * c.H + v];
                squaresA += static_cast<double>(a[u * c.H + v]) * a[u * c.H + v];
                sumB += b[u * c.H + v];
                squaresB += static_cast<double>(b[u * c.H + v]) * b[u * c.H + v];
            }
        const std::vector<__int128> exact = DirectCorrelation(a, b, c.W, c.H, c.Rx, c.Ry);
        OffsetCorrelation corr(c.W, c.H, c.Rx, c.Ry);
        ASSERT_TRUE(corr.Ready());
        const double bound = OffsetCorrelation::ErrorBound(corr.Nx(), corr.Ny(), sumA, squaresA, sumB, squaresB);
        auto fill = [&](const std::vector<long long>& g) {
            for (int u = 0; u < c.W; ++u)
                for (int v = 0; v < c.H; ++v) corr.Grid()[u * corr.Stride() + v] = static_cast<double>(g[u * c.H + v]);
        };
        fill(a);
        corr.TakeFocal();
        fill(b);
        std::vector<double> raw(exact.size());
        corr.CorrelateUnrounded(false, raw.data(), 2 * c.Rx + 1, c.Rx);
        double worst = 0;
        for (std::size_t i = 0; i < exact.size(); ++i)
            worst = std::max(worst, std::fabs(raw[i] - static_cast<double>(exact[i])));
        EXPECT_LE(worst, bound);
        if (bound <= 0.25) {
            // The rounded road, on the same grids again.
            fill(a);
            corr.TakeFocal();
            fill(b);
            std::vector<std::int64_t> rounded(exact.size());
            corr.Correlate(false, rounded.data(), 2 * c.Rx + 1, c.Rx);
            for (std::size_t i = 0; i < exact.size(); ++i) ASSERT_EQ(rounded[i], static_cast<std::int64_t>(exact[i]));
        }
    }
}

// Dense cells with large counts: the FFT road where its bound allows exact
// counts, the pair road beyond, the same sums either way.
TEST(RingCountingCore, LargeCountsTakeTheFftRoadOnlyWithinTheBound) {
    const struct {
        int log2Count;
        bool byFft;
    } rows[] = {{4, true}, {10, true}, {14, true}, {15, false}, {20, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE("counts 2^" + std::to_string(row.log2Count));
        Grids g;
        g.nx = g.ny = 20;
        SetLength(g.patterns, 2, 22, 22);
        SetLength(g.mask, 22, 22);
        std::mt19937 rng(3);
        for (int x = 1; x <= 20; ++x)
            for (int y = 1; y <= 20; ++y) {
                g.patterns[0][x][y] = 1 << row.log2Count;
                g.patterns[1][x][y] = static_cast<int>(rng() % (1u << row.log2Count));
                g.mask[x][y] = (x * 7 + y) % 23 != 0;
            }
        const RingClassRule rule{6, 1, false, false};
        const RingSnapshot snap = MakeRingSnapshot(g.patterns, g.mask, g.nx, g.ny, 0);
        const RingCounts fft = CountRingsAndCircles(snap, rule, {false, 1, true, true, RingFftRoad::Always});
        const RingCounts pairs = CountRingsAndCircles(snap, rule, {false, 1, true, true, RingFftRoad::Never});
        EXPECT_EQ(fft.byFft, row.byFft);
        EXPECT_EQ(fft.area, pairs.area);
        EXPECT_EQ(fft.count1, pairs.count1);
        EXPECT_EQ(fft.count2, pairs.count2);
        if (row.log2Count <= 14) {
            const PlainSums plain = PlainLoop(g, snap, rule);
            EXPECT_EQ(fft.area, plain.area);
            EXPECT_EQ(fft.count1, plain.count1);
            EXPECT_EQ(fft.count2, plain.count2);
        }
    }
}

// The cheaper road by density: the pairs for sparse patterns, the FFT for
// dense ones, one switch in between, later with more threads for the pairs;
// both sides of the switch give the pair road's sums.
TEST(RingCountingCore, DensityChoosesBetweenPairsAndFft) {
    const double densities[] = {0.01, 0.03, 0.1, 0.2, 0.3, 0.5, 1.0, 2.0};
    const RingClassRule rule{30, 1, false, false};
    int firstFft[2] = {-1, -1};
    for (int t = 0; t < 2; ++t) {
        const int threads = t == 0 ? 1 : 8;
        for (int i = 0; i < static_cast<int>(std::size(densities)); ++i) {
            SCOPED_TRACE("threads " + std::to_string(threads) + ", density " + std::to_string(densities[i]));
            const CoreCase c{100, 100, 0, rule, densities[i], densities[i] / 2, 0, 0, false};
            std::mt19937 rng(40 + i);
            const Grids g = MakeGrids(c, rng);
            RingSnapshot snap = MakeRingSnapshot(g.patterns, g.mask, g.nx, g.ny, 0);
            Generator draws{5};
            DrawSubsample(snap, draws);
            const RingCounts chosen = CountRingsAndCircles(snap, rule, {false, threads, true, true, RingFftRoad::Choose});
            const RingCounts pairs = CountRingsAndCircles(snap, rule, {false, threads, true, true, RingFftRoad::Never});
            EXPECT_EQ(chosen.area, pairs.area);
            EXPECT_EQ(chosen.count1, pairs.count1);
            EXPECT_EQ(chosen.count2, pairs.count2);
            if (chosen.byFft && firstFft[t] < 0) firstFft[t] = i;
            if (firstFft[t] >= 0) EXPECT_TRUE(chosen.byFft) << "the pair road again after the FFT road";
        }
    }
    EXPECT_GT(firstFft[0], 0) << "the sparsest pattern takes the pairs";
    EXPECT_GE(firstFft[1], firstFft[0]);
}
