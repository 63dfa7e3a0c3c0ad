// The cells a realisation sets, kept during a run: the next realisation
// clears only those, and the evaluation and the map read only those. The
// grids after every realisation must be those of a full clear, the
// evaluation that of the pass over every cell, and the kept cells must stop
// holding when a handler has run or the run has ended.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "data/temp_files.h"
#include "engine/exchange_patterns.h"
#include "engine/null_models.h"
#include "engine/occupied_cells.h"
#include "engine/ring_statistics.h"
#include "model/app.h"
#include "support/temp_dir.h"

namespace {

// The cells other than 0 in either layer, as OccupiedCellsNow gives them.
std::vector<OccupiedCell> ScanCells(const State& st) {
    std::vector<OccupiedCell> cells;
    for (int x = 1; x <= st.GridNX; ++x)
        for (int y = 1; y <= st.GridNY; ++y) {
            const int a = st.PatternGrid[0][x][y], b = st.PatternGrid[1][x][y];
            if (a != 0 || b != 0) cells.push_back(OccupiedCell{x, y, {a, b}});
        }
    return cells;
}

bool SameCells(const Grid3<int>& a, const Grid3<int>& b, int nx, int ny) {
    for (int l = 0; l < 2; ++l)
        for (int x = 0; x <= nx + 1; ++x)
            for (int y = 0; y <= ny + 1; ++y)
                if (a[l][x][y] != b[l][x][y]) return false;
    return true;
}

// One window with its grids: the same set-up twice, one that keeps the
// cells of its realisations and one that clears every cell.
struct Side {
    HeadlessScript script;
    std::unique_ptr<App> app = std::make_unique<App>(MakeHeadlessHooks(script));
    State& st = app->st;
    std::optional<OccupiedCellsRun> run;
};

struct PlacementCase {
    const char* name;
    const char* keyword;
    int nx, ny, count1, count2;
    void (*setUp)(State&);
};

void Plain(State&) {}
void Holes(State& st) {
    for (int x = 1; x <= st.GridNX; ++x)
        for (int y = 1; y <= st.GridNY; ++y)
            if ((x * 7 + y * 3) % 5 == 0) st.StudyMask[x][y] = 0;
}
void OnePerCell(State& st) {
    Holes(st);
    st.OnePointPerCell = true;
}
void HardCore(State& st) {
    st.HardCoreMode = 12;
    st.HardCoreRadius1 = st.HardCoreRadius2 = 0.6;
}
void Intensity(State& st) {
    st.HeteroPoisson = st.HomPattern12 = true;
    for (int l = 0; l < 2; ++l)
        for (int x = 1; x <= st.GridNX; ++x)
            for (int y = 1; y <= st.GridNY; ++y) st.Intensity[l][x][y] = ((x + y) % 4) / 3.0;
}
// An observed pattern 1 that "2random" and the cluster models with parents
// from pattern 1 keep: cells with several points and cells of -1.
void Observed1(State& st) {
    for (int x = 1; x <= st.GridNX; ++x)
        for (int y = 1; y <= st.GridNY; ++y) {
            if ((x * 5 + y) % 9 == 0) st.PatternGrid[0][x][y] = 1 + (x + y) % 3;
            if ((x + 2 * y) % 13 == 0) st.PatternGrid[0][x][y] = -1;
        }
}
void Thomas(State& st) {
    st.ClusterSigma = st.ClusterSigma1 = st.ClusterSigma2 = 1.5;
    st.ClusterRoh = st.ClusterRoh1 = st.ClusterRoh2 = 6.0 / (st.GridNX * st.GridNY);
}
void ThomasFromPattern1(State& st) {
    Observed1(st);
    Thomas(st);
}

// Observed points of both patterns in the temporary files that random
// labelling reads for every realisation.
void Labelled(State& st) {
    Holes(st);
    Observed1(st);
    for (int x = 1; x <= st.GridNX; ++x)
        for (int y = 1; y <= st.GridNY; ++y)
            if ((x * 3 + y * 2) % 7 == 0) st.PatternGrid[1][x][y] = 1 + x % 2;
    SetLength(st.PatternGridCopy, 2, st.GridNX + 1, st.GridNY + 1);
    for (int l = 0; l < 2; ++l)
        for (int x = 1; x <= st.GridNX; ++x)
            for (int y = 1; y <= st.GridNY; ++y) st.PatternGridCopy[l][x][y] = st.PatternGrid[l][x][y];
    WriteGridTempFiles(st);
}

// The same with a cell of pattern 2 that is not counted (-2).
void LabelledNegative(State& st) {
    st.PatternGrid[1][2][3] = -2;
    Labelled(st);
}

const PlacementCase kPlacements[] = {
    {"pattern 1 and 2 random", "12random", 20, 15, 60, 40, Plain},
    {"one point per cell, mask holes", "12random", 12, 9, 50, 40, OnePerCell},
    {"pattern 2 random, pattern 1 kept", "2random", 17, 11, 0, 45, Observed1},
    {"hard core", "12random", 15, 15, 30, 30, HardCore},
    {"heterogeneous intensity", "12random", 14, 10, 40, 30, Intensity},
    {"many points in one cell", "12random", 1, 1, 9, 4, Plain},
    {"Thomas process of pattern 1", "cluster1", 16, 16, 50, 20, Thomas},
    {"Thomas process of pattern 2", "cluster2", 16, 12, 20, 50, ThomasFromPattern1},
    {"Thomas processes of both patterns", "cluster12", 18, 14, 40, 40, Thomas},
    {"pattern 2 around the points of pattern 1", "cluster21", 16, 16, 0, 30, ThomasFromPattern1},
    {"random labelling", "subsample", 14, 12, 0, 0, Labelled},
    {"toroidal shift", "move", 13, 17, 0, 0, Labelled},
    {"toroidal shift with a count not counted", "move", 13, 17, 0, 0, LabelledNegative},
};

struct OccupiedCellsTest : TempDirTest {
    std::unique_ptr<Side> keptSide = std::make_unique<Side>(), fullSide = std::make_unique<Side>();
    Side& kept = *keptSide;
    Side& full = *fullSide;

    static void SetUp(Side& s, const PlacementCase& c) {
        State& st = s.st;
        st.GridNX = c.nx;
        st.GridNY = c.ny;
        st.PatternGrid.clear();
        st.StudyMask.clear();
        st.Intensity.clear();
        SetLength(st.PatternGrid, 2, c.nx + 6, c.ny + 6);
        SetLength(st.StudyMask, c.nx + 6, c.ny + 6);
        SetLength(st.Intensity, 2, c.nx + 6, c.ny + 6);
        for (int x = 1; x <= c.nx; ++x)
            for (int y = 1; y <= c.ny; ++y) st.StudyMask[x][y] = 1;
        // Left alone by every clear: the edge cells outside the grid.
        st.PatternGrid[0][0][0] = st.PatternGrid[1][c.nx + 1][c.ny + 1] = 3;
        st.ShapeMode.clear();
        st.OnePointPerCell = st.OnePointPerPattern = false;
        st.HardCoreMode = 0;
        st.HeteroPoisson = st.HomPattern1 = st.HomPattern2 = st.HomPattern12 = false;
        st.DoubleClusterStage = 0;
        st.NullModel = c.keyword;
        st.Rand.seed = 11;
        c.setUp(st);
    }

    // Both sides set up for a case, the kept side in a run.
    void StartRun(const PlacementCase& c) {
        SetUp(kept, c);
        SetUp(full, c);
        kept.run.emplace(kept.st);
    }

    // Realisation k on both sides; the grids must agree, and the kept cells
    // must be the grid's.
    void Realise(const PlacementCase& c, int k, const std::string& what) {
        for (Side* s : {&kept, &full}) {
            s->st.SimulationIndex = k;
            SimulateNullModel(*s->app->Form1, c.count1, c.count2, c.keyword);
        }
        ASSERT_TRUE(SameCells(kept.st.PatternGrid, full.st.PatternGrid, c.nx, c.ny)) << what;
        EXPECT_EQ(kept.st.Rand.seed, full.st.Rand.seed) << what;
        const std::vector<OccupiedCell>* cells = OccupiedCellsNow(kept.st);
        ASSERT_NE(cells, nullptr) << what;
        EXPECT_FALSE(cells->empty()) << what;
        EXPECT_TRUE(*cells == ScanCells(kept.st)) << what;
        EXPECT_EQ(OccupiedCellsNow(full.st), nullptr) << what;
    }
};

TEST_F(OccupiedCellsTest, ClearingTheKeptCellsLeavesTheGridsOfAFullClear) {
    for (const PlacementCase& c : kPlacements) {
        kept.run.reset();
        StartRun(c);
        for (int k = 1; k <= 6; ++k) Realise(c, k, std::string(c.name) + ", realisation " + std::to_string(k));
    }
}

// A handler that rewrites the grids between two realisations, or data read
// again between two runs: the next realisation clears every cell.
TEST_F(OccupiedCellsTest, AHandlerOrTheEndOfTheRunMakesTheNextRealisationClearEveryCell) {
    const PlacementCase& c = kPlacements[0];
    StartRun(c);
    Realise(c, 1, "first");
    ASSERT_TRUE(OccupiedCellsHold(kept.st));

    // A cell no point of the realisation is in, written by a handler.
    int ex = 0, ey = 0;
    for (int x = 1; x <= c.nx && !ex; ++x)
        for (int y = 1; y <= c.ny && !ex; ++y)
            if (kept.st.PatternGrid[0][x][y] == 0 && kept.st.PatternGrid[1][x][y] == 0) ex = x, ey = y;
    ASSERT_NE(ex, 0);
    for (Side* s : {&kept, &full}) {
        State& st = s->st;
        s->app->Form1->ButtonStop.OnClick = [&st, ex, ey] { st.PatternGrid[0][ex][ey] = 7; };
        s->app->Form1->ButtonStop.UserClick();
    }
    EXPECT_FALSE(OccupiedCellsHold(kept.st));
    EXPECT_EQ(OccupiedCellsNow(kept.st), nullptr);
    Realise(c, 2, "after a handler");

    // The run ends; the grid is written without a handler; a new run.
    kept.run.reset();
    EXPECT_FALSE(OccupiedCellsHold(kept.st));
    for (Side* s : {&kept, &full}) s->st.PatternGrid[1][ex][ey] = 5;
    kept.run.emplace(kept.st);
    EXPECT_FALSE(OccupiedCellsHold(kept.st));
    Realise(c, 3, "a new run");
    Realise(c, 4, "the new run goes on");

    // Another null model in the same run keeps nothing.
    for (Side* s : {&kept, &full}) SimulateNullModel(*s->app->Form1, 0, 0, "quorbel");
    EXPECT_EQ(OccupiedCellsNow(kept.st), nullptr);
}

// The patterns exchanged cell by cell (random labelling counts both
// orders): the kept cells follow both layers.
TEST_F(OccupiedCellsTest, ExchangedPatternsKeepTheirCells) {
    const PlacementCase& c = kPlacements[2];  // pattern 1 kept, pattern 2 placed
    StartRun(c);
    Realise(c, 1, "before");
    ASSERT_TRUE(ExchangePatterns(*kept.app->Form1));
    ASSERT_TRUE(ExchangePatterns(*full.app->Form1));
    const std::vector<OccupiedCell>* cells = OccupiedCellsNow(kept.st);
    ASSERT_NE(cells, nullptr);
    EXPECT_TRUE(*cells == ScanCells(kept.st));
    ASSERT_TRUE(ExchangePatterns(*kept.app->Form1));
    ASSERT_TRUE(ExchangePatterns(*full.app->Form1));
    Realise(c, 2, "after two exchanges");
}

// Random labelling exchanges the patterns after each realisation and back:
// from the kept cells (whole layers where the cells outside the grid agree,
// the copy written once per cell) the grids and the copy are those of the
// exchange cell by cell.
TEST_F(OccupiedCellsTest, ExchangesOfRandomLabellingAreThoseCellByCell) {
    const PlacementCase& c = kPlacements[10];
    ASSERT_STREQ(c.keyword, "subsample");
    for (const bool agree : {true, false}) {
        SCOPED_TRACE(agree ? "the cells outside the grid agree" : "they differ");
        kept.run.reset();
        SetUp(kept, c);
        SetUp(full, c);
        if (agree)
            for (Side* s : {&kept, &full}) {
                s->st.PatternGrid[1][0][0] = 3;
                s->st.PatternGrid[0][c.nx + 1][c.ny + 1] = 3;
            }
        kept.run.emplace(kept.st);
        for (int k = 1; k <= 5; ++k) {
            Realise(c, k, "realisation " + std::to_string(k));
            for (int exchange = 1; exchange <= 2; ++exchange) {
                SCOPED_TRACE("realisation " + std::to_string(k) + ", exchange " + std::to_string(exchange));
                ASSERT_TRUE(ExchangePatterns(*kept.app->Form1));
                ASSERT_TRUE(ExchangePatterns(*full.app->Form1));
                EXPECT_EQ(kept.st.PatternGrid, full.st.PatternGrid);
                EXPECT_EQ(kept.st.PatternGridCopy, full.st.PatternGridCopy);
                const std::vector<OccupiedCell>* cells = OccupiedCellsNow(kept.st);
                ASSERT_NE(cells, nullptr);
                EXPECT_TRUE(*cells == ScanCells(kept.st));
            }
        }
    }
}

// Random labelling keeps the observed points of the files for the run; files
// rewritten during the run by no handler of this program (another program
// in the same folder) are read again for the simulations after it.
TEST_F(OccupiedCellsTest, RandomLabellingReadsTheFilesAgainOnceRewritten) {
    const PlacementCase& c = kPlacements[10];
    StartRun(c);
    Realise(c, 1, "first");
    Realise(c, 2, "from the kept points");
    const int pointsBefore = kept.st.NumPoints1 + kept.st.NumPoints2;
    Side other;
    SetUp(other, c);
    int fx = 0, fy = 0;
    for (int x = 1; x <= c.nx && !fx; ++x)
        for (int y = 1; y <= c.ny && !fx; ++y)
            if (other.st.StudyMask[x][y] == 1 && other.st.PatternGridCopy[0][x][y] == 0 &&
                other.st.PatternGridCopy[1][x][y] == 0)
                fx = x, fy = y;
    ASSERT_NE(fx, 0);
    other.st.PatternGridCopy[1][fx][fy] = 2;
    WriteGridTempFiles(other.st);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Realise(c, 3, "after the files were rewritten");
    EXPECT_EQ(kept.st.NumPoints1 + kept.st.NumPoints2, pointsBefore + 2);
    Realise(c, 4, "from the points kept again");
}

// Values set below 0 in layers set from 0 do not tell the grids alone: the
// exchange goes by the cells, as the exchange cell by cell does. Pattern 1's
// values sum to 0, but its cells hold a point.
TEST_F(OccupiedCellsTest, ValuesSetBelowZeroAreExchangedByTheirCells) {
    const PlacementCase& c = kPlacements[0];
    for (Side* s : {&kept, &full}) {
        SetUp(*s, c);
        SetLength(s->st.PatternGridCopy, 2, c.nx + 6, c.ny + 6);
    }
    kept.run.emplace(kept.st);
    struct Value {
        int layer, x, y, value;
    };
    const Value values[] = {{0, 2, 3, 1}, {1, 4, 1, 1}, {0, 5, 5, -1}, {1, 7, 2, 3}};
    BeginOccupiedCells(kept.st, true, true);
    for (const Value& v : values) {
        for (Side* s : {&kept, &full}) s->st.PatternGrid[v.layer][v.x][v.y] += v.value;
        AddOccupiedCell(kept.st, v.layer, v.x, v.y, v.value);
    }
    EndOccupiedCells(kept.st);
    for (int exchange = 1; exchange <= 3; ++exchange) {
        SCOPED_TRACE("exchange " + std::to_string(exchange));
        ASSERT_TRUE(ExchangePatterns(*kept.app->Form1));
        ASSERT_TRUE(ExchangePatterns(*full.app->Form1));
        EXPECT_TRUE(kept.script.log.empty());
        EXPECT_EQ(kept.st.PatternGrid, full.st.PatternGrid);
        EXPECT_EQ(kept.st.PatternGridCopy, full.st.PatternGridCopy);
    }
}

// --- The evaluation read from the cells against the pass over every cell.

struct GridCase {
    const char* name;
    int nx, ny, margin;
    double holes, minusOne, points, negative2;  // shares of the cells
    int most;                                   // points in a cell at most
};

const GridCase kGrids[] = {
    {"1 x 1, empty", 1, 1, 0, 0, 0, 0, 0, 1},
    {"1 x 1, one cell of points", 1, 1, 0, 0, 0, 1, 0, 3},
    {"one column with -1 cells", 1, 9, 0, 0, 0.3, 0.5, 0, 2},
    {"mask holes, several points per cell", 7, 3, 0, 0.3, 0, 0.6, 0, 4},
    {"margin 2, -1 cells and holes", 12, 12, 2, 0.2, 0.15, 0.3, 0, 2},
    {"margin beyond half the grid", 9, 14, 5, 0.1, 0.1, 0.4, 0, 2},
    {"no points at all", 20, 20, 0, 0.1, 0, 0, 0, 1},
    {"every cell holds points", 6, 5, 0, 0, 0, 1, 0, 3},
    {"every cell -1 in pattern 1", 6, 5, 0, 0, 1, 0, 0, 1},
    {"negative pattern-2 cells, margin 1", 15, 10, 1, 0.2, 0.1, 0.3, 0.2, 3},
    {"sparse large grid", 60, 45, 3, 0.05, 0.02, 0.03, 0, 2},
};

void ExpectSameEvaluation(const RingEvaluation& a, const RingEvaluation& b, const std::string& what) {
    EXPECT_EQ(a.failure, b.failure) << what;
    EXPECT_EQ(a.studyArea, b.studyArea) << what;
    EXPECT_EQ(a.countPattern1, b.countPattern1) << what;
    EXPECT_EQ(a.countPattern2, b.countPattern2) << what;
    EXPECT_EQ(a.dataMin, b.dataMin) << what;
    EXPECT_EQ(a.dataMax, b.dataMax) << what;
    const RingSnapshot &s = a.snap, &t = b.snap;
    EXPECT_EQ(std::vector<int>({s.nx, s.ny, s.xLo, s.xHi, s.yLo, s.yHi}),
              std::vector<int>({t.nx, t.ny, t.xLo, t.xHi, t.yLo, t.yHi}))
        << what;
    EXPECT_EQ(s.pointStart, t.pointStart) << what;
    EXPECT_EQ(s.invalidStart, t.invalidStart) << what;
    EXPECT_EQ(s.invalidY, t.invalidY) << what;
    EXPECT_EQ(s.countPattern1, t.countPattern1) << what;
    ASSERT_EQ(s.points.size(), t.points.size()) << what;
    for (std::size_t i = 0; i < s.points.size(); ++i)
        EXPECT_TRUE(s.points[i].y == t.points[i].y && s.points[i].count1 == t.points[i].count1 &&
                    s.points[i].count2 == t.points[i].count2)
            << what << ", point cell " << i;
    ASSERT_EQ(s.focal.size(), t.focal.size()) << what;
    for (std::size_t i = 0; i < s.focal.size(); ++i)
        EXPECT_TRUE(s.focal[i].x == t.focal[i].x && s.focal[i].y == t.focal[i].y &&
                    s.focal[i].points == t.focal[i].points && s.focal[i].evaluated == t.focal[i].evaluated)
            << what << ", focal cell " << i;
}

TEST_F(OccupiedCellsTest, EvaluationFromTheCellsEqualsThePassOverEveryCell) {
    Side s;
    TForm1& form = *s.app->Form1;
    State& st = s.st;
    for (const GridCase& g : kGrids) {
        std::mt19937 rng(g.nx * 131 + g.ny);
        std::uniform_real_distribution<double> u(0, 1);
        st.GridNX = g.nx;
        st.GridNY = g.ny;
        st.RadMax = 3;
        st.PatternGrid.clear();
        st.StudyMask.clear();
        SetLength(st.PatternGrid, 2, g.nx + 6, g.ny + 6);
        SetLength(st.StudyMask, g.nx + 6, g.ny + 6);
        // Values outside the cells 1..nx x 1..ny that neither may read.
        for (int l = 0; l < 2; ++l)
            for (int x = 0; x < g.nx + 6; ++x)
                for (int y = 0; y < g.ny + 6; ++y) st.PatternGrid[l][x][y] = -5;
        for (int x = 1; x <= g.nx; ++x)
            for (int y = 1; y <= g.ny; ++y) {
                st.StudyMask[x][y] = u(rng) < g.holes ? 0 : 1;
                auto count = [&] { return 1 + static_cast<int>(u(rng) * g.most) % g.most; };
                st.PatternGrid[0][x][y] = u(rng) < g.minusOne ? -1 : u(rng) < g.points ? count() : 0;
                st.PatternGrid[1][x][y] = u(rng) < g.negative2 ? -2 : u(rng) < g.points ? count() : 0;
            }
        std::vector<OccupiedCell> cells = ScanCells(st);
        // The same with empty cells among the listed ones.
        std::vector<OccupiedCell> padded;
        for (int x = 1; x <= g.nx; ++x)
            for (int y = 1; y <= g.ny; ++y) {
                const int a = st.PatternGrid[0][x][y], b = st.PatternGrid[1][x][y];
                if (a != 0 || b != 0 || (x + y) % 3 == 0) padded.push_back(OccupiedCell{x, y, {a, b}});
            }
        const OccupiedCellsRun run(st);  // the mask's share is kept within a run
        for (bool circle : {false, true}) {
            const RingRunSettings settings{RingClassRule{3, 1, circle, false}, g.margin};
            st.Rand.seed = 5;
            RingEvaluation whole;
            PrepareRingEvaluation(form, settings, whole);
            const std::uint32_t after = st.Rand.seed;
            RingMaskCells mask;
            int round = 0;
            for (const auto* list : {&cells, &padded, &cells}) {
                const std::string what = std::string(g.name) + (circle ? ", circles" : ", rings") + ", list " +
                                         std::to_string(++round);
                st.Rand.seed = 5;
                RingEvaluation fromCells;
                PrepareRingEvaluationFromCells(form, settings, fromCells, *list, mask);
                EXPECT_EQ(st.Rand.seed, after) << what;
                ExpectSameEvaluation(whole, fromCells, what);
            }
        }
    }
}

}  // namespace
