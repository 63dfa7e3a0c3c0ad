// Export of the map, index and intensity grids as list, matrix and ArcView files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "runs/grid_export.h"
#include "support/temp_dir.h"
#include "model/app.h"

namespace {

// Saves a small in-memory grid through SaveGridFile and compares the resulting text files with
// literal expected text. SetUp fills the state once per test; each test then changes mode,
// orientation or number format, saves, and reads the file back. One test goes through the save
// panel instead and checks the controls and the script's log. State carries over from one save to
// the next within a test, so the order of saves matters, and a name used twice has to go through
// Resave, which queues the answer to the question about replacing the file.
struct GridExportTest : TempDirTest {
    HeadlessScript script;
    // Members are initialised in the order of their declaration: the hooks take the script, and f
    // and st refer into the app, so these lines cannot change places.
    App app{MakeHeadlessHooks(script)};
    TForm1& f = *app.Form1;
    State& st = app.st;

    // A 3 x 2 grid; cell (3, 2) lies outside the study area (weight -1 in the
    // value grid, whose cell (2, 1) is outside as well).
    // Pattern 1: (1,1) 1, (2,1) 2; pattern 2: (1,1) 1, (1,2) 1.
    // CellValue = x + y / 10; value layer = x + y / 4.
    void SetUp() override {
        TempDirTest::SetUp();
        st.GridNX = 3;
        st.GridNY = 2;
        st.CellSize = 2.5;
        // Cells are numbered from 1, so each dimension is one larger than the grid and index 0
        // stays unused.
        SetLength(st.PatternGrid, 2, 4, 3);
        SetLength(st.StudyMask, 4, 3);
        SetLength(st.CellValue, 4, 3);
        SetLength(st.CellData, 2, 4, 3);
        for (int x = 1; x <= 3; ++x)
            for (int y = 1; y <= 2; ++y) {
                st.StudyMask[x][y] = 1;
                st.CellValue[x][y] = x + y / 10.0;
                st.CellData[1][x][y] = x + y / 4.0;
            }
        st.StudyMask[3][2] = 0;
        // The mask leaves out one cell and the weight layer two, so the pattern and index lists of
        // mode "hom" count 5 cells and the value lists of mode "map" count 4.
        st.CellData[0][3][2] = -1;
        st.CellData[0][2][1] = -1;
        st.PatternGrid[0][1][1] = 1;
        st.PatternGrid[0][2][1] = 2;
        st.PatternGrid[1][1][1] = 1;
        st.PatternGrid[1][1][2] = 1;
        st.AnalysisMode = "hom";
        st.MapOrientation = 1;
    }
    void ValueMode() {
        st.AnalysisMode = "map";
        f.RadioButtonPointPattern.SetChecked(false);
    }
    // A save under a name used before: the user answers Yes to replace it.
    void Resave(int format, const std::string& name, const std::string& kind) {
        // The answer has to be queued before the save, which takes it while running. An answer
        // left over means that the question never came.
        script.answers.push_back(IDYES);
        SaveGridFile(f, format, name, kind);
        ASSERT_TRUE(script.answers.empty()) << name << " was not asked about";
    }
    std::string Header() const { return "xllcorner 1\nyllcorner 1\ncellsize  1\nnodata_value -9999\n"; }
};

TEST_F(GridExportTest, PatternListsWithAndWithoutEmptyCells) {
    f.CheckBoxEmptyCells.SetChecked(false);
    SaveGridFile(f, 1, "m", "map");
    EXPECT_EQ(ReadFile("m.dat"),
              "1 3 1 2  3\n"
              "   1    1  1   1\n"
              "   1    2  0   1\n"
              "   2    1  2   0\n");
    EXPECT_EQ(st.DataCellCount, 3);
    EXPECT_EQ(st.IntFileBase, "m");

    SaveGridFile(f, 1, "i", "index");
    EXPECT_EQ(ReadFile("i.dat"),
              "1 3 1 2  5\n"
              "   1    1 1   1.100000\n"
              "   1    2 1   1.200000\n"
              "   2    1 1   2.100000\n"
              "   2    2 1   2.200000\n"
              "   3    1 1   3.100000\n");

    // The check box works differently for the two kinds. For "map" it adds the study cells without
    // points, 3 lines becoming 5; for "index", which already lists the 5 study cells, it adds the
    // outside cell with the value -1, giving 6.
    f.CheckBoxEmptyCells.SetChecked(true);
    Resave(1, "m", "map");
    EXPECT_EQ(ReadFile("m.dat"),
              "1 3 1 2  5\n"
              "   1    1  1   1\n"
              "   1    2  0   1\n"
              "   2    1  2   0\n"
              "   2    2  0   0\n"
              "   3    1  0   0\n");
    Resave(1, "i", "index");
    const std::string index = ReadFile("i.dat");
    EXPECT_EQ(index.substr(0, index.find('\n')), "1 3 1 2  6");
    EXPECT_NE(index.find("\n   3    2 1   -1\n"), std::string::npos) << index;
}

TEST_F(GridExportTest, PatternMatrixAndArcView) {
    SaveGridFile(f, 2, "mx", "map");  // two points of pattern 1 in a cell: code 0
    EXPECT_EQ(ReadFile("mx.dat"), "1 3 1 2\n  3   2 \n  0   0 \n  0  -1 \n");
    SaveGridFile(f, 2, "ix", "index");
    EXPECT_EQ(ReadFile("ix.dat"), "1 3 1 2\n 1.1000   1.2000  \n 2.1000   2.2000  \n 3.1000   3.2000  \n");

    st.MapOrientation = 2;  // transposed: columns run along y
    st.SaveAsInteger = false;
    SaveGridFile(f, 3, "a", "index");
    EXPECT_EQ(ReadFile("a.asc"), "ncols 2\nnrows 3\n" + Header() + "1.10 \n1.20 \n2.10 \n2.20 \n3.10 \n-9999\n");
    // With orientation 1 the x index runs fastest. The map holds the counts of pattern 1 alone:
    // cell (1,2), which has just a point of pattern 2, is written as 0.
    st.SaveAsInteger = true;
    st.MapOrientation = 1;
    Resave(3, "a", "map");
    EXPECT_EQ(ReadFile("a.asc"), "ncols 3\nnrows 2\n" + Header() + "  1 \n  2 \n  0 \n  0 \n  0 \n-9999\n");
}

TEST_F(GridExportTest, ArcViewOrientationsPlaceCornersOfATenByFiveGrid) {
    st.GridNX = 10;
    st.GridNY = 5;
    SetLength(st.PatternGrid, 2, 11, 6);
    SetLength(st.StudyMask, 11, 6);
    SetLength(st.CellValue, 11, 6);
    for (int x = 1; x <= 10; ++x)
        for (int y = 1; y <= 5; ++y) {
            st.StudyMask[x][y] = 1;
            // The value names its cell: 905 is x = 9, y = 5. The first value therefore shows the
            // starting corner and the second the axis that runs fastest; code 3 starts 1005, 905,
            // so x runs down from the far corner.
            st.CellValue[x][y] = 100 * x + y;
        }
    st.SaveAsInteger = true;
    struct Case {
        int code, cols, first, second, last;
    };
    const Case cases[] = {{1, 10, 101, 201, 1005}, {2, 5, 101, 102, 1005},  {3, 10, 1005, 905, 101},
                          {4, 5, 1005, 1004, 101}, {5, 10, 1001, 901, 105}, {6, 5, 105, 104, 1001},
                          {7, 10, 105, 205, 1001}, {8, 5, 1001, 1002, 105}};
    for (const Case& c : cases) {
        st.MapOrientation = c.code;
        // Nothing is there to replace on the first save, so no question comes and the check in
        // Resave would fail.
        if (c.code == 1)
            SaveGridFile(f, 3, "o", "index");
        else
            Resave(3, "o", "index");
        const std::string t = ReadFile("o.asc");
        const int rows = 50 / c.cols;
        EXPECT_EQ(t.substr(0, t.find("xll")),
                  "ncols " + std::to_string(c.cols) + "\nnrows " + std::to_string(rows) + "\n")
            << c.code;
        // No cell of this grid is outside, so the first "-9999" is the header's; the 6 skips its
        // five characters and the line break.
        const std::string values = t.substr(t.find("-9999\n") + 6);
        const std::string head = std::to_string(c.first) + " \n" + std::to_string(c.second) + " \n";
        const std::string tail = "\n" + std::to_string(c.last) + " \n";
        EXPECT_EQ(values.substr(0, head.size()), head) << c.code;
        EXPECT_EQ(values.substr(values.size() - tail.size()), tail) << c.code;
        EXPECT_EQ(std::count(values.begin(), values.end(), '\n'), 50) << c.code;
    }
}

TEST_F(GridExportTest, ValueGridsIntegerRealAndOutsideCells) {
    ValueMode();
    // Halves are rounded up here: 1.5 becomes 2 and 2.5 becomes 3, which rounding to even would
    // turn into 2.
    f.RadioButtonInteger.SetChecked(true);
    SaveGridFile(f, 1, "v", "map");
    EXPECT_EQ(ReadFile("v.dat"),
              "1 3 1 2  4\n"
              "   1    1 1     1 \n"
              "   1    2 1     2 \n"
              "   2    2 1     3 \n"
              "   3    1 1     3 \n");
    EXPECT_DOUBLE_EQ(st.CellValue[2][2], 2.5) << "the map layer is copied into CellValue";
    f.RadioButtonreal.SetChecked(true);
    Resave(1, "v", "map");
    EXPECT_NE(ReadFile("v.dat").find("   1    1 1 1.2500 \n"), std::string::npos);

    st.SaveAsInteger = false;
    // An "index" save writes CellValue, which holds the value layer since the "map" saves above.
    // Without them cell (1,1) would read 1.10 instead of 1.25.
    SaveGridFile(f, 2, "vm", "index");
    EXPECT_EQ(ReadFile("vm.dat"), "1 3 1 2\n1.25 1.50 \n -1 2.50 \n3.25  -1 \n");
    SaveGridFile(f, 3, "va", "index");
    EXPECT_EQ(ReadFile("va.asc"),
              "ncols 3\nnrows 2\n" + Header() + "1.250 \n-9999\n3.250 \n1.500 \n2.500 \n-9999\n");
}

TEST_F(GridExportTest, IntensityFileIsScaledAndNamedAfterTheRadius) {
    f.EditHomRadius.SetText(" 10 ");
    // Values are divided by this maximum: cell (3,1) holds 3.1, and 3.1 / 3.2 = 0.96875.
    st.CellValueMax = 3.2;
    SaveGridFile(f, 1, "int_plot", "inhom");
    EXPECT_EQ(st.IntFileBase, "int_plot_R_10");
    const std::string t = ReadFile("int_plot_R_10.int");
    EXPECT_EQ(t.substr(0, t.find('\n')), "1 3 1 2  5    2.5000");
    EXPECT_NE(t.find("   3    1 1   0.968750\n"), std::string::npos) << t;
    EXPECT_NE(t.find("\n\n\n"), std::string::npos) << "the settings block follows after two empty lines";
}

TEST_F(GridExportTest, SavePanelRefusesUnsafeNamesAndReportsUnwritableFiles) {
    f.ButtonSaveIndex.UserClick();
    EXPECT_TRUE(f.RadioButtonreal.Checked());
    EXPECT_EQ(st.MapKind, "index");
    for (const char* bad : {"../up", "sub/x", ""}) {
        f.Edit1.SetText(bad);
        f.Button4.UserClick();
        EXPECT_TRUE(f.PanelSaveMap.Visible()) << bad;
    }
    EXPECT_EQ(script.log.size(), 3u);
    EXPECT_FALSE(std::filesystem::exists("../up.dat"));

    // A directory that already has the target name makes opening the file fail, whatever rights
    // the user running the test has.
    std::filesystem::create_directory("blocked.dat");
    f.Edit1.SetText("blocked");
    f.Button4.UserClick();
    EXPECT_EQ(script.log.size(), 4u) << "the file error is shown";
    EXPECT_TRUE(std::filesystem::is_directory("blocked.dat"));
    EXPECT_TRUE(f.PanelSaveMap.Visible());

    f.RadioButton10.UserClick();
    EXPECT_FALSE(f.CheckBoxEmptyCells.Visible());
    f.Edit1.SetText("good");
    f.Button4.UserClick();
    EXPECT_TRUE(std::filesystem::exists("good.asc"));
    EXPECT_FALSE(f.PanelSaveMap.Visible());
    f.RadioButton8.UserClick();
    EXPECT_TRUE(f.CheckBoxEmptyCells.Visible()) << "list format in mode hom";
}

}  // namespace
