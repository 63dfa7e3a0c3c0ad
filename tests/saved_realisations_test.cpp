// Saved null-model realisations: file names, point lists, coded matrices,
// object categories, parents, and refused or failing names.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/saved_realisations.h"
#include "platform/errors.h"
#include "platform/pascal.h"
#include "support/app_test.h"
#include "model/app.h"

namespace {

// Every test starts from this small grid and sets only the data mode, boxes and names it needs.
// The expected files are spelled out in full, so changing a cell here changes the row counts,
// matrices and point lists expected below.
struct SavedRealisationsTest : AppTest {
    void SetUp() override {
        AppTest::SetUp();
        // A 3 x 2 grid; cell (3,1) lies outside the study area. Pattern 1 in
        // (1,1) twice and (2,2), pattern 2 in (2,2) and (3,2).
        State& s = st();
        s.GridNX = 3, s.GridNY = 2;
        // Cells count from 1, so each grid is one longer than its range: indices 0 to 3 for x and
        // 0 to 2 for y. The pattern layer counts from 0, so PatternGrid[0] holds pattern 1 and
        // PatternGrid[1] pattern 2.
        SetLength(s.PatternGrid, 2, 4, 3);
        SetLength(s.PatternGridCopy, 2, 4, 3);
        SetLength(s.StudyMask, 4, 3);
        SetLength(s.MarkGrid, 4, 3);
        for (int x = 1; x <= 3; ++x)
            for (int y = 1; y <= 2; ++y) s.StudyMask[x][y] = 1;
        s.StudyMask[3][1] = 0;
        s.PatternGrid[0][1][1] = 2;
        s.PatternGrid[0][2][2] = 1;
        s.PatternGrid[1][2][2] = 1;
        s.PatternGrid[1][3][2] = 1;
        s.MarkGrid[1][1] = 5;
        s.MarkGrid[2][2] = 12;
        s.NullModel = "12random";
        s.AreaMode = "rectangle";
        s.AnalysisMode = "pp";
    }
    // The file up to the settings block that follows the empty line.
    static std::string Head(const std::string& file, const std::string& lastLine) {
        // When lastLine is not found the whole file is returned, so the comparison that follows
        // fails and shows everything that was written.
        const std::string text = ReadFile(file);
        const auto end = text.find(lastLine);
        return end == std::string::npos ? text : text.substr(0, end + lastLine.size());
    }
};

TEST_F(SavedRealisationsTest, NothingWithoutAnyBox) {
    // Names typed in every box, every data form: no box ticked, no file.
    f().CheckBoxEmptyCells.SetChecked(true);
    // Each box has its own name, so a file written by mistake would tell which box it came from.
    f().EditMSaveNullModel.SetText("mm");
    f().EditHSaveNullModel.SetText("hh");
    f().EditSSaveNullModel.SetText("ss");
    for (const char* mode : {"standard", "multiple", "points"}) {
        SCOPED_TRACE(mode);
        st().DataMode = mode;
        SaveNullModelPattern(f(), 3);
        EXPECT_TRUE(std::filesystem::is_empty("."));
        EXPECT_TRUE(f().CheckBoxEmptyCells.Checked());
        EXPECT_FALSE(st().SaveAsInteger);
    }
    // The same realisation with a box ticked is written: the fixture holds one.
    st().DataMode = "multiple";
    // Without this counter-check the loop above would also pass if the fixture had nothing to
    // save.
    f().CheckBoxSSaveNullModel.SetChecked(true);
    SaveNullModelPattern(f(), 3);
    EXPECT_TRUE(std::filesystem::exists("ss_3.dat"));
}

TEST_F(SavedRealisationsTest, PointListRowsWithAndWithoutEmptyCells) {
    st().DataMode = "multiple";
    f().CheckBoxSSaveNullModel.SetChecked(true);
    f().CheckBoxMSaveNullModel.SetChecked(true);
    f().EditMSaveNullModel.SetText("mm");
    f().EditSSaveNullModel.SetText("ss");  // the last box on names the file
    SaveNullModelPattern(f(), 2);
    EXPECT_FALSE(std::filesystem::exists("mm_2.dat"));
    // The base name is the typed name, an underscore and the realisation number, here "ss" and 2.
    EXPECT_EQ(st().OutputBaseName, "ss_2");
    EXPECT_TRUE(st().SaveAsInteger);
    // Three cells hold a point: (1,1), (2,2) and (3,2). The same count ends the header line, after
    // the ranges 1 to 3 and 1 to 2, and each row gives x, y and the counts of patterns 1 and 2.
    EXPECT_EQ(st().DataCellCount, 3);
    const std::string text = ReadFile("ss_2.dat");
    EXPECT_EQ(text.substr(0, text.find("\n\n") + 2),
              "1 3 1 2  3\n"
              "   1    1  2  0\n"
              "   2    2  1  1\n"
              "   3    2  0  1\n"
              "\n");
    EXPECT_GT(text.size(), 60u) << "the settings block follows";

    st().AreaMode = "habitat";  // every study-area cell is a row
    SaveNullModelPattern(f(), 0);
    // The save itself ticks the box in this mode; the test never does. The grid has 6 cells and
    // one is masked, which leaves 5 rows, two of them with zero counts.
    EXPECT_TRUE(f().CheckBoxEmptyCells.Checked());
    EXPECT_EQ(st().DataCellCount, 5);
    const std::string all = ReadFile("ss_0.dat");
    EXPECT_EQ(all.substr(0, all.find("\n\n") + 2),
              "1 3 1 2  5\n"
              "   1    1  2  0\n"
              "   1    2  0  0\n"
              "   2    1  0  0\n"
              "   2    2  1  1\n"
              "   3    2  0  1\n"
              "\n");
}

TEST_F(SavedRealisationsTest, CodedMatrixAndCategoriesOfASimulation) {
    st().DataMode = "standard";
    f().CheckBoxSSaveNullModel.SetChecked(true);
    f().EditSSaveNullModel.SetText("cm");
    SaveNullModelPattern(f(), 0);
    EXPECT_FALSE(std::filesystem::exists("m_cm_0.dat")) << "the observed data get no category file";
    SaveNullModelPattern(f(), 4);
    // Each line is one x and each column one y. Cell (2,2) holds both patterns and gets 3, (3,2)
    // holds only pattern 2 and gets 2, and the masked (3,1) gets -1.
    const std::string matrix =
        "1 3 1 2\n"
        "  0   0 \n"
        "  0   3 \n"
        " -1   2 \n"
        "\n"
        "solo pattern 1 in cell: 1\n"
        "solo pattern 2 in cell: 2\n"
        "pattern 1 and pattern 2 in cell: 3\n"
        "mask: -1";
    EXPECT_EQ(Head("cm_4.dat", "mask: -1"), matrix);
    EXPECT_EQ(Head("cm_0.dat", "mask: -1"), matrix);
    // The second file takes its numbers from MarkGrid, 5 in (1,1) and 12 in (2,2), in the same
    // layout of x down and y across.
    EXPECT_EQ(Head("m_cm_4.dat", "Categories of null model"),
              "1 3 1 2\n"
              "     5       0  \n"
              "     0      12  \n"
              "     0       0  \n"
              "\n"
              "Categories of null model");
    // Head stops at the heading, so this asks for at least 21 more characters after it, without
    // fixing the wording.
    EXPECT_GT(ReadFile("m_cm_4.dat").size(), Head("m_cm_4.dat", "Categories of null model").size() + 20);
    // Two files were written, and the name left in the state is that of the category file.
    EXPECT_EQ(st().OutputBaseName, "m_cm_4");
}

TEST_F(SavedRealisationsTest, ClusterPointsAndParentsWithinTheirCells) {
    st().DataMode = "points";
    st().NullModel = "cluster1";
    st().NumParents1 = 1;
    SetLength(st().Parents, 2, 2);
    // Parents[0] holds the x values and Parents[1] the y values, so the parents are (2,1) and
    // (3,2). Both are expected in the file although NumParents1 is 1.
    st().Parents[0] = {2, 3};
    st().Parents[1] = {1, 2};
    f().CheckBoxHSaveNullModel.SetChecked(true);
    f().EditHSaveNullModel.SetText("cl");
    SaveNullModelPattern(f(), 1);

    TextReader in("cl_1.dat");
    EXPECT_EQ(in.ReadInt(), 0);
    EXPECT_EQ(in.ReadInt(), 3);
    EXPECT_EQ(in.ReadInt(), 0);
    EXPECT_EQ(in.ReadInt(), 2);
    const long long n = in.ReadInt();
    EXPECT_EQ(n, 3 + 2) << "three points of pattern 1, two parents";
    // One column for each expected row: the double point of (1,1) twice, then (2,2), then the two
    // parents. The kind is 1 for a point and 0 for a parent.
    const int cellX[] = {1, 1, 2, 2, 3}, cellY[] = {1, 1, 2, 1, 2}, kind[] = {1, 1, 1, 0, 0};
    double firstJx = 0;
    for (int i = 0; i < n; ++i) {
        const double x = in.ReadReal(), y = in.ReadReal();
        EXPECT_GE(x, cellX[i] - 1.0) << i;
        // A point lies between the lower edge of its cell and 0.01 short of the upper one: for
        // cell 3 that is 2.00 to 2.99. The 1e-9 allows for rounding when the text is read back.
        EXPECT_LE(x, cellX[i] - 0.01 + 1e-9) << i;
        EXPECT_GE(y, cellY[i] - 1.0) << i;
        EXPECT_LE(y, cellY[i] - 0.01 + 1e-9) << i;
        if (i == 0) firstJx = x;
        if (i == 1) EXPECT_EQ(x, firstJx) << "points of one cell share the jitter";
        // The reader moves on with each call, so both integers must be read in every pass, or the
        // next row would start in the wrong column.
        EXPECT_EQ(in.ReadInt(), kind[i]);
        EXPECT_EQ(in.ReadInt(), 0);
    }
    const std::string text = ReadFile("cl_1.dat");
    const std::string list = "\n List of parents \n   2    1  1   0\n   3    2  1   0\n";
    // A shorter text would make the subtraction below wrap around and substr throw, so the test
    // stops here first.
    ASSERT_GE(text.size(), list.size());
    EXPECT_EQ(text.substr(text.size() - list.size()), list);
}

TEST_F(SavedRealisationsTest, UnsafeNameIsRefusedAndUnwritableFileFails) {
    st().DataMode = "multiple";
    f().CheckBoxMSaveNullModel.SetChecked(true);
    for (const char* name : {"../escape", "sub/dir", ""}) {
        // The log is emptied for each name, so the count of one below belongs to this name alone.
        script.log.clear();
        f().EditMSaveNullModel.SetText(name);
        EXPECT_THROW(SaveNullModelPattern(f(), 1), ActionStopped) << name;
        ASSERT_EQ(script.log.size(), 1u) << name;
        EXPECT_NE(script.log[0].text.find("not a plain file name"), std::string::npos);
    }
    EXPECT_TRUE(std::filesystem::is_empty("."));
    EXPECT_FALSE(std::filesystem::exists("../escape_1.dat"));

    f().EditMSaveNullModel.SetText("blocked");
    // A directory that already has the file's name keeps the file from being opened. The name
    // itself is acceptable, so the error is a FileError and not the ActionStopped of a refused
    // name.
    std::filesystem::create_directory("blocked_1.dat");
    EXPECT_THROW(SaveNullModelPattern(f(), 1), FileError);
}

TEST_F(SavedRealisationsTest, MissingGrandparentsFailAndThePatternsComeBack) {
    st().DataMode = "points";
    st().NullModel = "cluster22";
    f().RadioButtonBiDoubleCluster.SetChecked(true);
    f().CheckBoxMSaveNullModel.SetChecked(true);
    // This copy is taken before the save, so the last check shows that a save which fails leaves
    // the pattern grid as it was.
    const Grid3<int> before = st().PatternGrid;
    EXPECT_THROW(SaveNullModelPattern(f(), 1), FileError);
    EXPECT_EQ(st().PatternGrid, before);
}

}  // namespace
