// Two programs in one process share nothing: the roads and switches that
// tests set, the handler count that what a run keeps depends on, the maps
// the drawers keep between drawings.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cluster/cluster_detection.h"
#include "engine/monte_carlo.h"
#include "grid/permutation_correlation.h"
#include "model/app.h"
#include "support/temp_dir.h"
#include "ui/map_drawing.h"

namespace {

struct Program {
    HeadlessScript script;
    std::unique_ptr<App> app = std::make_unique<App>(MakeHeadlessHooks(script));
    TForm1& f() { return *app->Form1; }
    State& st() { return app->st; }
};

struct SeparateAppsTest : TempDirTest {
    Program a, b;
};

TEST_F(SeparateAppsTest, RoadsAndSwitchesSetInOneAreNotTheOthers) {
    struct Switch {
        const char* name;
        std::function<void(State&)> set;
        std::function<bool(State&)> isSet;
    };
    const std::vector<Switch> switches = {
        {"Monte-Carlo road", [](State& st) { SetMonteCarloRoad(st, MonteCarloRoad::Sequential); },
         [](State& st) { return GetMonteCarloRoad(st) == MonteCarloRoad::Sequential; }},
        {"permutation road", [](State& st) { SetPermutationRoad(st, PermutationRoad::Fft); },
         [](State& st) { return GetPermutationRoad(st) == PermutationRoad::Fft; }},
        {"literal neighbour count", [](State& st) { UseLiteralNeighbourCountForTests(st, true); },
         [](State& st) { return st.LiteralNeighbourCount; }},
    };
    for (const Switch& s : switches) {
        SCOPED_TRACE(s.name);
        EXPECT_FALSE(s.isSet(a.st()));
        s.set(a.st());
        EXPECT_TRUE(s.isSet(a.st()));
        EXPECT_FALSE(s.isSet(b.st())) << "set in the other program";
        Program c;  // one made after the setting starts with the default
        EXPECT_FALSE(s.isSet(c.st()));
    }
}

// Every window of a program counts its handlers in that program's State,
// and only there.
TEST_F(SeparateAppsTest, HandlersCountOnlyInTheirOwnProgram) {
    const std::uint64_t a0 = a.st().Handlers.Now(), b0 = b.st().Handlers.Now();
    a.f().CheckBoxConfidence.UserClick();
    const std::uint64_t a1 = a.st().Handlers.Now();
    EXPECT_GT(a1, a0);
    a.app->FormDensityDistribution->ButtonSaveResultsPP.UserClick();
    EXPECT_GT(a.st().Handlers.Now(), a1) << "the density window counts in its program";
    EXPECT_EQ(b.st().Handlers.Now(), b0);
    b.f().CheckBoxConfidence.UserClick();
    EXPECT_GT(b.st().Handlers.Now(), b0);
}

// The cell map of the simulations is redrawn in place where the picture is
// the one the drawer left. Pictures are numbered per window, so two programs
// that did the same give their maps the same numbers: the map that one
// program's drawer keeps must not be taken for the other's.
TEST_F(SeparateAppsTest, AMapKeptByOneIsNotRedrawnInTheOther) {
    auto grid = [](State& st, int cellX) {
        st.GridNX = 6;
        st.GridNY = 4;
        st.CellSize = 1;
        st.MapSizePx = 400;
        st.ScreenSize = "large";
        st.AnalysisMode = "pp";
        st.MapOrientation = 1;
        st.ColourScheme = 5;
        SetLength(st.PatternGrid, 2, 8, 6);
        SetLength(st.PatternGridCopy, 2, 7, 5);
        SetLength(st.CellValue, 8, 6);
        SetLength(st.StudyMask, 8, 6);
        for (int x = 1; x <= 6; ++x)
            for (int y = 1; y <= 4; ++y) {
                st.StudyMask[x][y] = 1;
                st.PatternGrid[0][x][y] = x == cellX && y == 2;
            }
    };
    grid(a.st(), 1);
    DrawIndexMap(a.f(), 5);
    grid(b.st(), 3);
    DrawIndexMap(b.f(), 5);
    ASSERT_EQ(a.f().MapIndex.PictureSerial(), b.f().MapIndex.PictureSerial());

    // The next simulation of the first program: its cell 1 empties.
    grid(a.st(), 0);
    DrawIndexMap(a.f(), 5);
    Program fresh;
    grid(fresh.st(), 0);
    DrawIndexMap(fresh.f(), 5);
    const Bitmap &got = a.f().MapIndex.Picture(), &want = fresh.f().MapIndex.Picture();
    ASSERT_EQ(got.Width(), want.Width());
    ASSERT_EQ(got.Height(), want.Height());
    for (int x = 0; x < got.Width(); ++x)
        for (int y = 0; y < got.Height(); ++y) EXPECT_EQ(got.Pixel(x, y), want.Pixel(x, y)) << x << "," << y;
}

}  // namespace
