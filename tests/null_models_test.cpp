// One realisation of each null model on small grids: invariants, the draw
// order of the one generator, and bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "data/temp_files.h"
#include "state/grid_wrap.h"
#include "engine/hard_core.h"
#include "engine/null_models.h"
#include "engine/thomas_process.h"
#include "platform/errors.h"
#include "support/lcg.h"
#include "support/temp_dir.h"
#include "model/app.h"

namespace {

// Runs single realisations of the null models on grids small enough to work out the outcome by
// hand. Grid resets the state and the random seed, a test sets points and options,
// SimulateNullModel changes the grids, and Total counts the result. For models that start from the
// observed data, SaveObserved first stores the present grids. Several tests replay the draws with
// a generator of their own and compare the final seeds, which fails on one draw too many or too
// few. NullModelShare adds up over successive calls until Grid zeroes it.
struct NullModelGeneratorTest : TempDirTest {
    HeadlessScript script;
    App app{MakeHeadlessHooks(script)};
    TForm1& form = *app.Form1;
    State& st = app.st;

    // A fresh nx x ny grid, all cells in the study area, no placement rules.
    void Grid(int nx, int ny) {
        st.GridNX = nx;
        st.GridNY = ny;
        // Emptied before being resized, so that points and mask cells of an earlier grid cannot
        // carry over.
        st.PatternGrid.clear();
        st.StudyMask.clear();
        st.Intensity.clear();
        st.CellData.clear();
        // Cells count from 1 to nx and ny; index 0 and the places beyond the last cell are a
        // margin.
        SetLength(st.PatternGrid, 2, nx + 6, ny + 6);
        SetLength(st.StudyMask, nx + 6, ny + 6);
        SetLength(st.Intensity, 2, nx + 6, ny + 6);
        SetLength(st.CellData, 2, nx + 6, ny + 6);
        for (int x = 1; x <= nx; ++x)
            for (int y = 1; y <= ny; ++y) st.StudyMask[x][y] = 1;
        st.ShapeMode.clear();
        st.OnePointPerCell = st.OnePointPerPattern = false;
        st.HardCoreMode = 0;
        st.HeteroPoisson = st.HomPattern1 = st.HomPattern2 = st.HomPattern12 = false;
        st.QuorbelTogether = false;
        st.NullModelShare[0] = st.NullModelShare[1] = 0;
        // The same starting point as a fresh Lcg, without which replayed draws could not match.
        st.Rand.seed = 0;
        script.log.clear();
    }
    // Negative cells count as 0, so they cannot cancel real points in the sum.
    int Total(int layer) const {
        int n = 0;
        for (int x = 1; x <= st.GridNX; ++x)
            for (int y = 1; y <= st.GridNY; ++y) n += std::max(0, st.PatternGrid[layer][x][y]);
        return n;
    }
    // Saves the present grids as the observed data of the run.
    void SaveObserved() {
        // Stores the observed data twice, in the memory copy and in the temporary files. Must run
        // after the points are set and before the first simulation.
        SetLength(st.PatternGridCopy, 2, st.GridNX + 1, st.GridNY + 1);
        for (int l = 0; l < 2; ++l)
            for (int x = 1; x <= st.GridNX; ++x)
                for (int y = 1; y <= st.GridNY; ++y) st.PatternGridCopy[l][x][y] = st.PatternGrid[l][x][y];
        WriteGridTempFiles(st);
    }
};

TEST(GridWrap, WrapAndClamp) {
    State st;
    st.GridNX = 5;
    st.GridNY = 3;
    EXPECT_EQ(WrapX(st, 0), 5);
    EXPECT_EQ(WrapX(st, 6), 1);
    EXPECT_EQ(WrapX(st, 10), 5);
    EXPECT_EQ(WrapX(st, -4), 1);
    // 11 - 5 = 6 still lies outside a grid of 5, so callers may pass at most one grid width beyond
    // the edge.
    EXPECT_EQ(WrapX(st, 11), 6);   // one wrap only
    EXPECT_EQ(WrapY(st, 4), 1);
    // The lower limit is 0 and not the first cell 1.
    EXPECT_EQ(ClampX(st, -3), 0);
    EXPECT_EQ(st.OutOfGrid, 1);
    EXPECT_EQ(ClampX(st, 5), 5);
    // Each call sets the flag anew, so it has to be read before the next clamp.
    EXPECT_EQ(st.OutOfGrid, 0);
    EXPECT_EQ(ClampY(st, 4), 3);
    EXPECT_EQ(st.OutOfGrid, 1);
}

TEST_F(NullModelGeneratorTest, FirstDrawsPlaceTheFirstPointsInOrder) {
    // With the intensity test each try draws x, y, then r.
    Grid(7, 5);
    st.HeteroPoisson = st.HomPattern12 = true;
    // An intensity of 1 accepts whatever r is: the third draw is made but never leads to a second
    // try.
    for (int l = 0; l < 2; ++l)
        for (int x = 1; x <= 7; ++x)
            for (int y = 1; y <= 5; ++y) st.Intensity[l][x][y] = 1.0;
    st.PatternGrid[0][2][2] = 9;  // cleared first
    SimulateNullModel(form, 1, 1, "12random");

    Lcg g;
    // Draw(n) gives 0 to n - 1, hence the + 1. The declarators are evaluated from left to right,
    // so x is drawn before y.
    const int x1 = g.Draw(7) + 1, y1 = g.Draw(5) + 1;
    g.Draw(1000);
    const int x2 = g.Draw(7) + 1, y2 = g.Draw(5) + 1;
    g.Draw(1000);
    EXPECT_EQ(st.PatternGrid[0][x1][y1], 1);
    EXPECT_EQ(st.PatternGrid[1][x2][y2], 1);
    EXPECT_EQ(Total(0), 1);
    EXPECT_EQ(Total(1), 1);
    // Equal seeds show that exactly six draws were made.
    EXPECT_EQ(st.Rand.seed, g.seed);
    EXPECT_DOUBLE_EQ(st.NullModelShare[0], 1.0);
    EXPECT_DOUBLE_EQ(st.NullModelShare[1], 1.0);
}

TEST_F(NullModelGeneratorTest, RandomPlacementHonoursAreaAndOccupancy) {
    Grid(5, 4);
    // Leaves 20 - 3 = 17 cells. The 9 + 8 points requested below fill them exactly, so even the
    // last free cell must be found each time.
    st.StudyMask[1][1] = st.StudyMask[5][4] = st.StudyMask[3][2] = 0;
    st.OnePointPerCell = true;
    for (int sim = 0; sim < 20; ++sim) {
        SimulateNullModel(form, 9, 8, "12random");
        EXPECT_EQ(Total(0), 9);
        EXPECT_EQ(Total(1), 8);
        for (int x = 1; x <= 5; ++x)
            for (int y = 1; y <= 4; ++y) {
                const int c = st.PatternGrid[0][x][y] + st.PatternGrid[1][x][y];
                EXPECT_LE(c, 1);
                if (st.StudyMask[x][y] == 0) EXPECT_EQ(c, 0);
            }
    }
    // Every complete realisation adds 1 to each share.
    EXPECT_DOUBLE_EQ(st.NullModelShare[0], 20.0);
    EXPECT_DOUBLE_EQ(st.NullModelShare[1], 20.0);

    // One point per pattern: the patterns may share cells, never a cell of their own.
    st.OnePointPerPattern = true;
    // 17 points per pattern fill every free cell once for each pattern, which only works if the
    // two patterns may share cells.
    SimulateNullModel(form, 17, 17, "12random");
    for (int x = 1; x <= 5; ++x)
        for (int y = 1; y <= 4; ++y) {
            EXPECT_LE(st.PatternGrid[0][x][y], 1);
            EXPECT_LE(st.PatternGrid[1][x][y], 1);
        }
    EXPECT_EQ(Total(0), 17);
    EXPECT_EQ(Total(1), 17);
}

TEST_F(NullModelGeneratorTest, PointsThatFindNoCellAreDroppedAndLowerTheShare) {
    Grid(4, 4);
    // Only (1,1), (1,2) and (1,3) are in the area. With one point per cell 3 of 5 points fit, a
    // share of 0.6.
    for (int x = 1; x <= 4; ++x)
        for (int y = 1; y <= 4; ++y) st.StudyMask[x][y] = (x == 1 && y <= 3) ? 1 : 0;
    st.OnePointPerCell = true;
    SimulateNullModel(form, 5, 0, "12random");
    EXPECT_EQ(Total(0), 3);
    EXPECT_DOUBLE_EQ(st.NullModelShare[0], 0.6);
    EXPECT_DOUBLE_EQ(st.NullModelShare[1], 1.0);  // nothing requested

    // No study area at all, and a grid without cells.
    for (auto& col : st.StudyMask) std::fill(col.begin(), col.end(), 0);
    SimulateNullModel(form, 4, 2, "12random");
    EXPECT_EQ(Total(0) + Total(1), 0);
    // Placing 0 of the 4 requested points adds 0, so the share keeps its value from the first run.
    EXPECT_DOUBLE_EQ(st.NullModelShare[0], 0.6);
    EXPECT_DOUBLE_EQ(st.NullModelShare[1], 1.0);
    // A width of 0 together with an empty array: the model must return without touching a cell.
    st.GridNX = 0;
    st.PatternGrid.clear();
    SimulateNullModel(form, 4, 0, "12random");
    EXPECT_DOUBLE_EQ(st.NullModelShare[0], 0.6);
}

TEST_F(NullModelGeneratorTest, TwoRandomKeepsPatternOneAndCountsItsShareAsOne) {
    Grid(6, 6);
    st.PatternGrid[0][2][3] = 4;
    st.PatternGrid[0][5][1] = 1;
    st.PatternGrid[1][4][4] = 7;
    const auto before = st.PatternGrid[0];
    SimulateNullModel(form, 5, 3, "2random");
    EXPECT_EQ(st.PatternGrid[0], before);
    EXPECT_EQ(Total(1), 3);
    EXPECT_DOUBLE_EQ(st.NullModelShare[0], 1.0);
    EXPECT_DOUBLE_EQ(st.NullModelShare[1], 1.0);

    // "2shape": pattern 2 is the objects' and is left alone, its share too.
    st.ShapeMode = "2shape";
    const auto objects = st.PatternGrid[1];
    // The mode lets the objects own pattern 2, so even a requested count of 0 does not clear it.
    SimulateNullModel(form, 0, 0, "2random");
    EXPECT_EQ(st.PatternGrid[1], objects);
    EXPECT_DOUBLE_EQ(st.NullModelShare[1], 1.0);

    // Count1 = 0 with "12random": pattern 1 ends empty, its share grows by 1.
    st.ShapeMode.clear();
    SimulateNullModel(form, 0, 2, "12random");
    EXPECT_EQ(Total(0), 0);
    // One for each of the three runs above; the "2shape" run counted pattern 1 as complete too.
    EXPECT_DOUBLE_EQ(st.NullModelShare[0], 3.0);
}

TEST_F(NullModelGeneratorTest, IntensityZeroCellsNeverReceivePoints) {
    Grid(3, 3);
    st.HeteroPoisson = st.HomPattern1 = true;
    st.Intensity[0][2][2] = 1.0;
    // A negative intensity must be treated like 0 and not as a large weight.
    st.Intensity[0][3][1] = -0.5;
    SimulateNullModel(form, 6, 4, "12random");
    // No occupancy rule is active, so all six points may pile up in the one cell that accepts
    // them.
    EXPECT_EQ(st.PatternGrid[0][2][2], 6);
    EXPECT_EQ(Total(0), 6);
    EXPECT_EQ(st.PatternGrid[1][2][2], 4);  // pattern 2 also tests layer 0 under HomPattern1

    // Zero intensity everywhere: every point drops after its tries.
    st.Intensity[0][2][2] = 0;
    SimulateNullModel(form, 3, 0, "12random");
    EXPECT_EQ(Total(0), 0);
    // Still the 1.0 of the first run, since the second placed none of its 3 points.
    EXPECT_DOUBLE_EQ(st.NullModelShare[0], 1.0);
}

TEST_F(NullModelGeneratorTest, HardCoreRuleCases) {
    Grid(9, 9);
    st.HardCoreRadius1 = 1.0;  // core 2 between pattern-1 points
    st.HardCoreRadius2 = 0.5;
    st.HardCoreExponent1 = 0;  // strict
    st.HardCoreExponent12 = 0;
    st.HardCoreExponent2 = 0;
    EXPECT_TRUE(HardCoreAccept(st, 5, 5, 1));  // nothing near
    // A pattern-2 point tested against pattern-1 candidates. The core is 2 R1 = 2 here: with R1 +
    // R2 = 1.5 the candidate at distance 2 would be accepted.
    st.PatternGrid[1][5][5] = 1;
    EXPECT_FALSE(HardCoreAccept(st, 5, 5, 1));  // own cell occupied, d = 0
    EXPECT_FALSE(HardCoreAccept(st, 6, 6, 1));  // d = 1.41 <= 2
    EXPECT_FALSE(HardCoreAccept(st, 7, 5, 1));  // d = 2, strict
    EXPECT_TRUE(HardCoreAccept(st, 8, 5, 1));   // d = 3
    EXPECT_TRUE(HardCoreAccept(st, 5, 7, 2));   // 2 R2 = 1 < 2

    // A pattern-2 candidate between a pattern-1 cell and a pattern-2 cell at
    // the same distance: the later cell of the scan decides.
    st.PatternGrid[1][5][5] = 0;
    // Both neighbours lie at distance 1. The first would refuse at any R2 used here, so the answer
    // shows which neighbour counts: 1 <= 1 refuses, 1 > 0.8 accepts.
    st.PatternGrid[0][4][5] = 1;  // dx = -1: core R1 + R2 = 1.5
    st.PatternGrid[1][6][5] = 1;  // dx = +1: core 2 R2 = 1, d = 1 -> strict refusal
    EXPECT_FALSE(HardCoreAccept(st, 5, 5, 2));
    st.HardCoreRadius2 = 0.4;  // 2 R2 = 0.8 < 1 accepts, though R1 + R2 = 1.4 would refuse
    EXPECT_TRUE(HardCoreAccept(st, 5, 5, 2));

    // Soft core: d = 1, c = 2, E = 1 gives p = 0.5; one draw in 1..1000.
    Grid(9, 9);
    st.HardCoreRadius1 = 1.0;
    st.HardCoreRadius2 = 0;
    st.HardCoreExponent1 = 1.0;
    st.PatternGrid[0][5][5] = 1;
    Lcg g;
    // HardCoreAccept leaves the grid alone, so all 20 calls see the same distance and differ only
    // in the draw.
    for (int k = 0; k < 20; ++k) {
        const bool expected = g.Draw(1000) + 1 <= 500;
        EXPECT_EQ(HardCoreAccept(st, 5, 6, 1), expected);
    }
    EXPECT_EQ(st.Rand.seed, g.seed);

    // Radii of zero: only the candidate's own cell refuses; huge radii are safe.
    st.HardCoreRadius1 = 0;
    // The core distance is 0 now, and the neighbour at distance 1 lies beyond it.
    EXPECT_TRUE(HardCoreAccept(st, 5, 6, 1));
    EXPECT_FALSE(HardCoreAccept(st, 5, 5, 1));
    // Far too large for an int, so the range of cells to scan has to be limited by the grid. The
    // point at (5,5) then refuses even the corner.
    st.HardCoreRadius1 = 1e300;
    st.HardCoreExponent1 = 0;
    EXPECT_FALSE(HardCoreAccept(st, 1, 1, 1));
}

TEST_F(NullModelGeneratorTest, HardCorePlacementKeepsDistances) {
    Grid(12, 12);
    st.HardCoreMode = 12;
    st.HardCoreRadius1 = 1.0;
    st.HardCoreRadius2 = 1.0;
    SimulateNullModel(form, 6, 6, "12random");
    std::vector<std::pair<int, int>> cells;
    for (int x = 1; x <= 12; ++x)
        for (int y = 1; y <= 12; ++y) {
            const int c = st.PatternGrid[0][x][y] + st.PatternGrid[1][x][y];
            EXPECT_LE(c, 1);
            if (c) cells.push_back({x, y});
        }
    // Only a lower bound, as some of the 12 points may find no allowed cell and be dropped.
    EXPECT_GE(cells.size(), 6u);
    for (std::size_t i = 0; i < cells.size(); ++i)
        for (std::size_t j = i + 1; j < cells.size(); ++j) {
            const int dx = cells[i].first - cells[j].first, dy = cells[i].second - cells[j].second;
            // Compares squares to stay with integers. A distance of exactly 2 is refused as well,
            // hence greater than 4.
            EXPECT_GT(dx * dx + dy * dy, 4);  // every core distance here is 2
        }
}

// The exchanges worked out in blocks give what drawing one after another
// gives: the lists, the seed after them and the draws counted.
TEST(ExchangeRounds, AreTheDrawsOneAfterAnother) {
    const struct {
        int na, nb;
        long long rounds;
    } cases[] = {{0, 4, 10},   {3, 0, 10},   {1, 1, 7},    {3, 5, 2049}, {20000, 10000, 5000}, {7, 9, 1},
                 // Whole blocks of draws side by side and those short of one.
                 {5, 3, 12},   {5, 3, 13},   {5, 3, 23},   {5, 3, 24},   {5, 3, 36},           {65536, 3, 2047}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.na << " + " << c.nb << ", " << c.rounds << " rounds");
        std::vector<std::uint32_t> a(c.na), b(c.nb);
        for (int i = 0; i < c.na; ++i) a[i] = static_cast<std::uint32_t>(i);
        for (int i = 0; i < c.nb; ++i) b[i] = static_cast<std::uint32_t>(c.na + i);
        auto a1 = a, b1 = b;
        Generator one{2718281u, 5}, blocks = one;
        for (long long r = 0; r < c.rounds; ++r) {
            const std::uint32_t i = one.Draw(static_cast<std::uint32_t>(c.na));
            const std::uint32_t j = one.Draw(static_cast<std::uint32_t>(c.nb));
            if (c.na > 0 && c.nb > 0) std::swap(a1[i], b1[j]);
        }
        ExchangeRounds(blocks, c.rounds, a, b);
        EXPECT_EQ(a, a1);
        EXPECT_EQ(b, b1);
        EXPECT_EQ(blocks.seed, one.seed);
        EXPECT_EQ(blocks.drawn, one.drawn);
    }
}

TEST_F(NullModelGeneratorTest, SubsampleExchangesLabelsOfTheObservedPoints) {
    Grid(4, 3);
    st.PatternGrid[0][1][1] = 3;
    st.PatternGrid[0][2][3] = 1;
    st.PatternGrid[1][4][2] = 2;
    st.PatternGrid[1][1][1] = 1;
    st.StudyMask[3][3] = 0;
    SaveObserved();
    const auto observed = st.PatternGrid;
    // Must not show up in the result: each realisation starts from the saved data and not from the
    // grid left by the one before.
    st.PatternGrid[0][3][1] = 5;  // a previous realisation
    // Gathered over all runs, because a single relabelling can happen to reproduce the observed
    // labels.
    bool changed = false;
    for (int sim = 0; sim < 5; ++sim) {
        SimulateNullModel(form, 0, 0, "subsample");
        EXPECT_EQ(Total(0), 4);
        EXPECT_EQ(Total(1), 3);
        // Labels are exchanged but points do not move, so the sum of both patterns in every cell
        // has to stay the same.
        for (int x = 1; x <= 4; ++x)
            for (int y = 1; y <= 3; ++y)
                EXPECT_EQ(st.PatternGrid[0][x][y] + st.PatternGrid[1][x][y],
                          observed[0][x][y] + observed[1][x][y]);
        changed |= st.PatternGrid != observed;
    }
    EXPECT_TRUE(changed);
    EXPECT_DOUBLE_EQ(st.NullModelShare[0], 5.0);
    EXPECT_DOUBLE_EQ(st.NullModelShare[1], 5.0);
}

TEST_F(NullModelGeneratorTest, MoveShiftsPatternTwoOnTheTorus) {
    Grid(5, 4);
    st.PatternGrid[0][2][2] = 1;
    st.PatternGrid[1][1][1] = 2;
    st.PatternGrid[1][5][3] = 1;
    st.PatternGrid[1][3][4] = 4;
    SaveObserved();
    const auto observed = st.PatternGrid;
    Lcg g;
    for (int sim = 0; sim < 6; ++sim) {
        SimulateNullModel(form, 0, 0, "move");
        // The shifts range over 0 to 5 and 0 to 4, one value more than the grid has steps. A shift
        // of 0 and one of the full width both leave the pattern in place.
        const int dx = g.Draw(6), dy = g.Draw(5);
        EXPECT_EQ(st.PatternGrid[0], observed[0]);
        for (int x = 1; x <= 5; ++x)
            for (int y = 1; y <= 4; ++y) {
                // With dx = 3, cell x = 4 takes its content from (4 + 3 - 1) % 5 + 1 = 2. The
                // source is always the observed grid, so shifts do not add up.
                const int sx = (x + dx - 1) % 5 + 1, sy = (y + dy - 1) % 4 + 1;
                EXPECT_EQ(st.PatternGrid[1][x][y], observed[1][sx][sy]);
            }
    }
    EXPECT_EQ(st.Rand.seed, g.seed);
}

TEST_F(NullModelGeneratorTest, PermutationMovesValuePairsBetweenCellsWithData) {
    Grid(4, 4);
    for (int x = 1; x <= 4; ++x)
        for (int y = 1; y <= 4; ++y) {
            // Column 2 has no data, which leaves 12 of 16 cells to take part in the exchange.
            st.CellData[0][x][y] = x == 2 ? -9999 : 1.0 + x;
            // Different in every cell, so a pair that is torn apart shows up in the comparison.
            st.CellData[1][x][y] = 10 * x + y;
        }
    WriteCellDataTempFiles(st);
    // Counts each pair of values regardless of its cell: moving whole pairs leaves the map equal,
    // while exchanging the two layers separately would change it.
    auto pairs = [&] {
        std::map<std::pair<double, double>, int> m;
        for (int x = 1; x <= 4; ++x)
            for (int y = 1; y <= 4; ++y) ++m[{st.CellData[0][x][y], st.CellData[1][x][y]}];
        return m;
    };
    const auto before = pairs();
    SimulateNullModel(form, 0, 0, "permutation");
    EXPECT_EQ(pairs(), before);
    EXPECT_EQ(st.NumPoints1, 12);
    for (int y = 1; y <= 4; ++y) {
        EXPECT_EQ(st.CellData[0][2][y], -9999);
        // Cells without data keep their second value as well.
        EXPECT_EQ(st.CellData[1][2][y], 20 + y);
    }

    // No cell with data: no try at all.
    for (int x = 1; x <= 4; ++x)
        for (int y = 1; y <= 4; ++y) st.CellData[0][x][y] = -9999;
    // Written again so that the temporary files agree with the changed cells.
    WriteCellDataTempFiles(st);
    const auto seed = st.Rand.seed;
    SimulateNullModel(form, 0, 0, "permutation");
    EXPECT_EQ(st.Rand.seed, seed);
}

TEST_F(NullModelGeneratorTest, QuorbelShufflesCellContents) {
    Grid(4, 4);
    st.StudyMask[4][4] = 0;
    // Switched on so that the test can see the model switch both off.
    st.OnePointPerCell = st.OnePointPerPattern = true;
    const auto seed0 = st.Rand.seed;
    st.PatternGrid[0][1][2] = 3;
    // A count that the aborted run must reset to 0.
    st.SimulationCount = 99;
    // No pattern 2: the message, and the run ends.
    EXPECT_THROW(SimulateNullModel(form, 0, 0, "quorbel"), ActionStopped);
    ASSERT_EQ(script.log.size(), 1u);
    EXPECT_EQ(script.log[0].text, "No second pattern, null model does not apply!");
    EXPECT_EQ(script.log[0].caption, "   Error!!   ");
    EXPECT_EQ(st.MessageResult, 1);
    EXPECT_EQ(st.SimulationCount, 0);
    // The missing pattern is noticed before anything is moved or drawn: grid and seed are
    // unchanged.
    EXPECT_EQ(st.PatternGrid[0][1][2], 3);
    EXPECT_EQ(st.Rand.seed, seed0);
    EXPECT_FALSE(st.OnePointPerCell);
    EXPECT_FALSE(st.OnePointPerPattern);

    st.PatternGrid[1][2][2] = 2;
    st.PatternGrid[1][3][1] = 1;
    st.PatternGrid[1][4][4] = 5;  // outside the area: stays
    SimulateNullModel(form, 0, 0, "quorbel");
    EXPECT_EQ(st.PatternGrid[0][1][2], 3);
    EXPECT_EQ(st.PatternGrid[1][4][4], 5);
    // 2 + 1 inside the area and the 5 outside it.
    EXPECT_EQ(Total(1), 8);
    // Still the one message from the refused run above.
    EXPECT_EQ(script.log.size(), 1u);

    // Together, without pattern 2: no message, the pairs move together.
    Grid(4, 4);
    // Now cells of both patterns are exchanged as pairs, so an empty pattern 2 is no obstacle and
    // stays empty.
    st.QuorbelTogether = true;
    st.PatternGrid[0][1][2] = 3;
    st.PatternGrid[0][2][4] = 1;
    SimulateNullModel(form, 0, 0, "quorbel");
    EXPECT_TRUE(script.log.empty());
    EXPECT_EQ(Total(0), 4);
    EXPECT_EQ(Total(1), 0);
}

TEST_F(NullModelGeneratorTest, FeroltPlacesPatternTwoInPatternOneCells) {
    Grid(4, 4);
    st.PatternGrid[0][1][1] = 1;
    st.PatternGrid[0][3][2] = 4;
    // An old pattern-2 point outside the cells of pattern 1; it has to vanish, as the sums below
    // show.
    st.PatternGrid[1][2][2] = 6;
    st.FeroltExponent = 1.0;
    SimulateNullModel(form, 0, 20, "ferolt");
    EXPECT_EQ(Total(1), 20);
    EXPECT_EQ(st.PatternGrid[1][1][1] + st.PatternGrid[1][3][2], 20);
    // With an exponent of 1 the cell with 4 points attracts more than the cell with 1.
    EXPECT_GT(st.PatternGrid[1][3][2], st.PatternGrid[1][1][1]);
    // The model rewrites the study area to the cells of pattern 1, which matters to whatever uses
    // the mask afterwards.
    for (int x = 1; x <= 4; ++x)
        for (int y = 1; y <= 4; ++y) EXPECT_EQ(st.StudyMask[x][y], st.PatternGrid[0][x][y] > 0 ? 1 : 0);
    EXPECT_DOUBLE_EQ(st.NullModelShare[1], 0.0);  // shares untouched

    // A negative exponent and an empty pattern 1 are handled.
    st.FeroltExponent = -2.0;
    SimulateNullModel(form, 0, 5, "ferolt");
    // 5 and not 25: each realisation replaces pattern 2.
    EXPECT_EQ(st.PatternGrid[1][1][1] + st.PatternGrid[1][3][2], 5);
    st.PatternGrid[0][1][1] = st.PatternGrid[0][3][2] = 0;
    SimulateNullModel(form, 0, 3, "ferolt");
    // Without pattern-1 cells there is nowhere to place a point; the run ends normally with none
    // placed.
    EXPECT_EQ(Total(1), 0);
}

TEST_F(NullModelGeneratorTest, RandomLabelingReplacesPatternTwoOverFreeCells) {
    Grid(4, 3);
    st.CellSize = 1.0;
    // Cells: (1,1) c1, (2,1) c2 = 2, (3,1) both, (1,2) (2,2) (3,3) empty; a row outside.
    WriteFile("data.txt",
              "0 4 0 3 7\n"
              "0 0 1 0\n1 0 0 2\n2 0 1 1\n0 1 0 0\n1 1 0 0\n2 2 0 0\n9 9 0 0\n");
    // File coordinates start at 0 and cells at 1: with a cell size of 1 the row "1 0 0 2" is cell
    // (2,1) with two pattern-2 points. The model reads this file in each realisation.
    st.DataFileName = "data.txt";
    st.PatternGrid[0][1][1] = 1;
    st.PatternGrid[0][3][1] = 1;
    const auto pattern1 = st.PatternGrid[0];
    for (int sim = 0; sim < 5; ++sim) {
        SimulateNullModel(form, 0, 0, "2randomlabeling");
        EXPECT_EQ(st.PatternGrid[0], pattern1);
        EXPECT_EQ(st.NumPoints1, 2);
        // 2 from cell (2,1) and 1 from cell (3,1); the row at (9,9) lies outside the grid and adds
        // nothing.
        EXPECT_EQ(st.NumPoints2, 3);
        // The cells without pattern 1 are (2,1), (1,2), (2,2) and (3,3).
        EXPECT_EQ(st.NumHabitatCells, 4);
        EXPECT_EQ(Total(1), 3);
        EXPECT_EQ(st.PatternGrid[1][1][1], 0);  // a pattern-1 cell never gains pattern 2
        // All six cells listed in the file belong to the study area, while (4,3) is not listed and
        // stays out of it.
        EXPECT_EQ(st.StudyMask[1][1] + st.StudyMask[2][1] + st.StudyMask[3][1] + st.StudyMask[1][2] +
                      st.StudyMask[2][2] + st.StudyMask[3][3],
                  6);
        EXPECT_EQ(st.StudyMask[4][3], 0);
    }
    // Cell numbers cannot be worked out with a size of 0, so the model reports a file error.
    st.CellSize = 0;
    EXPECT_THROW(SimulateNullModel(form, 0, 0, "2randomlabeling"), FileError);
    st.CellSize = 1.0;
    st.DataFileName = "missing.txt";
    EXPECT_THROW(SimulateNullModel(form, 0, 0, "2randomlabeling"), FileError);
}

TEST_F(NullModelGeneratorTest, ClusterP12IsNotAvailableAndOtherKeywordsChangeNothing) {
    Grid(3, 3);
    st.PatternGrid[0][1][1] = 2;
    const auto before = st.PatternGrid;
    EXPECT_THROW(SimulateNullModel(form, 1, 1, "clusterP12"), ActionStopped);
    EXPECT_EQ(script.log.back().text, "This analysis is not available yet.");
    SimulateNullModel(form, 1, 1, "1random");
    EXPECT_EQ(st.PatternGrid, before);
    // An unknown keyword makes no draw, and neither did the refused one before it.
    EXPECT_EQ(st.Rand.seed, 0u);
}

// Adds settings for the cluster models to the generator fixture. Cluster must be called before the
// points and any special sigma are set, because it rebuilds the grid and overwrites all sigmas.
struct ThomasTest : NullModelGeneratorTest {
    // A Thomas process whose offspring stay in their parent's cell: a tiny
    // sigma puts all weight on distance index 1 (0.333 cells).
    void Cluster(const char* keyword, int nx, int ny, double expectedParents) {
        Grid(nx, ny);
        st.NullModel = keyword;
        // The first simulation is the one whose parents are kept in ParentsCopy.
        st.SimulationIndex = 1;
        st.DoubleClusterStage = 0;
        st.ClusterSigma = st.ClusterSigma1 = st.ClusterSigma2 = 0.01;
        // Intensity times number of cells gives the expected number of parents: 7.3 on a 10 x 10
        // grid is 0.073 per cell.
        st.ClusterRoh = st.ClusterRoh1 = st.ClusterRoh2 = expectedParents / (nx * ny);
    }
};

TEST_F(ThomasTest, TablesAndParentCounts) {
    Cluster("cluster1", 10, 10, 7.3);
    st.ClusterSigma = 2.0;
    PrepareThomasProcess(st);
    EXPECT_EQ(st.MaxDistIndex, 20);
    // This is the last parent index: 7 stands for the parents 0 to 7, hence the 8 entries below.
    // The remaining 0.3 is kept as the chance of an extra parent.
    EXPECT_EQ(st.NumParents1, 7);
    EXPECT_NEAR(st.ExtraParentProb1, 0.3, 1e-9);
    EXPECT_EQ(st.NumParents, 7);
    EXPECT_EQ(st.Parents[0].size(), 8u);
    double sum = 0;
    int slots = 0, last = 0;
    for (int d = 0; d <= 20; ++d) {
        sum += st.DistDensity1[d];
        const double w = 10000 * st.DistDensity1[d];
        // A distance index gets as many slots as the whole part of its weight plus one: a weight
        // of 3.7 fills four. Indices with a weight up to 1 still take a slot but are not checked,
        // and they do not move the end of the table.
        for (int k = 0; k <= static_cast<int>(w); ++k, ++slots) {
            if (w > 1) {
                EXPECT_EQ(st.DistLookup1[slots], d);
                last = slots;
            }
        }
    }
    // The densities are scaled to a sum of 0.8, so about 8000 slots carry weight.
    EXPECT_NEAR(sum, 0.8, 1e-12);
    EXPECT_EQ(st.DistLookup1[0], 0);
    EXPECT_EQ(st.DistTableLast, last);
    EXPECT_EQ(st.DistLookup1.size(), 11006u);

    Cluster("cluster1", 10, 10, 6.995);
    PrepareThomasProcess(st);
    // The count is rounded, not cut off: 6.995 becomes 7 and leaves -0.005, which can never call
    // for an extra parent.
    EXPECT_EQ(st.NumParents1, 7);
    EXPECT_LT(st.ExtraParentProb1, 0);

    // Shared parents of "cluster12" with one intensity for all: all shared.
    Cluster("cluster12", 10, 10, 5.0);
    PrepareThomasProcess(st);
    // 5 parents on 100 cells.
    EXPECT_DOUBLE_EQ(st.SharedParentRoh, 0.05);
    EXPECT_EQ(st.NumParents1, 5);
    EXPECT_EQ(st.NumParents2, 5);
    EXPECT_EQ(st.NumParents3, 5);
    EXPECT_NEAR(st.DistTableLast2, 8000, 1);  // distance index 1 holds the weight 8000
    EXPECT_NEAR(st.DistTableLast3, 8000, 1);

    // A sigma of 0 has no density: every offspring stays at its parent.
    Cluster("cluster2", 10, 10, 2.0);
    st.ClusterSigma = 0;
    PrepareThomasProcess(st);
    EXPECT_EQ(st.DistTableLast, 0);
}

TEST_F(ThomasTest, FirstClusterRealisationDrawsParentsThenOffspring) {
    Cluster("cluster1", 6, 6, 1.0);
    SimulateNullModel(form, 5, 3, "cluster1");
    Lcg g;
    const int px = g.Draw(6) + 1, py = g.Draw(6) + 1;  // parent 0
    // Parent 1 is drawn although the points below all belong to parent 0, so leaving it out would
    // shift every later draw.
    g.Draw(6), g.Draw(6);                               // parent 1 (index NumParents1)
    // 5 * 6 + 3 * 2 = 36 draws. Only the seed is compared, so the range passed to Draw does not
    // matter.
    for (int k = 0; k < 5 * 6 + 3 * 2; ++k) g.Draw(2);  // x, y, r, parent, slot, angle; then x, y
    // The displacement of 0.333 cells is cut to 0, so the points sit exactly on their parent.
    EXPECT_EQ(st.PatternGrid[0][px][py], 5);
    EXPECT_EQ(Total(0), 5);
    EXPECT_EQ(Total(1), 3);
    EXPECT_EQ(st.Rand.seed, g.seed);
    EXPECT_EQ(st.ParentsCopy[0][0], px);
    EXPECT_DOUBLE_EQ(st.NullModelShare[0], 1.0);
    EXPECT_DOUBLE_EQ(st.NullModelShare[1], 1.0);

    // Later simulations draw new parents and keep the copy.
    const auto copy = st.ParentsCopy;
    // Any index after 1 must leave the copy from the first simulation alone.
    st.SimulationIndex = 2;
    SimulateNullModel(form, 5, 0, "cluster1");
    EXPECT_EQ(st.ParentsCopy, copy);
    EXPECT_EQ(st.PatternGrid[0][st.Parents[0][0]][st.Parents[1][0]], 5);
}

TEST_F(ThomasTest, OffspringOfPatternOnePoints) {
    Cluster("cluster21", 8, 8, 0);
    // The points of pattern 1 act as parents in this model, so the expected number of parents
    // passed above is 0.
    st.PatternGrid[0][2][3] = 1;
    st.PatternGrid[0][7][6] = 1;
    const auto pattern1 = st.PatternGrid[0];
    SimulateNullModel(form, 2, 40, "cluster21");
    EXPECT_EQ(st.PatternGrid[0], pattern1);
    EXPECT_EQ(st.NumParents1, 1);
    // Both points of pattern 1 are parents, the last listed one too.
    EXPECT_GT(st.PatternGrid[1][2][3], 0);
    EXPECT_GT(st.PatternGrid[1][7][6], 0);
    EXPECT_EQ(st.PatternGrid[1][2][3] + st.PatternGrid[1][7][6], 40);

    // Shared parents of "cluster12": both patterns sit on the parents.
    Cluster("cluster12", 8, 8, 3.0);
    SimulateNullModel(form, 6, 6, "cluster12");
    EXPECT_EQ(Total(0), 6);
    EXPECT_EQ(Total(1), 6);
    for (int x = 1; x <= 8; ++x)
        for (int y = 1; y <= 8; ++y)
            if (st.PatternGrid[0][x][y] + st.PatternGrid[1][x][y] > 0) {
                bool parent = false;
                // Parents[0] holds the x and Parents[1] the y of each parent; a point may sit on
                // any of them.
                for (std::size_t i = 0; i < st.Parents[0].size(); ++i)
                    parent |= st.Parents[0][i] == x && st.Parents[1][i] == y;
                EXPECT_TRUE(parent) << x << "," << y;
            }

    // No pattern-1 points: no parent to draw, every point is dropped.
    Cluster("cluster21", 4, 4, 0);
    SimulateNullModel(form, 0, 3, "cluster21");
    EXPECT_EQ(Total(1), 0);
    EXPECT_DOUBLE_EQ(st.NullModelShare[1], 0.0);
}

// Offspring displaced by a sigma of a few cells: the offsets from the parent
// follow the distance table of the density and the uniform direction, worked
// out here from the formulas (slot and angle drawn uniformly, each
// coordinate truncated toward zero).
TEST_F(ThomasTest, OffspringDisplacementsFollowTheDistanceDensity) {
    // The parent sits in the middle of a large grid, so that displacements do not reach the edge
    // and none has to be wrapped or dropped.
    constexpr int kN = 60, kParent = 30, kOffspring = 4000;
    for (const double sigma : {2.0, 4.0}) {
        SCOPED_TRACE(sigma);
        Cluster("cluster21", kN, kN, 0);
        st.ClusterSigma = sigma;
        st.PatternGrid[0][kParent][kParent] = 1;  // the one parent
        SimulateNullModel(form, 1, kOffspring, "cluster21");

        // The lookup table: slot values 0..last, each drawn alike.
        const int maxIndex = 2 * kN;
        std::vector<double> p(maxIndex + 1);
        double sum = 0;
        // The weight is distance times the Gaussian factor, as the ring of cells at a distance
        // grows with it. The assignment inside the sum stores p[d] and adds it in one step.
        for (int d = 0; d <= maxIndex; ++d) sum += p[d] = 0.333 * d * std::exp(-0.5 * std::pow(0.333 * d / sigma, 2));
        std::vector<int> slots;
        int last = 0;
        for (int d = 0; d <= maxIndex; ++d) {
            const double w = 10000 * 0.8 * p[d] / sum;
            for (int k = 0; k <= static_cast<int>(w); ++k) {
                // An index with a weight up to 1 still takes its slot but stands for distance 0.
                slots.push_back(w > 1 ? d : 0);
                if (w > 1) last = static_cast<int>(slots.size()) - 1;
            }
        }
        // Draws stop at the last slot that carries weight, so the light slots behind it must not
        // enter the expected values.
        slots.resize(last + 1);
        // Expected share of offspring in the parent's cell and mean squared offset.
        double home = 0, r2 = 0, r4 = 0, cases = 0;
        int reach = 0;
        // Goes through every combination of slot and angle once, which gives exact expected values
        // and not another random sample. The angles run from 0 to 360 inclusive, 361 cases.
        for (const int d : slots)
            for (int a = 0; a <= 360; ++a) {
                const double angle = 2.0 * a * 3.1415 / 360, dist = d * 0.333;
                // Cutting toward zero shortens displacements: index 5 is 1.665 cells, which
                // becomes 1 cell straight along an axis.
                const long long dx = static_cast<long long>(std::trunc(std::sin(angle) * dist));
                const long long dy = static_cast<long long>(std::trunc(std::cos(angle) * dist));
                const double q = static_cast<double>(dx * dx + dy * dy);
                home += q == 0;
                r2 += q;
                r4 += q * q;
                cases += 1;
                reach = std::max<int>(reach, static_cast<int>(std::max(std::llabs(dx), std::llabs(dy))));
            }
        home /= cases;
        r2 /= cases;
        // The standard deviation of the squared offset, from the mean of its squares minus the
        // square of its mean. It sets the tolerance for the observed mean below.
        const double sd2 = std::sqrt(r4 / cases - r2 * r2);

        int seenHome = 0, total = 0;
        double seenR2 = 0;
        for (int x = 1; x <= kN; ++x)
            for (int y = 1; y <= kN; ++y) {
                const int c = st.PatternGrid[1][x][y];
                if (c == 0) continue;
                const int dx = x - kParent, dy = y - kParent;
                ASSERT_LE(std::max(std::abs(dx), std::abs(dy)), reach) << "beyond the table's farthest distance";
                total += c;
                // A cell may hold many offspring, so each cell is weighted with its count.
                seenHome += (dx == 0 && dy == 0) ? c : 0;
                seenR2 += c * static_cast<double>(dx * dx + dy * dy);
            }
        // All offspring must have been placed; lost ones would distort the shares and means that
        // follow.
        ASSERT_EQ(total, kOffspring);
        seenR2 /= total;
        EXPECT_LT(home, 0.5) << "most offspring leave the parent's cell";
        // Four standard errors of a share: with home = 0.1 and 4000 points that is 4 * 0.0047 =
        // 0.019. The seed is fixed by Grid, so the outcome does not vary between runs.
        EXPECT_NEAR(static_cast<double>(seenHome) / total, home, 4 * std::sqrt(home * (1 - home) / total));
        EXPECT_NEAR(seenR2, r2, 4 * sd2 / std::sqrt(static_cast<double>(total)));
        // Without truncation the mean would be about 2 sigma squared, 8 for sigma = 2. Cutting
        // toward zero lowers it, so the bound is set at half of that.
        EXPECT_GT(r2, sigma * sigma) << "a mean squared offset of the order of 2 sigma squared";
    }
}

}  // namespace
