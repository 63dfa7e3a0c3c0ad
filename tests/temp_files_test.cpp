// The observed grids saved to the temporary files and read back.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "data/temp_files.h"
#include "platform/errors.h"
#include "state/state.h"
#include "support/temp_dir.h"

namespace {

struct TempFilesTest : TempDirTest {
    State st;
    void Grid(int nx, int ny) {
        st.GridNX = nx;
        st.GridNY = ny;
        SetLength(st.PatternGrid, 2, nx + 6, ny + 6);
        SetLength(st.PatternGridCopy, 2, nx + 1, ny + 1);
        SetLength(st.StudyMask, nx + 6, ny + 6);
        SetLength(st.CellData, 2, nx + 6, ny + 6);
        for (int x = 1; x <= nx; ++x)
            for (int y = 1; y <= ny; ++y) st.StudyMask[x][y] = 1;
    }
};

TEST_F(TempFilesTest, GridFilesRoundTripWithIrregularArea) {
    Grid(3, 2);
    st.PatternGridCopy[0][1][1] = 150;
    st.PatternGridCopy[0][2][1] = 7;
    st.PatternGridCopy[1][3][2] = 2;
    st.PatternGridCopy[0][1][2] = 4;  // outside the area: written as -1
    st.StudyMask[1][2] = 0;
    st.DataCellCount = 9;
    WriteGridTempFiles(st);

    EXPECT_EQ(ReadFile("tempp1.dat"), "1 3 1 2  \n150  -1 \n  7   0 \n  0   0 \n");
    EXPECT_EQ(ReadFile("tempp2.dat"), "1 3 1 2  9\n  0  -1 \n  0   0 \n  0   2 \n");
    EXPECT_EQ(ReadFile("temphab.dat"), "1 3 1 2\n  1   0 \n  1   1 \n  1   1 \n");
    EXPECT_EQ(ReadFile("tempp12.dat"),
              "1 3 1 2      5\n"
              "     1      1   150     0 \n"
              "     2      1     7     0 \n"
              "     2      2     0     0 \n"
              "     3      1     0     0 \n"
              "     3      2     0     2 \n");

    ReadPatternTempFiles(st);
    EXPECT_EQ(st.PatternGrid[0][1][1], 150);
    EXPECT_EQ(st.PatternGrid[0][2][1], 7);
    EXPECT_EQ(st.PatternGrid[0][1][2], -1);
    EXPECT_EQ(st.PatternGrid[1][1][2], -1);
    EXPECT_EQ(st.StudyMask[1][2], 0);
    EXPECT_EQ(st.NumPoints1, 157);
    EXPECT_EQ(st.NumPoints2, 2);
    EXPECT_EQ(st.NumHabitatCells, 5);
}

// The files are read again for every simulation of random labelling: a read
// of unchanged files gives the same grid over whatever the grid holds, and a
// file rewritten at once with other bytes of the same length is read anew.
TEST_F(TempFilesTest, RepeatedReadsFollowTheBytesOfTheFiles) {
    Grid(3, 2);
    WriteFile("tempp1.dat", "1 3 1 2  \n  5  -1 \n  7   0 \n  0   0 \n");
    WriteFile("tempp2.dat", "1 3 1 2  9\n  0  -1 \n  0   0 \n  0   2 \n");
    WriteFile("temphab.dat", "1 3 1 2\n  1   0 \n  1   1 \n  1   1 \n");
    ReadPatternTempFiles(st);
    const Grid3<int> first = st.PatternGrid;
    const Grid2<std::uint8_t> firstMask = st.StudyMask;

    // A realisation overwrote the grid and the mask; the files did not change.
    st.PatternGrid[0][1][1] = 9;
    st.PatternGrid[1][3][2] = 0;
    st.PatternGrid[0][0][0] = 4;
    st.StudyMask[1][2] = 1;
    st.NumPoints1 = 0;
    ReadPatternTempFiles(st);
    EXPECT_EQ(st.PatternGrid, first);
    EXPECT_EQ(st.StudyMask, firstMask);
    EXPECT_EQ(st.NumPoints1, 12);
    EXPECT_EQ(st.NumPoints2, 2);
    EXPECT_EQ(st.NumHabitatCells, 5);

    // Same length, other counts, written straight away.
    WriteFile("tempp1.dat", "1 3 1 2  \n  6  -1 \n  1   0 \n  0   3 \n");
    ReadPatternTempFiles(st);
    EXPECT_EQ(st.PatternGrid[0][1][1], 6);
    EXPECT_EQ(st.PatternGrid[0][2][1], 1);
    EXPECT_EQ(st.PatternGrid[0][3][2], 3);
    EXPECT_EQ(st.NumPoints1, 10);
    // A damaged file is an error again, however often it was read whole.
    WriteFile("temphab.dat", "1 3 1 2\n  1   0 \n  1   7 \n  1   1 \n");
    EXPECT_THROW(ReadPatternTempFiles(st), FileError);
}

TEST_F(TempFilesTest, EmptyPatternsAndCountFiles) {
    Grid(2, 2);
    WriteCountTempFiles(st);
    st.PatternGrid[0][1][1] = 5;
    ReadPattern1TempFile(st);
    EXPECT_EQ(st.PatternGrid[0][1][1], 0);
    EXPECT_EQ(st.NumPoints1, 0);
}

TEST_F(TempFilesTest, CellDataRoundsToTwoDecimals) {
    Grid(1, 2);
    st.CellData[0][1][1] = -9999;
    st.CellData[0][1][2] = 1.234;
    st.CellData[1][1][1] = 2.5;
    WriteCellDataTempFiles(st);
    EXPECT_EQ(ReadFile("tempp1.dat"), "1 1 1 2  \n-9999.00     1.23   \n");
    ReadCellDataTempFiles(st);
    EXPECT_DOUBLE_EQ(st.CellData[0][1][2], 1.23);
    EXPECT_DOUBLE_EQ(st.CellData[1][1][1], 2.5);
    EXPECT_EQ(st.NumPoints1, 1);
}

TEST_F(TempFilesTest, ShortOrMissingFileIsAnError) {
    Grid(2, 2);
    WriteFile("tempp1.dat", "1 2 1 2\n 1 1\n 1\n");
    EXPECT_THROW(ReadPattern1TempFile(st), FileError);
    std::remove("tempp1.dat");
    EXPECT_THROW(ReadPattern1TempFile(st), FileError);
}

// The three files are read from their bytes where they hold plain numbers;
// whatever they hold, the grid, the count and the message are those of the
// reader of the first file alone.
TEST_F(TempFilesTest, PatternFilesReadAsTheReaderReadsThem) {
    const char* cases[] = {
        "1 2 1 3\n0 1 2\n3 0 1\n",
        "1 2 1 3\r\n 0 1 2\r\n3 0 1\r\n",     // CR LF
        "1 2 1 3\n0 1\n2\n3 0 1\n",             // a row over two lines
        "1 2 1 3\n0 1 2 9 9\n3 0 1 x\n",         // the rest of a line skipped
        "1 2 1 3\n\t+4 -1 \x1a" "2\n\n  3 0 1",       // signs, tab, Ctrl-Z, a blank line, no last line end
        "\xEF\xBB\xBF" "1 2 1 3\n0 1 2\n3 0 1\n",    // byte-order mark
        "1 2 1 3\n0 1 2\n3 0 1234567890123456789\n",
        "1 2 1 3\n0 1 20000000\n3 0 1\n",
        "1 2 1 3\n0 6000000 0\n5000000 0 1\n",   // beyond the most points in all
        "1 2 1 3\n0 x 2\n3 0 1\n",
        "1 2 1 3\n0 5a 2\n3 0 1\n",
        "1 2 1 3\n0 - 2\n3 0 1\n",
        "1 2 1 3\n0 1 2\n",                       // a row missing
        "1 2 1 3",                                  // the header alone
        "",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(text)));
        Grid(2, 3);
        WriteFile("tempp1.dat", text);
        WriteFile("tempp2.dat", "1 2 1 3  0\n0 0 1\n0 0 0\n");
        WriteFile("temphab.dat", "1 2 1 3\n1 1 1\n1 1 0\n");
        auto read = [&](void (*reader)(State&), std::vector<int>& grid, int& points) {
            try {
                reader(st);
            } catch (const FileError& e) {
                return std::string(e.what());
            }
            for (int x = 1; x <= 2; ++x)
                for (int y = 1; y <= 3; ++y) grid.push_back(st.PatternGrid[0][x][y]);
            points = st.NumPoints1;
            return std::string();
        };
        std::vector<int> all, first;
        int allPoints = -1, firstPoints = -1;
        const std::string allError = read(ReadPatternTempFiles, all, allPoints);
        if (allError.empty()) {
            EXPECT_EQ(st.NumPoints2, 1);
            EXPECT_EQ(st.NumHabitatCells, 5);
            EXPECT_EQ(st.StudyMask[2][3], 0);
        }
        const std::string firstError = read(ReadPattern1TempFile, first, firstPoints);
        EXPECT_EQ(allError, firstError);
        EXPECT_EQ(all, first);
        EXPECT_EQ(allPoints, firstPoints);
    }
}

TEST_F(TempFilesTest, FailedWriteLeavesNoStaleFiles) {
    Grid(2, 2);
    WriteGridTempFiles(st);
    // A folder named like the third file makes that write fail.
    std::remove("tempp12.dat");
    std::filesystem::create_directory("tempp12.dat");
    EXPECT_THROW(WriteGridTempFiles(st), FileError);
    EXPECT_FALSE(std::filesystem::exists("tempp1.dat"));
    EXPECT_FALSE(std::filesystem::exists("temphab.dat"));
    EXPECT_THROW(ReadPatternTempFiles(st), FileError) << "a later reader fails loudly";
}

}  // namespace
