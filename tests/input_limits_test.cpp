// Counts that would overflow, coordinates that map to no cell and long words
// are refused with a message naming the file and line; nothing wraps around.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/border_polygon.h"
#include "data/readers.h"
#include "data/result_file.h"
#include "data/result_file_reader.h"
#include "data/temp_files.h"
#include "engine/null_models.h"
#include "platform/errors.h"
#include "platform/pascal.h"
#include "support/temp_dir.h"
#include "model/app.h"

namespace {

struct InputLimitsTest : TempDirTest {
    HeadlessScript script;
    App app{MakeHeadlessHooks(script)};
    TForm1& form = *app.Form1;
    State& st = app.st;

    void SetUp() override {
        TempDirTest::SetUp();
        st.AnalysisMode = "pp";
        st.AreaMode = "all";
        st.DataMode = "multiple";
        st.CellSize = 1.0;
    }
    // The message of the action: the readers show it, the others throw it.
    std::string MessageOf(const std::function<void()>& action) {
        script.log.clear();
        try {
            action();
        } catch (const TessavoError& e) {
            return e.what();
        }
        return script.log.empty() ? std::string() : script.log.back().text;
    }
};

TEST_F(InputLimitsTest, OverflowingCountsAndFarCoordinatesAreRefusedAtTheirLine) {
    auto list = [&](const char* f) { ReadDataFile(form, f, "list"); };
    auto scaled = [&](const char* f) { ReadScaledDataFile(form, f, "list"); };
    auto points = [&](const char* f) { ReadPointListFile(form, f, true, true); };
    struct Case {
        const char* name;
        const char* text;
        std::function<void(const char*)> read;
        double cellSize;
        const char* expected;  // after "File "<name>", line N: "
        int line;
    };
    const std::string tooMany = "add up to more than " + std::to_string(kMaxPatternPoints);
    const std::vector<Case> cases = {
        // Two cells of 2,000,000,000 points used to wrap to -294,967,296.
        {"list.dat", "1 2 1 2 2\n1 1 2000000000 0\n1 1 2000000000 0\n", list, 1, "", 2},
        {"list2.dat", "1 2 1 2 3\n1 1 6000000 0\n2 1 0 0\n1 2 6000000 3\n", list, 1, "", 4},
        {"pattern2.dat", "1 2 1 2 2\n1 1 0 -6000000\n1 1 0 6000000\n", list, 1, "", 3},
        {"scaled.dat", "0 4 0 4 2\n1 1 6000000 0\n3 3 6000000 0\n", scaled, 2, "", 3},
        {"points.dat", "0 10 0 10 2\n1 1 6000000 0\n9 9 6000000 0\n", points, 1, "", 3},
        // Coordinates that reach Trunc beyond every integer.
        {"far.dat", "0 4 0 4 1\n1e300 1 1 0\n", scaled, 2, "lies far outside the grid", 2},
        {"farneg.dat", "0 4 0 4 1\n1 -1e300 1 0\n", scaled, 2, "lies far outside the grid", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(c.name, c.text);
        st.CellSize = c.cellSize;
        const std::string text = MessageOf([&] { c.read(c.name); });
        EXPECT_NE(text.find(std::string("File \"") + c.name + "\", line " + std::to_string(c.line) + ":"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find(*c.expected ? std::string(c.expected) : tooMany), std::string::npos) << text;
        EXPECT_EQ(st.MessageResult, 1);
        EXPECT_LT(text.size(), 300u) << text;
    }

    // A long thin grid: 20,000,000 columns of one cell, mostly margin.
    WriteFile("thin.dat", "1 20000000 1 1 0\n");
    EXPECT_NE(MessageOf([&] { ReadDataFile(form, "thin.dat", "list"); }).find("exceeds the limit"), std::string::npos);
    WriteFile("square.dat", "1 5000 1 5000 0\n");  // the largest square grid stays accepted
    st.AreaMode = "habitat";
    EXPECT_EQ(MessageOf([&] { ReadListFileHeader(form, "square.dat"); }), "");

    // A matrix whose header spans more lines than any grid holds.
    WriteFile("huge.dat", "0 1e300 0 1e300\n1\n");
    st.CellSize = 1e299;
    EXPECT_NE(MessageOf([&] { ReadScaledDataFile(form, "huge.dat", "matrix"); }).find("exceeds the limit"),
              std::string::npos);

    // Temporary grid files with counts no reader accepts.
    st.GridNX = 2;
    st.GridNY = 1;
    SetLength(st.PatternGrid, 2, 3, 2);
    SetLength(st.StudyMask, 3, 2);
    WriteFile("tempp1.dat", "1 2 1 1\n  9999999999 \n  0 \n");
    WriteFile("tempp2.dat", "1 2 1 1\n  0 \n  0 \n");
    WriteFile("temphab.dat", "1 2 1 1\n  1 \n  1 \n");
    EXPECT_NE(MessageOf([&] { ReadPatternTempFiles(st); }).find("File \"tempp1.dat\", line 2"), std::string::npos);
    WriteFile("tempp1.dat", "1 2 1 1\n  6000000 \n  6000000 \n");
    EXPECT_NE(MessageOf([&] { ReadPatternTempFiles(st); }).find("line 3: the points add up"), std::string::npos);
    WriteFile("tempp1.dat", "1 2 1 1\n  0 \n  0 \n");
    WriteFile("temphab.dat", "1 2 1 1\n  1 \n  300 \n");
    EXPECT_NE(MessageOf([&] { ReadPatternTempFiles(st); }).find("expected 0 or 1"), std::string::npos);
}

TEST_F(InputLimitsTest, BorderVerticesAndFirstPointsFarFromTheGridAreRefused) {
    struct Case {
        const char* border;
        const char* data;
        const char* file;
        int line;
    };
    for (const Case& c : {
             Case{"4\n1 1\n1e300 1\n5 5\n1 1\n", "0 10 0 10 1\n5 5 1 0\n", "border.shp", 3},
             Case{"4\n1 1\n9 1\n5 -1e300\n1 1\n", "0 10 0 10 1\n5 5 1 0\n", "border.shp", 4},
             Case{"4\n1 1\n9 1\n5 9\n1 1\n", "0 10 0 10 1\n1e300 5 1 0\n", "points.dat", 2},
         }) {
        SCOPED_TRACE(c.border + std::string(" / ") + c.data);
        WriteFile("border.shp", c.border);
        WriteFile("points.dat", c.data);
        const std::string text = MessageOf([&] { BuildMaskFromPolygon(form, "border.shp", "points.dat"); });
        EXPECT_NE(text.find(std::string("File \"") + c.file + "\", line " + std::to_string(c.line) +
                            ": the "),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("too far from the grid"), std::string::npos) << text;
    }
}

// An edge of 49,998 cells: its squared length passes the int range, which
// used to leave the edge undrawn and let the fill take the whole grid.
TEST_F(InputLimitsTest, LongBorderEdgesCloseTheStudyArea) {
    WriteFile("border.shp", "5\n1.5 1.5\n49998.5 1.5\n49998.5 50.5\n1.5 50.5\n1.5 1.5\n");
    WriteFile("points.dat", "0 50000 0 100 1\n100.5 10.5 1 0\n");
    BuildMaskFromPolygon(form, "border.shp", "points.dat");
    ASSERT_EQ(st.GridNX, 50000);
    ASSERT_EQ(st.GridNY, 100);
    EXPECT_EQ(st.StudyMask[25000][25], 1);  // inside
    EXPECT_EQ(st.StudyMask[25000][2], 1);   // on the lower edge
    EXPECT_EQ(st.StudyMask[25000][51], 1);  // on the upper edge
    EXPECT_EQ(st.StudyMask[25000][80], 0);  // beyond it
    EXPECT_EQ(st.StudyMask[49999][25], 1);  // on the right edge
    EXPECT_EQ(st.StudyMask[50000][25], 0);
    EXPECT_EQ(st.DataCellCount, 49998LL * 50);
}

TEST_F(InputLimitsTest, LongWordsAreQuotedShortly) {
    const std::string word(1'000'000, '7');
    WriteFile("long.dat", "1 2 1 2 " + word + "x\n");
    const std::string text = MessageOf([&] { ReadDataFile(form, "long.dat", "list"); });
    EXPECT_LT(text.size(), 300u);
    EXPECT_NE(text.find("\"7777777777"), std::string::npos) << text;
    EXPECT_NE(text.find("(1000001 characters)"), std::string::npos) << text;

    // The same in a result file read back.
    State r;
    r.AnalysisMode = "pp", r.DataFileName = "plot.dat", r.MethodName = "V-B", r.SimulationCount = 19;
    r.RingWidth = 1, r.NullModel = "12random", r.DataMode = "multiple", r.DataFormat = "list";
    r.AreaMode = "all", r.GridNX = r.GridNY = 10, r.RadMax = 4, r.ResultBaseName = "long";
    WriteResultFile(r, ResultFileMode::ResultTable);
    std::string res = ReadFile("long.res");
    const std::size_t at = res.find(" 19 replicates");
    ASSERT_NE(at, std::string::npos) << res;
    res.replace(at + 1, 2, std::string(100'000, '7') + "x");
    WriteFile("long.res", res);
    try {
        ReadResultFileSettings("long.res");
        ADD_FAILURE() << "a count of replicates that is not a number was read";
    } catch (const FileError& e) {
        EXPECT_LT(std::string(e.what()).size(), 300u) << e.what();
    }
    EXPECT_EQ(QuoteShort("short"), "\"short\"");
    // A cut never splits a character of several bytes.
    EXPECT_EQ(QuoteShort(std::string(39, 'a') + "\xc3\xa9" + "bbb"), "\"" + std::string(39, 'a') + "...\" (44 characters)");
}

TEST_F(InputLimitsTest, TruncSaturatesWhereNoIntegerFits) {
    EXPECT_EQ(Trunc(-2.7), -2);
    EXPECT_EQ(Trunc(1e300), LLONG_MAX);
    EXPECT_EQ(Trunc(-1e300), LLONG_MIN);
    EXPECT_FALSE(TruncFits(1e19));
    EXPECT_TRUE(TruncFits(-9e18));
}

// Placing a large pattern hears Stop: the loop gives the message loop a turn
// every 2^20 points and ends once Stop was pressed.
TEST_F(InputLimitsTest, StopEndsThePlacementOfALargePattern) {
    st.GridNX = st.GridNY = 4;
    SetLength(st.PatternGrid, 2, 10, 10);
    SetLength(st.StudyMask, 10, 10);
    for (int x = 1; x <= 4; ++x)
        for (int y = 1; y <= 4; ++y) st.StudyMask[x][y] = 1;
    st.SimulationIndex = 1;
    st.SimulationCount = 5;
    script.onTurn = [&](int) { st.SimulationIndex = st.SimulationCount + 1; };
    SimulateNullModel(form, 3'000'000, 0, "12random");
    long long placed = 0;
    for (int x = 1; x <= 4; ++x)
        for (int y = 1; y <= 4; ++y) placed += st.PatternGrid[0][x][y];
    EXPECT_EQ(script.turns, 1);
    EXPECT_EQ(placed, (1 << 20) - 1);

    // Without Stop every point is placed, with a turn per 2^20 of them.
    st.SimulationIndex = 1;
    script.onTurn = nullptr;
    script.turns = 0;
    SimulateNullModel(form, 3'000'000, 0, "12random");
    placed = 0;
    for (int x = 1; x <= 4; ++x)
        for (int y = 1; y <= 4; ++y) placed += st.PatternGrid[0][x][y];
    EXPECT_EQ(placed, 3'000'000);
    EXPECT_EQ(script.turns, 2);
}

}  // namespace
