// The data file readers: what each format puts into the grids, and how bad
// files are refused without touching the data already read.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "data/readers.h"
#include "data/result_file.h"
#include "data/result_file_reader.h"
#include "state/state.h"
#include "support/temp_dir.h"
#include "model/app.h"

namespace {

// Runs the readers against a complete App without windows: messages that would be dialogs land in
// script.log, where the tests read them. The member order matters, since members are built in
// declaration order: app takes its hooks from script, and form and st are references into app.
struct ReadersTest : TempDirTest {
    HeadlessScript script;
    App app{MakeHeadlessHooks(script)};
    TForm1& form = *app.Form1;
    State& st = app.st;

    void SetUp() override {
        TempDirTest::SetUp();
        Reset();
    }
    // The settings every case starts from.
    void Reset() {
        // The table tests run their cases one after another on the same State, so a setting
        // changed by one case, such as CellSize = 2 or AnalysisMode = "map", would leak into the
        // next without this. The pattern and mask codes are not restored here, so a case with
        // DataMode "standard" has to set them itself.
        st.AnalysisMode = "pp";
        st.AreaMode = "all";
        st.DataMode = "multiple";
        st.PointsData = false;
        st.UseUserRadMax = false;
        st.CellSize = 1.0;
        // With the lock at 0 ReadDataFile puts CellSize back to 1.0;
        // ReadDataFileResetsItsFlagsAndKeepsWhatItDoesNotRead shows a lock value that preserves
        // the size.
        st.CellSizeLock = 0;
        st.JoinedStatisticMode = false;
    }
};

// ---- What the readers read ------------------------------------------------------

struct GoodCase {
    const char* name;
    // The extension counts for matrix files: .asc selects the header with keys, .dat the header of
    // four bounds, and another extension is refused.
    const char* file;
    const char* text;
    // Called after Reset and before the read, so it states only what differs from the common
    // settings.
    std::function<void(State&)> settings;
    std::function<void(TForm1&, const std::string&)> read;
    // Gets the state as const, so a check cannot alter what the next case starts from.
    std::function<void(const State&, const TForm1&)> check;
};

// These wrappers give the readers one common signature, so that a table row can name its reader as
// a plain value.
auto List = [](TForm1& f, const std::string& n) { ReadDataFile(f, n, "list"); };
auto Matrix = [](TForm1& f, const std::string& n) { ReadDataFile(f, n, "matrix"); };
// The last flag asks for fresh arrays; PointListWithoutAllocationKeepsTheGrids passes false to
// show what then stays.
auto Points = [](TForm1& f, const std::string& n) { ReadPointListFile(f, n, true, true); };
auto ScaledMatrix = [](TForm1& f, const std::string& n) { ReadScaledDataFile(f, n, "matrix"); };
auto Header = [](TForm1& f, const std::string& n) { ReadListFileHeader(f, n); };

// Counts the cells of the study area by adding the 0 or 1 of the mask. Grids are indexed from 1,
// so row and column 0 and the spare margin beyond GridNX and GridNY stay out of the sum.
int Cells(const State& st) {
    int n = 0;
    for (int x = 1; x <= st.GridNX; ++x)
        for (int y = 1; y <= st.GridNY; ++y) n += st.StudyMask[x][y];
    return n;
}

// The header is xmin xmax ymin ymax and the number of records; each record is x, y, count1,
// count2. The counts add up to 1 + 0 + 1 = 2 for pattern 1 and 0 + 2 + 1 = 3 for pattern 2. The
// refusal test also loads it as the data that must survive.
const char* const kList3 = "1 10 1 10 3\n2 3 1 0\n5 5 0 2\n10 10 1 1\n";

const GoodCase kGoodCases[] = {
    {"ListHabitatIsTheListedCells", "l.dat", kList3, [](State& s) { s.AreaMode = "habitat"; }, List,
     [](const State& s, const TForm1&) {
         // Both bounds are inclusive: 10 - 1 + 1 = 10 columns.
         EXPECT_EQ(s.GridNX, 10);
         EXPECT_EQ(s.GridNY, 10);
         EXPECT_EQ(Cells(s), 3);
         EXPECT_EQ(s.StudyMask[5][5], 1);
         EXPECT_EQ(s.PatternGrid[1][5][5], 2);
         EXPECT_EQ(s.CountPattern1, 2);
         EXPECT_EQ(s.CountPattern2, 3);
         // Half the smaller side, 10 / 2.
         EXPECT_EQ(s.RadMax, 5);
         // Five spare columns and rows beyond the grid, and the array lengths.
         EXPECT_EQ(s.PatternGrid[0].size(), 16u);
         // Indices 0..15: the unused 0, the ten cells and the five spare ones.
         EXPECT_EQ(s.PatternGrid[0][0].size(), 16u);
         EXPECT_EQ(s.CellCategory.size(), 17u);
         EXPECT_EQ(s.CellValue.size(), 16u);
         EXPECT_EQ(s.Intensity.size(), 2u);
         EXPECT_EQ(s.ResultBi.size(), 11u);
         // ResultUni is one element longer than ResultBi, as it also is after the point reader (4
         // and 3 for RadMax 2).
         EXPECT_EQ(s.ResultUni.size(), 12u);
         EXPECT_EQ(s.Stat11Trans.size(), 12u);
         EXPECT_EQ(s.RingCount[1].size(), 11u);
         // In "pp" mode the counts live in PatternGrid; CellData is filled in the "corr" and "map"
         // cases below.
         EXPECT_TRUE(s.CellData.empty());
     }},
    {"ListAllIsEveryCell", "l.dat", kList3, [](State&) {}, List,
     [](const State& s, const TForm1&) { EXPECT_EQ(Cells(s), 100); }},
    {"DuplicateCellsAdd", "d.dat", "1 3 1 3 2\n2 2 1 0\n2 2 2 1\n", [](State&) {}, List,
     [](const State& s, const TForm1&) {
         // Two records name cell (2, 2), so its counts are 1 + 2 = 3 and 0 + 1 = 1; a reader that
         // assigned instead of adding would leave 2 and 1.
         EXPECT_EQ(s.PatternGrid[0][2][2], 3);
         EXPECT_EQ(s.PatternGrid[1][2][2], 1);
         EXPECT_EQ(s.CountPattern1, 3);
     }},
    {"ListOffsetHeaderAndBlankLines", "o.dat", "0 4 5 6 2\n\n0 5 1 0 extra words\n\n4 6 0 1\n", [](State&) {},
     List,
     [](const State& s, const TForm1&) {
         // Bounds 0..4 and 5..6 give 5 by 2 cells, and the lower bound maps to index 1: record (0,
         // 5) goes to cell (1, 1) and (4, 6) to cell (5, 2). Words after the fourth number of a
         // record are ignored.
         EXPECT_EQ(s.GridNX, 5);
         EXPECT_EQ(s.GridNY, 2);
         EXPECT_EQ(s.PatternGrid[0][1][1], 1);
         EXPECT_EQ(s.PatternGrid[1][5][2], 1);
     }},
    {"CorrListValuesAndNoDataCells", "c.dat", "1 3 1 3 1\n2 2 0.5 -3.25\n",
     [](State& s) {
         s.AnalysisMode = "corr";
         s.AreaMode = "habitat";
     },
     List,
     [](const State& s, const TForm1&) {
         EXPECT_EQ(s.CellData[0][2][2], 0.5);
         EXPECT_EQ(s.CellData[1][2][2], -3.25);
         // A cell that no record names gets -9999 as its first value but 0 as its second, so only
         // the first tells it apart from data.
         EXPECT_EQ(s.CellData[0][1][1], -9999.0);
         EXPECT_EQ(s.CellData[1][1][1], 0.0);
         EXPECT_EQ(s.CellData[0].size(), 9u);
     }},
    {"AsciiGridRowsBecomeColumns", "g.asc",
     "ncols 4\nnrows 3\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -9999\n1 2 3 4\n5 6 7 8\n9 10 11 -1\n",
     [](State&) {}, Matrix,
     [](const State& s, const TForm1&) {
         // File rows run along x: nrows 3 becomes GridNX and ncols 4 becomes GridNY. The third
         // value of the second row, 7, is therefore at [2][3].
         EXPECT_EQ(s.GridNX, 3);
         EXPECT_EQ(s.GridNY, 4);
         EXPECT_EQ(s.PatternGrid[1][2][3], 7);
         EXPECT_EQ(s.CellCategory[3][4], -1);
         // The value -1 takes the cell out of the study area although the header declares -9999 as
         // its no-data value.
         EXPECT_EQ(s.StudyMask[3][4], 0);
         EXPECT_EQ(s.StudyMask[3][3], 1);
     }},
    {"StandardCodesDecode", "s.DAT", "1 2 1 3\n7 1 -1\n5 7 0\n",
     [](State& s) {
         s.DataMode = "standard";
         // Code 7 stands for a point of pattern 1, 1 for a point of pattern 2 and -1 for a cell
         // outside the study area. The codes are filled in completely so that none left by another
         // case can match.
         s.PatternCode11 = s.PatternCode12 = s.PatternCode13 = s.PatternCode14 = 7;
         s.PatternCode21 = s.PatternCode22 = s.PatternCode23 = s.PatternCode24 = 1;
         s.MaskCode1 = s.MaskCode2 = s.MaskCode3 = s.MaskCode4 = -1;
     },
     Matrix,
     [](const State& s, const TForm1&) {
         // A decoded cell holds a count of 1 in the grid of its pattern, not the code 7 that the
         // file has.
         EXPECT_EQ(s.PatternGrid[0][1][1], 1);
         EXPECT_EQ(s.PatternGrid[1][1][1], 0);
         EXPECT_EQ(s.PatternGrid[1][1][2], 1);
         EXPECT_EQ(s.PatternGrid[0][1][2], 0);
         EXPECT_EQ(s.StudyMask[1][3], 0);
         // Any other code: an empty cell inside the study area.
         EXPECT_EQ(s.PatternGrid[0][2][1] + s.PatternGrid[1][2][1], 0);
         EXPECT_EQ(s.StudyMask[2][1], 1);
         EXPECT_EQ(s.PatternGrid[0][2][2], 1);
         // The raw code remains in CellCategory even where it decodes to neither pattern.
         EXPECT_EQ(s.CellCategory[2][1], 5);
     }},
    {"MapMatrixNegativeIsNoData", "m.dat", "1 1 1 2\n-2 4.5\n", [](State& s) { s.AnalysisMode = "map"; }, Matrix,
     [](const State& s, const TForm1&) {
         // A negative value, whatever its size, is stored as -1 in both layers. For a valid cell
         // the first layer is 1 and the second holds the value itself, so 4.5 becomes 1 and 4.5.
         EXPECT_EQ(s.CellData[0][1][1], -1.0);
         EXPECT_EQ(s.CellData[1][1][1], -1.0);
         EXPECT_EQ(s.CellData[0][1][2], 1.0);
         EXPECT_EQ(s.CellData[1][1][2], 4.5);
     }},
    {"RadMaxHalfTheSmallerSide", "r.dat", "1 60 1 200 0\n", [](State&) {}, List,
     [](const State& s, const TForm1&) { EXPECT_EQ(s.RadMax, 30); }},
    {"RadMaxAtMost50", "r.dat", "1 120 1 200 0\n", [](State&) {}, List,
     [](const State& s, const TForm1&) { EXPECT_EQ(s.RadMax, 50); }},
    {"RadMaxFromTheUser", "r.dat", "1 120 1 200 0\n",
     [](State& s) {
         // 70 exceeds both half the smaller side (60) and the limit of 50, so the result shows
         // that neither is applied to the user's choice.
         s.UseUserRadMax = true;
         s.UserRadMax = 70;
     },
     List, [](const State& s, const TForm1&) { EXPECT_EQ(s.RadMax, 70); }},
    {"PointListStripJoinsTheLastCell", "p.txt", "0 10.5 0 5 3\n0.2 0.5 1 0\n10.3 2.5 2 0\n10.5 4.99 0 1\n",
     [](State&) {}, Points,
     [](const State& s, const TForm1&) {
         // 10.5 units hold ten whole cells of size 1, and the half cell left over gets no column
         // of its own. The point at x = 10.3 would fall in column 11 and is put in column 10
         // instead; the same holds for x = 10.5, on the bound itself.
         EXPECT_EQ(s.GridNX, 10);
         EXPECT_EQ(s.GridNY, 5);
         EXPECT_EQ(s.PatternGrid[0][10][3], 2);
         EXPECT_EQ(s.PatternGrid[1][10][5], 1);
         EXPECT_EQ(s.PatternGrid[0][1][1], 1);
         EXPECT_EQ(s.PatternGrid[0].size(), 11u);  // no margin beyond GridNX
         EXPECT_EQ(s.CellCategory.size(), 17u);
         // The smallest and largest count over the records: the first counts are 1, 2 and 0.
         EXPECT_EQ(s.MinCount1, 0);
         EXPECT_EQ(s.MaxCount1, 2);
         EXPECT_EQ(s.MaxCount2, 1);
         // RadMax is 5 / 2 cut to a whole number, giving RadMax + 2 elements here and RadMax + 1
         // in ResultBi.
         EXPECT_EQ(s.ResultUni.size(), 4u);  // RadMax 2
         EXPECT_EQ(s.ResultBi.size(), 3u);
     }},
    {"PointListBoundsEncloseThePoints", "p.txt", "0 4 0 4 2\n-2 1 1 0\n3 6 0 1\n", [](State&) {}, Points,
     [](const State& s, const TForm1&) {
         // Points outside the header's bounds widen them: x = -2 lowers XMin from 0 and y = 6
         // raises YMax from 4, so both sides are 6 long. The point (-2, 1) then lies in cell (1,
         // 2), because a point on the line between two cells belongs to the upper one.
         EXPECT_EQ(s.XMin, -2);
         EXPECT_EQ(s.YMax, 6);
         EXPECT_EQ(s.GridNX, 6);
         EXPECT_EQ(s.GridNY, 6);
         EXPECT_EQ(s.PatternGrid[0][1][2], 1);
     }},
    {"ScaledMatrixSumsBlocks", "q.dat", "1 4 1 4\n1 2 3 4\n5 6 7 8\n9 10 11 12\n13 14 -1 16\n",
     [](State& s) { s.CellSize = 2; }, ScaledMatrix,
     [](const State& s, const TForm1&) {
         EXPECT_EQ(s.GridNX, 2);
         EXPECT_EQ(s.GridNY, 2);
         // Each new cell is a 2 by 2 block of the file; the first takes two values from each of
         // the first two rows, 14 in all.
         EXPECT_EQ(s.PatternGrid[1][1][1], 1 + 2 + 5 + 6);
         // The -1 in this block is left out of the sum, which would otherwise be 38 instead of 39.
         EXPECT_EQ(s.PatternGrid[1][2][2], 11 + 12 + 16);
         EXPECT_EQ(s.PatternGrid[1].size(), 9u);
         EXPECT_EQ(s.ResultUni.size(), 9u);  // RadMax 1
         // Unlike ReadDataFile, the scaled reader leaves the cell size that it was given.
         EXPECT_EQ(s.CellSize, 2);
     }},
    // A coded map regridded: the decoded patterns add up, not the codes.
    {"ScaledCodedMatrixAddsTheDecodedPatterns", "q.dat", "1 4 1 4\n7 1 0 0\n1 1 7 0\n0 0 0 0\n7 7 -1 1\n",
     [](State& s) {
         s.CellSize = 2;
         s.DataMode = "standard";
         s.PatternCode11 = s.PatternCode12 = s.PatternCode13 = s.PatternCode14 = 7;
         s.PatternCode21 = s.PatternCode22 = s.PatternCode23 = s.PatternCode24 = 1;
         s.MaskCode1 = s.MaskCode2 = s.MaskCode3 = s.MaskCode4 = -1;
     },
     ScaledMatrix,
     [](const State& s, const TForm1&) {
         // The first block holds the codes 7, 1, 1, 1, which is one point of pattern 1 and three
         // of pattern 2; adding the codes first would give 10, which matches no code. In the last
         // block, 0, 0, -1, 1, the masked cell adds nothing.
         const int p1[2][2] = {{1, 1}, {2, 0}}, p2[2][2] = {{3, 0}, {0, 1}};
         for (int x = 1; x <= 2; ++x)
             for (int y = 1; y <= 2; ++y) {
                 EXPECT_EQ(s.PatternGrid[0][x][y], p1[x - 1][y - 1]) << x << "," << y;
                 EXPECT_EQ(s.PatternGrid[1][x][y], p2[x - 1][y - 1]) << x << "," << y;
             }
     }},
    // Numbers are separated by blanks, tabs or line ends: records may wrap.
    {"MatrixRowsWrapAcrossLines", "w.dat", "1 2 1 6\n7 1 0\n0 1 7\n1 1\t1 1\n1 1\n", [](State&) {}, Matrix,
     [](const State& s, const TForm1&) {
         // Twelve values spread over four lines: the first six (7 1 0 0 1 7) form grid column 1,
         // whatever the line ends, and the tab separates like a blank.
         EXPECT_EQ(s.GridNY, 6);
         EXPECT_EQ(s.PatternGrid[1][1][1], 7);
         EXPECT_EQ(s.PatternGrid[1][1][6], 7);
         EXPECT_EQ(s.PatternGrid[1][2][1], 1);
         EXPECT_EQ(s.PatternGrid[1][2][6], 1);
     }},
    {"ListRecordSplitOverTwoLines", "w.dat", "1 3\n1 3 2\n2 2\n1 0\n3 3 0 1\n", [](State&) {}, List,
     [](const State& s, const TForm1&) {
         // The header itself breaks after its second number, and so does the first record.
         EXPECT_EQ(s.GridNX, 3);
         EXPECT_EQ(s.PatternGrid[0][2][2], 1);
         EXPECT_EQ(s.PatternGrid[1][3][3], 1);
         EXPECT_EQ(s.CountPattern1 + s.CountPattern2, 2);
     }},
    {"PointRecordSplitOverTwoLines", "w.txt", "0 10 0 10 2\n1.5\n2.5 1 0\n3 3 0 1\n", [](State&) {}, Points,
     [](const State& s, const TForm1&) {
         EXPECT_EQ(s.PatternGrid[0][2][3], 1);
         EXPECT_EQ(s.PatternGrid[1][4][4], 1);
     }},
    // A UTF-8 byte-order mark before the first number, as some editors save.
    {"ByteOrderMarkBeforeAList", "bom.dat", "\xEF\xBB\xBF" "1 3 1 3 1\n2 2 1 0\n", [](State&) {}, List,
     [](const State& s, const TForm1&) {
         EXPECT_EQ(s.GridNX, 3);
         EXPECT_EQ(s.PatternGrid[0][2][2], 1);
     }},
    {"ByteOrderMarkBeforeTheKeyOfAnAsciiGrid", "bom.asc", "\xEF\xBB\xBF" "ncols 2\nnrows 1\n\n\n\n\n5 6\n",
     [](State&) {}, Matrix,
     [](const State& s, const TForm1&) {
         // The header key is taken as six characters, so a mark left in front of "ncols" would
         // shift it and spoil the number. The four empty lines stand for the remaining header
         // lines, which are passed over without looking for their keys.
         EXPECT_EQ(s.GridNY, 2);
         EXPECT_EQ(s.PatternGrid[1][1][2], 6);
     }},
    {"ByteOrderMarkBeforeAPointList", "bom.txt", "\xEF\xBB\xBF" "0 4 0 4 1\n1.5 2.5 1 0\n", [](State&) {}, Points,
     [](const State& s, const TForm1&) { EXPECT_EQ(s.PatternGrid[0][2][3], 1); }},
    {"HeaderCoveringEveryCellKeepsTheArea", "h.dat", "0 9 0 9 100\n", [](State&) {}, Header,
     [](const State& s, const TForm1& f) {
         // Ten by ten cells and 100 announced records: each cell can be listed, so the area mode
         // stays as it was.
         EXPECT_EQ(s.GridNX, 10);
         EXPECT_EQ(s.AreaMode, "all");
         EXPECT_FALSE(f.RadioButtonhab.Checked());
     }},
    {"HeaderWithFewerLinesMeansHabitat", "h.dat", "0 9 0 9 99\n", [](State&) {}, Header,
     [](const State& s, const TForm1& f) {
         // With 99 records for 100 cells some cell is missing, so the listed cells are taken as
         // the study area, and the radio buttons follow the setting.
         EXPECT_EQ(s.AreaMode, "habitat");
         EXPECT_TRUE(f.RadioButtonhab.Checked());
         EXPECT_FALSE(f.RadioButtonall.Checked());
     }},
};

TEST_F(ReadersTest, GoodFiles) {
    for (const GoodCase& c : kGoodCases) {
        SCOPED_TRACE(c.name);
        Reset();
        // Reset covers the State only; the header cases also switch the radio buttons, so the form
        // needs its own starting point.
        form.RadioButtonall.SetChecked(true);
        WriteFile(c.file, c.text);
        c.settings(st);
        c.read(form, c.file);
        // The streamed text is evaluated only when the check fails, so front() is not called on an
        // empty log.
        EXPECT_TRUE(script.log.empty()) << script.log.front().text;
        // Keeps a message of a failed case from failing the cases after it too.
        script.log.clear();
        c.check(st, form);
    }
}

TEST_F(ReadersTest, ReadDataFileResetsItsFlagsAndKeepsWhatItDoesNotRead) {
    // The counts 4 and 5 differ from the zeros of the matrix file, so a later check can tell
    // whether the matrix reader overwrote them.
    WriteFile("a.dat", "1 3 1 3 1\n1 1 4 5\n");
    WriteFile("m.dat", "1 3 1 3\n0 0 0\n0 0 0\n0 0 0\n");
    // Leftovers of an earlier run, set so that the reader has to clear them.
    st.MessageResult = 1;
    st.RegridRequested = true;
    st.CellSize = 3;
    ReadDataFile(form, "a.dat", "list");
    EXPECT_EQ(st.MessageResult, 0);
    EXPECT_FALSE(st.RegridRequested);
    EXPECT_EQ(st.CellSize, 1.0);
    st.MarkGrid[2][2] = 9;
    ReadDataFile(form, "a.dat", "list");
    EXPECT_EQ(st.MarkGrid[2][2], 9);  // a list file leaves MarkGrid
    ReadDataFile(form, "m.dat", "matrix");
    EXPECT_EQ(st.CountPattern1, 4);  // a matrix file leaves the counts
    EXPECT_EQ(st.MarkGrid[2][2], 0);

    // With this lock value ReadDataFile keeps the cell size of 2.5 that it would otherwise put
    // back to 1.0.
    st.CellSizeLock = 12345;
    st.CellSize = 2.5;
    ReadDataFile(form, "a.dat", "list");
    EXPECT_EQ(st.CellSize, 2.5);

    st.PointsData = true;
    // An unknown format name is passed over silently: no message, and the counts of the last list
    // file stay.
    ReadDataFile(form, "m.dat", "nonsense");
    EXPECT_EQ(st.CountPattern1, 4);
    EXPECT_TRUE(script.log.empty());
}

TEST_F(ReadersTest, PointListWithoutAllocationKeepsTheGrids) {
    WriteFile("p.txt", "0 3 0 3 1\n1.5 1.5 1 0\n");
    ReadPointListFile(form, "p.txt", true, true);
    st.PatternGrid[1][3][3] = 7;  // reset by the reader: inside 0..GridNX
    // Lies outside the 3 by 3 grid but inside the array, so it survives only if the array is
    // neither replaced nor cleared.
    st.CellCategory[5][5] = 4;
    st.JoinedStatisticMode = true;
    // A length that the reader would not choose for a grid this small, so a resize would show.
    st.ResultUni.assign(40, 1.0);
    ReadPointListFile(form, "p.txt", true, false);
    EXPECT_EQ(st.PatternGrid[1][3][3], 0);
    EXPECT_EQ(st.PatternGrid[0][2][2], 1);
    EXPECT_EQ(st.CellCategory[5][5], 4);
    EXPECT_EQ(st.ResultUni.size(), 40u);  // joined statistics keep their arrays

    // Kept grids that are too small for the new file grow instead of overflowing.
    WriteFile("big.txt", "0 8 0 8 1\n8 8 1 1\n");
    // Allocation is still declined here, but the arrays kept from the 3 by 3 grid cannot hold
    // index 8. The point at (8, 8) sits on the upper bounds and so belongs to the last cell, not
    // to a ninth one.
    ReadPointListFile(form, "big.txt", true, false);
    EXPECT_EQ(st.GridNX, 8);
    EXPECT_EQ(st.PatternGrid[0][8][8], 1);
    EXPECT_EQ(st.StudyMask[8][8], 1);
}

TEST_F(ReadersTest, PointListSizesEnvelopesWhenConfidenceIsChecked) {
    WriteFile("p.txt", "0 6 0 6 1\n1 1 1 0\n");
    // Emptied first, so that the next check shows whether the reader sized it without the box
    // being ticked.
    st.EnvelopeArray1.clear();
    ReadPointListFile(form, "p.txt", true, true);
    EXPECT_TRUE(st.EnvelopeArray1.empty());
    form.CheckBoxConfidence.SetChecked(true);
    ReadPointListFile(form, "p.txt", true, true);
    // RadMax + 1 elements, for the distances 0..3.
    EXPECT_EQ(st.EnvelopeArray4.size(), 4u);  // RadMax 3
}

// ---- What the readers refuse ----------------------------------------------------

struct BadCase {
    const char* name;
    const char* file;  // written unless text is null
    const char* text;
    // Runs after the good file is loaded and before the snapshot is taken, so the settings it
    // changes belong to the state that must stay.
    std::function<void(State&)> prepare;
    std::function<void(TForm1&, const std::string&)> read;
    // Fragments that must each occur in the single message; the wording between them is left open.
    std::vector<std::string> message;  // parts of the message text
};

// Reads the list format through the regridding reader, for the cases about cell sizes and
// positions outside the coarser grid.
auto Scaled = [](TForm1& f, const std::string& n) { ReadScaledDataFile(f, n, "list"); };
auto AllocPoints = [](TForm1& f, const std::string& n) { ReadPointListFile(f, n, false, true); };
auto Nothing = [](State&) {};

const BadCase kBadCases[] = {
    {"MissingFile", "none.dat", nullptr, Nothing, List, {"none.dat", "cannot be opened"}},
    {"NoFileName", "", nullptr, Nothing, List, {"No data file selected!"}},
    {"NoPointFileName", "", nullptr, Nothing, AllocPoints, {"No data file selected!"}},
    {"HeaderWord", "b.dat", "1 10 a 10 3\n", Nothing, List, {"b.dat", "line 1", "\"a\" is not an integer"}},
    {"HeaderReal", "b.dat", "1 10 1 10.5 3\n", Nothing, List, {"line 1", "\"10.5\" is not an integer"}},
    {"HeaderTooShort", "b.dat", "1 10 1 10\n", Nothing, List,
     {"line 1", "expected 5 numbers", "found 4 before the end of the file"}},
    {"NegativeExtent", "b.dat", "5 1 1 10 0\n", Nothing, List, {"line 1", "empty grid of -3 by 10"}},
    {"ZeroExtent", "b.dat", "1 10 5 4 0\n", Nothing, List, {"empty grid of 10 by 0"}},
    {"NegativeLineCount", "b.dat", "1 10 1 10 -2\n", Nothing, List, {"must not be negative"}},
    {"GridTooLarge", "b.dat", "1 10000 1 10000 0\n", Nothing, List, {"10000 by 10000", "limit of 25000000 cells"}},
    {"TooFewNumbers", "b.dat", "1 10 1 10 2\n1 1 1 0\n2 2 1\n", Nothing, List,
     {"b.dat", "line 3: expected 4 numbers (x, y, count1, count2), found 3"}},
    {"FileEndsEarly", "b.dat", "1 10 1 10 3\n1 1 1 0\n", Nothing, List, {"line 3", "found the end of the file"}},
    {"CellBeyondBounds", "b.dat", "1 10 1 10 2\n1 1 1 0\n11 5 1 0\n", Nothing, List,
     {"line 3", "cell (11, 5) lies outside the header's bounds 1..10 by 1..10"}},
    {"CellBelowBounds", "b.dat", "1 10 1 10 1\n0 5 1 0\n", Nothing, List, {"line 2", "cell (0, 5)"}},
    {"MatrixOtherExtension", "b.txt", "1 2 1 2\n1 1\n1 1\n", Nothing, Matrix, {"b.txt", "*.asc", "*.dat"}},
    {"MatrixRowTooShort", "b.dat", "1 2 1 3\n1 2 3\n4 5\n", Nothing, Matrix,
     {"line 3: expected 3 numbers (the values of grid column 2), found 2"}},
    {"MatrixValueWord", "b.dat", "1 2 1 2\n1 x\n1 1\n", Nothing, Matrix, {"line 2", "\"x\" is not an integer"}},
    {"WrappedRecordWordNamesItsLine", "b.dat", "1 2 1 3\n1 2\n3\n4 x 6\n", Nothing, Matrix,
     {"line 4", "\"x\" is not an integer"}},
    {"AsciiHeaderWord", "b.asc", "ncols four\nnrows 3\n\n\n\n\n", Nothing, Matrix,
     {"line 1", "key of 6 characters followed by the number of columns"}},
    {"AsciiZeroRows", "b.asc", "ncols 4\nnrows 0\n\n\n\n\n", Nothing, Matrix, {"empty grid of 0 by 4"}},
    {"PointListNoPoints", "p.txt", "0 10 0 10 0\n", Nothing, AllocPoints, {"p.txt", "line 1", "at least 1"}},
    {"PointListZeroCellSize", "p.txt", "0 10 0 10 1\n1 1 1 0\n", [](State& s) { s.CellSize = 0; }, AllocPoints,
     {"cell size must be greater than 0"}},
    {"PointListNarrowerThanACell", "p.txt", "0 0.5 0 9 1\n0.2 0.2 1 0\n", Nothing, AllocPoints,
     {"less than one cell", "0 by 9"}},
    {"PointListTooFewNumbers", "p.txt", "0 10 0 10 2\n1 1 1 0\n2.5 3.5\n", Nothing, AllocPoints,
     {"line 3: expected 4 numbers (x, y, count1, count2), found 2"}},
    {"PointListHugeGrid", "p.txt", "0 10 0 10 1\n1 1 1 0\n", [](State& s) { s.CellSize = 1e-6; }, AllocPoints,
     {"limit of 25000000 cells"}},
    {"ScaledPositionOutside", "s.dat", "1 4 1 4 2\n1 1 1 0\n9 9 1 0\n", [](State& s) { s.CellSize = 2; }, Scaled,
     {"line 3", "outside the grid of 2 by 2 cells"}},
    {"ScaledNegativeCellSize", "s.dat", "1 4 1 4 0\n", [](State& s) { s.CellSize = -1; }, Scaled,
     {"cell size must be greater than 0"}},
    {"ScaledEmptyGrid", "s.dat", "5 4 1 4 0\n", [](State& s) { s.CellSize = 2; }, Scaled, {"empty grid"}},
    {"ListHeaderWord", "h.dat", "0 9 zero 9 100\n", Nothing, Header, {"line 1", "\"zero\" is not an integer"}},
};

TEST_F(ReadersTest, BadFilesAreRefusedAndThePreviousDataStay) {
    for (const BadCase& c : kBadCases) {
        SCOPED_TRACE(c.name);
        Reset();
        WriteFile("good.dat", kList3);
        // Real data have to be in place first, because a reader that cleared or resized the grids
        // before failing would go unnoticed on an empty state.
        ReadDataFile(form, "good.dat", "list");
        ASSERT_TRUE(script.log.empty());
        c.prepare(st);
        // A full copy of the state, not a reference, so the comparisons below see the values from
        // before the read.
        const State before = st;
        // A null text leaves the file unwritten, for the cases of a missing file and of an empty
        // name.
        if (c.text) WriteFile(c.file, c.text);
        // Set to 0 so that the 1 expected below can only come from this read.
        st.MessageResult = 0;

        c.read(form, c.file);

        // An assertion rather than an expectation, since the lines below index log[0]. It also
        // requires that one failure raises one message, not several.
        ASSERT_EQ(script.log.size(), 1u);
        EXPECT_EQ(script.log[0].caption, "   Error!!   ");
        EXPECT_EQ(script.log[0].buttons, MB_OK);
        for (const std::string& part : c.message)
            EXPECT_NE(script.log[0].text.find(part), std::string::npos) << script.log[0].text;
        EXPECT_EQ(st.MessageResult, 1);
        EXPECT_EQ(st.GridNX, before.GridNX);
        EXPECT_EQ(st.GridNY, before.GridNY);
        EXPECT_EQ(st.RadMax, before.RadMax);
        // Whole grids are compared because some files fail late: CellBeyondBounds has a valid
        // record for cell (1, 1) before the bad one, on a grid as large as the previous one.
        // Storing records as they are read would leave that point behind, with the sizes
        // unchanged.
        EXPECT_EQ(st.PatternGrid, before.PatternGrid);
        EXPECT_EQ(st.StudyMask, before.StudyMask);
        EXPECT_EQ(st.CellCategory, before.CellCategory);
        EXPECT_EQ(st.ResultUni.size(), before.ResultUni.size());
        EXPECT_EQ(st.CountPattern1, before.CountPattern1);
        EXPECT_EQ(st.XMin, before.XMin);
        EXPECT_EQ(st.AreaMode, before.AreaMode);
        script.log.clear();
    }
}

// What a refused word was, as the message shows it: bytes that do not print
// escaped, a whole number out of range named as too large or too small.
TEST_F(ReadersTest, MessagesShowTheWordAsTheFileHoldsIt) {
    struct Case {
        // std::string, not a character pointer as in the tables above, because one of the texts
        // contains a NUL byte.
        std::string name, text;
        std::function<void(TForm1&, const std::string&)> read;
        std::string says;  // after "line N: expected ... numbers (...): "
        int line;
    };
    // The length is given explicitly; built from the literal alone the string would be empty.
    const std::string nul("\0", 1);
    // Bytes that are no valid UTF-8 are escaped, while the accented letter is shown as it is. A
    // byte-order mark is dropped only at the start of a file and elsewhere counts as part of the
    // word. 3000000000 is beyond the 32-bit maximum of 2147483647, and 1e999 beyond the range of a
    // double. Very long words are cut to 40 characters, followed by their full length.
    const std::vector<Case> cases = {
        {"nul.dat", "1 3 1 3 1\n2 3" + nul + " 1 0\n", List, "\"3\\x00\" is not an integer", 2},
        {"control.dat", "1 3 1 3 1\n2 \x01 1 0\n", List, "\"\\x01\" is not an integer", 2},
        {"notutf8.dat", "1 3 1 \xff 1\n", List, "\"\\xff\" is not an integer", 1},
        {"inner_bom.dat", "1 3 \xEF\xBB\xBF" "1 3 1\n", List, "\"\\xef\\xbb\\xbf1\" is not an integer", 1},
        {"accent.dat", "1 3 1 3 \xC3\xA9\n", List, "\"\xC3\xA9\" is not an integer", 1},
        {"large.dat", "1 3 1 3000000000 1\n", List, "3000000000 is too large", 1},
        {"small.dat", "-3000000000 3 1 3 1\n", List, "-3000000000 is too small", 1},
        {"huge.dat", "1 3 1 3 1\n2 2 " + std::string(60, '9') + " 0\n", List,
         "\"" + std::string(40, '9') + "...\" (60 characters) is too large", 2},
        {"value.dat", "1 2 1 1\n1e999\n2\n", [](TForm1& f, const std::string& n) {
             // Matrix values are read as reals in this mode, so 1e999 is refused for its size and
             // not for failing to be an integer.
             f.st.AnalysisMode = "map";
             ReadDataFile(f, n, "matrix");
         },
         "1e999 is too large", 2},
        {"cols.asc", "ncols 3000000000\nnrows 2\n\n\n\n\n", Matrix,
         "followed by the number of columns, but 3000000000 is too large", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        script.log.clear();
        {
            // Binary mode and a stream put the bytes on disk unchanged.
            std::ofstream out(c.name, std::ios::binary);
            out << c.text;
        }
        c.read(form, c.name);
        ASSERT_EQ(script.log.size(), 1u);
        const std::string& text = script.log[0].text;
        EXPECT_NE(text.find("File \"" + c.name + "\", line " + std::to_string(c.line) + ": expected "),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
        // Code that takes the message as a C string would stop at a NUL and lose the rest of the
        // text.
        EXPECT_EQ(text.find(nul), std::string::npos) << "no NUL in a message";
    }
}

// A result file saved again by an editor that puts a byte-order mark first
// restores the same settings.
TEST_F(ReadersTest, AResultFileWithAByteOrderMarkReadsAlike) {
    // A separate State, independent of the fixture's, with the settings that the result file is to
    // carry.
    State r;
    r.AnalysisMode = "pp", r.DataFileName = "plot.dat", r.MethodName = "V-B", r.SimulationCount = 19;
    r.RingWidth = 1, r.NullModel = "12random", r.DataMode = "multiple", r.DataFormat = "list";
    r.AreaMode = "all", r.GridNX = r.GridNY = 10, r.RadMax = 4, r.ResultBaseName = "plain", r.CellSize = 1;
    // ResultBaseName "plain" makes this write plain.res, which is then copied with the mark in
    // front.
    WriteResultFile(r, ResultFileMode::ResultTable);
    WriteFile("marked.res", "\xEF\xBB\xBF" + ReadFile("plain.res"));
    const ResultFileSettings plain = ReadResultFileSettings("plain.res");
    const ResultFileSettings marked = ReadResultFileSettings("marked.res");
    // Compared with the value written, not just with the other reading: two readings that both
    // failed to find the settings would also be equal.
    EXPECT_EQ(marked.dataFileName, "plot.dat");
    EXPECT_EQ(marked.analysisMode, plain.analysisMode);
    EXPECT_EQ(marked.simulationCount, 19);
    EXPECT_EQ(marked.keyword, plain.keyword);
}

}  // namespace
