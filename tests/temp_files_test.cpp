// The observed grids saved to the temporary files and read back.
#include <gtest/gtest.h>
#include <sys/stat.h>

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
