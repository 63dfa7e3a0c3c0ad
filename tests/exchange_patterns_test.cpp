// The exchange of the two patterns: grids, codes, real-shape choice, refusals,
// and the "Change patterns" box carried into a run.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/exchange_patterns.h"
#include "support/app_test.h"
#include "model/app.h"

namespace {

struct ExchangeTest : AppTest {
    // The base class goes first, since the boxes exist only once it has built the application.
    void SetUp() override {
        AppTest::SetUp();
        // Objects of real shape are not built, and their boxes refuse a
        // check; the exchange's own part in them is tested here.
        f().CheckBoxSPat1Shape.OnClick = f().CheckBoxSPat2Shape.OnClick = nullptr;
    }
    // A 3 x 2 grid, every cell in the study area; pattern 1 in (1,1) twice and
    // (3,2), pattern 2 in (2,1).
    void TinyGrid(const char* dataMode) {
        // The grids have just one spare row and column, index 0, so a loop that runs past GridNX
        // or GridNY would leave them.
        State& s = st();
        s.GridNX = 3, s.GridNY = 2;
        SetLength(s.PatternGrid, 2, 4, 3);
        SetLength(s.PatternGridCopy, 2, 4, 3);
        SetLength(s.StudyMask, 4, 3);
        for (int x = 1; x <= 3; ++x)
            for (int y = 1; y <= 2; ++y) s.StudyMask[x][y] = 1;
        s.PatternGrid[0][1][1] = 2;
        s.PatternGrid[0][3][2] = 1;
        s.PatternGrid[1][2][1] = 1;
        s.DataMode = dataMode;
        s.AnalysisMode = "pp";
        // Eight different codes, so a code that lands in the wrong place cannot go unnoticed.
        s.PatternCode11 = 7, s.PatternCode12 = 8, s.PatternCode13 = 9, s.PatternCode14 = 10;
        s.PatternCode21 = 1, s.PatternCode22 = 2, s.PatternCode23 = 3, s.PatternCode24 = 4;
    }
    // Joins caption and text of each message, so one comparison checks their number, order and
    // wording.
    std::vector<std::string> Texts() const {
        std::vector<std::string> t;
        for (const auto& b : script.log) t.push_back(b.caption + "|" + b.text);
        return t;
    }
};

TEST_F(ExchangeTest, SwapsLayersCodesAndShapesAndTwiceRestores) {
    TinyGrid("standard");
    // Without its handler the box does not set the mode, so ShapeMode is set by hand to match.
    f().CheckBoxSPat1Shape.SetChecked(true);
    st().ShapeMode = "1shape";
    const Grid3<int> before = st().PatternGrid;

    ExchangePatterns(f());
    EXPECT_TRUE(script.log.empty());
    EXPECT_EQ(st().PatternGrid[0], before[1]);
    EXPECT_EQ(st().PatternGrid[1], before[0]);
    // The copy must follow the exchange, or later steps would work with the old order.
    EXPECT_EQ(st().PatternGridCopy, st().PatternGrid);
    // The first and last codes are checked in the state and two middle ones in the edit fields, so
    // both places must be updated.
    EXPECT_EQ(st().PatternCode11, 1);
    EXPECT_EQ(st().PatternCode14, 4);
    EXPECT_EQ(st().PatternCode21, 7);
    EXPECT_EQ(st().PatternCode24, 10);
    EXPECT_EQ(f().Editpat12.Text(), "2");
    EXPECT_EQ(f().Editpat23.Text(), "9");
    EXPECT_EQ(st().ShapeMode, "2shape");
    EXPECT_FALSE(f().CheckBoxSPat1Shape.Checked());
    EXPECT_TRUE(f().CheckBoxSPat2Shape.Checked());

    // The exchange is its own inverse: a second call brings back grids, codes, fields and boxes.
    ExchangePatterns(f());
    EXPECT_EQ(st().PatternGrid, before);
    EXPECT_EQ(st().PatternCode11, 7);
    EXPECT_EQ(st().PatternCode21, 1);
    EXPECT_EQ(f().Editpat11.Text(), "7");
    EXPECT_EQ(f().Editpat21.Text(), "1");
    EXPECT_EQ(st().ShapeMode, "1shape");
    EXPECT_TRUE(f().CheckBoxSPat1Shape.Checked());
    EXPECT_FALSE(f().CheckBoxSPat2Shape.Checked());
}

TEST_F(ExchangeTest, OtherDataModesSwapOnlyTheGrids) {
    // Codes and shape choice are tied to the "standard" mode; in this mode they must stay as they
    // are while the layers change places.
    TinyGrid("multiple");
    f().CheckBoxSPat1Shape.SetChecked(true);
    st().ShapeMode = "1shape";
    const Grid3<int> before = st().PatternGrid;
    ExchangePatterns(f());
    EXPECT_EQ(st().PatternGrid[0], before[1]);
    EXPECT_EQ(st().PatternCode11, 7);
    EXPECT_EQ(f().Editpat11.Text(), "7");
    EXPECT_EQ(st().ShapeMode, "1shape");
    EXPECT_TRUE(f().CheckBoxSPat1Shape.Checked());
}

TEST_F(ExchangeTest, EmptyPatternOrAreaIsRefusedWithItsMessages) {
    struct Case {
        bool clear1, clear2, clearMask;
        std::vector<std::string> boxes;
    };
    const std::string e = "   Error!   |";
    // The last case shows that the checks do not end at the first failure: all three messages
    // appear, in this order.
    const std::vector<Case> cases = {
        {true, false, false, {e + "No points of pattern 1!"}},
        {false, true, false, {e + "No points of pattern 2!"}},
        {false, false, true, {e + "No study area!"}},
        {true, true, true, {e + "No points of pattern 1!", e + "No points of pattern 2!", e + "No study area!"}},
    };
    for (const Case& c : cases) {
        script.log.clear();
        TinyGrid("standard");
        for (int x = 1; x <= 3; ++x)
            for (int y = 1; y <= 2; ++y) {
                if (c.clear1) st().PatternGrid[0][x][y] = 0;
                if (c.clear2) st().PatternGrid[1][x][y] = 0;
                if (c.clearMask) st().StudyMask[x][y] = 0;
            }
        const Grid3<int> before = st().PatternGrid;
        // Reset for each case, so that the 1 below comes from this call.
        st().MessageResult = 0;
        ExchangePatterns(f());
        EXPECT_EQ(Texts(), c.boxes);
        EXPECT_EQ(st().MessageResult, 1);
        // A refusal leaves everything in place; no layer is moved before all checks have passed.
        EXPECT_EQ(st().PatternGrid, before);
        EXPECT_EQ(st().PatternCode11, 7);
    }
}

// A grid read back from the temporary files holds -1 outside the study area:
// those cells hold no point, as the Monte-Carlo loop counts them.
TEST_F(ExchangeTest, MarkerCellsOutsideTheAreaCountNoPoints) {
    struct Case {
        const char* what;
        int point2;  // pattern 2 at (2,1)
        std::vector<std::string> boxes;
    };
    const std::string e = "   Error!   |";
    const std::vector<Case> cases = {
        {"no point of pattern 2 among the markers", 0, {e + "No points of pattern 2!"}},
        {"one point and one marker do not cancel", 1, {}},
    };
    for (const Case& c : cases) {
        script.log.clear();
        TinyGrid("standard");
        st().StudyMask[2][2] = 0;
        st().PatternGrid[0][2][2] = st().PatternGrid[1][2][2] = -1;
        st().PatternGrid[1][2][1] = c.point2;
        // 2 + 1 = 3. Adding up the cells with the marker would give 2, and for pattern 2 in the
        // second case 1 - 1 = 0, which would refuse a valid exchange.
        EXPECT_EQ(PatternPointTotal(st(), 0), 3) << c.what;
        EXPECT_EQ(PatternPointTotal(st(), 1), c.point2) << c.what;
        const Grid3<int> before = st().PatternGrid;
        ExchangePatterns(f());
        EXPECT_EQ(Texts(), c.boxes) << c.what;
        // Both sides are truth values: the layers have changed places exactly when no message is
        // expected.
        EXPECT_EQ(st().PatternGrid[0] == before[1], c.boxes.empty()) << c.what << ": exchanged only with points";
    }
}

TEST_F(ExchangeTest, WithoutGridsItOnlyComplains) {
    // Unallocated grids count as empty, so both patterns and the area are reported and no cell is
    // read.
    st().GridNX = 5, st().GridNY = 5;  // grids never allocated
    ExchangePatterns(f());
    EXPECT_EQ(script.log.size(), 3u);
}

TEST_F(ExchangeTest, ChangePatternsCarriesTheExchangeIntoTheRun) {
    std::filesystem::copy_file(std::filesystem::path(TESSAVO_EXAMPLES_DIR) / "trees_clustered.dat",
                               "trees_clustered.dat");
    // This replaces the application that SetUp prepared, so the shape boxes have their own
    // handlers again here. f() and st() refer to the new one from now on.
    app = std::make_unique<App>(MakeHeadlessHooks(script));  // the file list sees the copy
    ASSERT_TRUE(f().FileListBox1.UserSelect("trees_clustered.dat"));
    f().ButtonStart.UserClick();
    ASSERT_TRUE(script.log.empty());
    // Kept as copies, because the next run overwrites the state.
    const double n1 = st().CountPattern1, n2 = st().CountPattern2;
    const double uni = st().ResultUni[2], bi12 = st().ResultBi[2];
    // With equal counts the comparison after the exchange would prove nothing.
    ASSERT_NE(n1, n2);

    // A real click, with its handler, unlike the direct calls in the tests above.
    f().CheckBoxExchangePattern.UserClick();
    EXPECT_TRUE(script.log.empty());
    EXPECT_EQ(f().Editpat11.Text(), "1");
    EXPECT_EQ(f().Editpat21.Text(), "7");
    f().ButtonStart.UserClick();
    EXPECT_TRUE(script.log.empty());
    // The run must take the exchanged patterns and not fall back to the order in the file.
    EXPECT_EQ(st().CountPattern1, n2);
    EXPECT_EQ(st().CountPattern2, n1);
    EXPECT_NE(st().ResultUni[2], uni);

    // Unchecked: the data read afresh, and the next run is the first one again.
    f().CheckBoxExchangePattern.UserClick();
    f().ButtonStart.UserClick();
    // Both the counts and the results have to return, which shows that the exchange leaves no
    // trace in the state.
    EXPECT_EQ(st().CountPattern1, n1);
    EXPECT_DOUBLE_EQ(st().ResultUni[2], uni);
    EXPECT_DOUBLE_EQ(st().ResultBi[2], bi12);
}

}  // namespace
