// The ring statistics take the window's choices from the hook
// ReadRingStatisticsSettings and set the map's zoom through ZoomPatternMap: a
// test that fills them decides the study area without touching a control.
#include <gtest/gtest.h>

#include "engine/ring_statistics.h"
#include "support/app_test.h"

namespace {

struct RingStatisticsHooksTest : AppTest {
    // A grid of nx x ny cells without points, every cell in the study area.
    void MakeGrid(int nx, int ny, int radMax) {
        State& s = st();
        s.GridNX = nx;
        s.GridNY = ny;
        s.RadMax = radMax;
        s.RingWidth = 1;
        SetLength(s.PatternGrid, 2, nx + 1, ny + 1);
        SetLength(s.StudyMask, nx + 1, ny + 1);
        for (auto& col : s.StudyMask) std::fill(col.begin(), col.end(), 1);
        CountCellsPerRing(s);
    }
};

TEST_F(RingStatisticsHooksTest, TheStudyAreaAndTheZoomGoThroughTheHooks) {
    MakeGrid(12, 7, 3);
    st().PatternGrid[0][2][2] = 3;
    st().PatternGrid[0][10][5] = 1;
    st().PatternGrid[1][6][6] = 2;
    // Cells outside the study area: column 4 and one cell of pattern 1.
    for (int y = 1; y <= 7; ++y) st().StudyMask[4][y] = 0;
    st().StudyMask[10][5] = 0;
    ASSERT_TRUE(f().RadioButtonall.Checked());  // the window would take the whole rectangle

    struct Case {
        bool wholeRectangle;
        double area, count1;
    };
    for (const Case c : {Case{false, 12 * 7 - 7 - 1, 3}, Case{true, 12 * 7, 4}}) {
        SCOPED_TRACE(c.wholeRectangle);
        int reads = 0;
        std::vector<int> zooms;
        app->engine.ReadRingStatisticsSettings = [&](TForm1&) {
            ++reads;
            RingStatisticsSettings s;
            s.wholeRectangle = c.wholeRectangle;
            return s;
        };
        app->engine.ZoomPatternMap = [&](TForm1&, int cells) { zooms.push_back(cells); };
        EvaluateRingCircleStatistics(f(), "V-B", false);
        EXPECT_EQ(reads, 1);
        EXPECT_EQ(st().StudyArea, c.area);
        EXPECT_EQ(st().CountPattern1, c.count1);
        EXPECT_EQ(st().CountPattern2, 2);
        EXPECT_EQ(zooms, std::vector<int>{7});
    }
}

}  // namespace
