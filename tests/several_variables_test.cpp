// Running means of several variables: column names, the split, the joined
// table and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "grid/several_variables.h"
#include "platform/errors.h"
#include "support/app_test.h"

namespace {

// getline ends a line at each newline, so a newline at the end of the text adds no empty line, and
// an empty text gives an empty vector. A row count plus one header is therefore the size to expect
// of a table.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// Commas become blanks and the line is then read number by number until the first word that is no
// number. The comma that closes a table row adds nothing, while a word in the middle cuts the
// result short; the size check in the tests of the table catches that.
std::vector<double> Numbers(const std::string& line) {
    std::vector<double> v;
    std::string s = line;
    for (char& c : s)
        if (c == ',') c = ' ';
    std::istringstream in(s);
    for (double d; in >> d;) v.push_back(d);
    return v;
}

// The second argument is the number of smoothed variables k. Index 0 of the result stays empty so
// that names count from 1: x, y, the carried column, then k more. For k = 2 that makes six
// entries.
TEST(SplitVariableNamesTest, TabsBlanksAndLongNames) {
    const std::vector<std::string> want{"", "x", "y", "id", "a", "b"};
    EXPECT_EQ(SplitVariableNames("x\ty\tid\ta\tb", 2), want);
    // The sixth field, "c" with its carriage return, lies past index 5, the last name that k = 2
    // asks for.
    EXPECT_EQ(SplitVariableNames("x\ty\tid\ta\tb\tc\r", 2), want) << "further fields ignored";
    EXPECT_EQ(SplitVariableNames("   x  y id    a   b", 2), want);
    // Four words have to fill five names for k = 2: x, y, id and a are taken in turn, and the
    // missing fifth is "a" again.
    EXPECT_EQ(SplitVariableNames("x y id a", 2), (std::vector<std::string>{"", "x", "y", "id", "a", "a"}))
        << "the last word repeats";
    // With k = 0 the last name is at index 3, the carried column. Its 26 letters are cut to the
    // first 20, and the tab-separated line below must be cut alike.
    EXPECT_EQ(SplitVariableNames("x y abcdefghijklmnopqrstuvwxyz", 0)[3], "abcdefghijklmnopqrst");
    EXPECT_EQ(SplitVariableNames("x\ty\tabcdefghijklmnopqrstuvwxyz", 0)[3], "abcdefghijklmnopqrst");
}

struct SeveralVariablesTest : AppTest {
    // Rows x = 1..nx (from 10), y = 1..ny (from 20), id, a = x * y, b = x - 2y.
    static std::string File(int rows, int ny, const std::string& names = "x\ty\tid\ta\tb") {
        std::ostringstream s;
        // The first line starts with the row count and the second holds the names, so data row n
        // (from 0) is line n + 3 of the file. The refusals that name a line count this way.
        s << rows << " rows\n" << names << "\n";
        for (int n = 0; n < rows; ++n) {
            // y runs fastest. With ny = 7, n = 8 gives x = 10 + 1 = 11 and y = 20 + 1 = 21. If
            // rows is no multiple of ny, the last x has fewer cells: 99 rows with ny = 10 end at x
            // = 19, y = 28.
            const int x = 10 + n / ny, y = 20 + n % ny;
            s << x << " " << y << " " << n + 1 << " " << x * y << " " << x - 2 * y << "\n";
        }
        return s.str();
    }
    // One complete run through the form, with k smoothed variables and the radii rmin to rmax. The
    // ASSERT inside leaves only this helper when the file is not in the list; the calling test
    // goes on, and its own checks must then fail.
    void Run(const std::string& file, int k, int rmin, int rmax, bool ring = true) {
        f().FileListBox1.SetLeftOut(nullptr);  // "V2.dat" as data: the run's own check refuses it
        f().FileListBox1.Refresh();
        ASSERT_TRUE(f().FileListBox1.UserSelect(file));
        f().RadioButtonRunningMean.UserClick();
        f().RadioButtonSpecial.UserClick();
        (ring ? f().RadioButtonRing : f().RadioButtonCircle).UserClick();
        f().EditNoVariables.SetText(std::to_string(k));
        f().EditRmin.SetText(std::to_string(rmin));
        f().EditRmax.SetText(std::to_string(rmax));
        // The table of the run before is not asked about: each run writes it anew.
        std::filesystem::remove(f().EditNameRM.Text() + ".dat");
        // Cleared after the settings and just before the start, so that Texts() holds only what
        // the start itself reports.
        script.log.clear();
        f().ButtonStart.UserClick();
    }
    // Tests stream Texts()[0] after asserting that the list is empty. GoogleTest evaluates that
    // part only when the assertion fails, and then a first element exists.
    std::vector<std::string> Texts() const {
        std::vector<std::string> t;
        for (const auto& b : script.log) t.push_back(b.text);
        return t;
    }
};

// The mean of a column over the rows in the ring or circle, cell by cell.
double Mean(const std::map<std::pair<int, int>, double>& cells, int x, int y, bool ring, int r) {
    // The reference value is computed straight from the definition. Only cells in the map are
    // counted, so at the border the mean is over fewer cells. For x * y at cell (1, 1), ring 1
    // holds 220, 210 and 231, which gives 661 / 3 = 220.333.
    double sum = 0;
    int n = 0;
    for (const auto& [c, v] : cells) {
        const int dx = c.first - x, dy = c.second - y;
        // A shortcut only: a cell more than r away along one axis has a distance of at least r +
        // 1, which both tests below would drop too.
        if (std::abs(dx) > r || std::abs(dy) > r) continue;
        const double d = std::sqrt(double(dx * dx + dy * dy));
        // A ring is one cell wide and leaves out its centre from r = 1 on: r = 1 takes the
        // distances 1 and 1.414, thus eight cells, and r = 2 takes 2 and 2.236, thus twelve.
        // Whole-numbered cells never lie exactly r + 0.5 apart, so the strict bounds leave no
        // doubtful case. A circle includes its centre.
        if (ring ? !(r - 0.5 < d && d < r + 0.5) : d > r) continue;
        sum += v;
        ++n;
    }
    // No cell in reach gives the marker -9999 and not a division by zero.
    return n > 0 ? sum / n : -9999;
}

TEST_F(SeveralVariablesTest, TheJoinedTableHoldsTheRunningMeanOfEveryColumn) {
    // 35 rows with 7 to each x make a full grid of 5 x 7 cells, x 10 to 14 and y 20 to 26.
    WriteFile("multi.dat", File(35, 7));
    Run("multi.dat", 2, 1, 2);
    ASSERT_TRUE(Texts().empty()) << Texts()[0];
    // The split writes one file per value column, the carried "id" included. "id" is V1, so the
    // smoothed columns a and b are V2 and V3.
    for (const char* file : {"id.dat", "a.dat", "b.dat"}) EXPECT_TRUE(std::filesystem::exists(file)) << file;
    EXPECT_EQ(ReadFile("V1.dat"), "") << "emptied work file";
    EXPECT_EQ(ReadFile("V2_R1.txt"), "");
    // The header of a column file holds the smallest and largest x, the smallest and largest y,
    // and the number of rows.
    EXPECT_EQ(Lines(ReadFile("a.dat"))[0], "        10          14          20          26          35");
    EXPECT_EQ(Lines(ReadFile("a.dat"))[1], "        10          20  1             200.00000");
    const std::vector<std::string> table = Lines(ReadFile("test.dat"));
    ASSERT_EQ(table.size(), 36u);
    EXPECT_EQ(table[0], "x,  y,  id,  a_R1,  a_R2,  b_R1,  b_R2,  ");
    std::map<std::pair<int, int>, double> a, b;
    for (int n = 0; n < 35; ++n) {
        const int x = 10 + n / 7, y = 20 + n % 7;
        // Both maps are keyed by cells counted from 1, so the smallest coordinates 10 and 20
        // become cell (1, 1). The lookups below must shift by the same 9 and 19.
        a[{x - 9, y - 19}] = x * y;
        b[{x - 9, y - 19}] = x - 2 * y;
    }
    for (int n = 0; n < 35; ++n) {
        const std::vector<double> v = Numbers(table[n + 1]);
        ASSERT_EQ(v.size(), 7u) << table[n + 1];
        const int x = 10 + n / 7, y = 20 + n % 7;
        EXPECT_EQ(v[0], x);
        EXPECT_EQ(v[1], y);
        EXPECT_EQ(v[2], n + 1);
        for (int r = 1; r <= 2; ++r) {
            // Columns 0 to 2 are x, y and id. The radii of a follow at 3 and 4 and those of b at 5
            // and 6, hence 2 + r and 4 + r. The tolerance 5e-5 is half a unit of the fourth
            // decimal.
            EXPECT_NEAR(v[2 + r], Mean(a, x - 9, y - 19, true, r), 5e-5) << x << "," << y << " r " << r;
            EXPECT_NEAR(v[4 + r], Mean(b, x - 9, y - 19, true, r), 5e-5) << x << "," << y << " r " << r;
        }
    }
    // Pins the layout of the table: three fields of 15 characters, each with its comma, make 48.
    EXPECT_EQ(table[1].substr(0, 48), "             10,             20,              1,");
    EXPECT_EQ(f().EditRmin.Text(), "1");
    EXPECT_EQ(f().EditRmax.Text(), "2");
    // While the means of a column are computed, the state names that column's work file as the
    // data file. The name must be put back at the end.
    EXPECT_EQ(st().DataFileName, "multi.dat") << "the next run splits the same file";
}

TEST_F(SeveralVariablesTest, RowCountsAroundBlocksOfAHundred) {
    f().CheckBoxDeleteTemp.UserClick();  // keep the work files
    for (int rows : {99, 100, 101, 200, 250}) {
        SCOPED_TRACE(rows);
        WriteFile("rows.dat", File(rows, 10));
        std::filesystem::remove("test.dat");  // the table of the row count before
        // Circles instead of rings, so the column and the work file carry C1 in their names where
        // the test above has R1.
        Run("rows.dat", 1, 1, 1, false);
        ASSERT_TRUE(Texts().empty()) << Texts()[0];
        const std::vector<std::string> table = Lines(ReadFile("test.dat"));
        ASSERT_EQ(table.size(), static_cast<std::size_t>(rows) + 1);
        EXPECT_EQ(table[0], "x,  y,  id,  a_C1,  ");
        const std::vector<double> last = Numbers(table.back());
        // The last row shows whether a block was cut off. For 101 rows it is n = 100, hence x = 20
        // and y = 20, a single cell in its x; for 250 rows it is x = 34 and y = 29.
        EXPECT_EQ(last[0], 10 + (rows - 1) / 10);
        EXPECT_EQ(last[1], 20 + (rows - 1) % 10);
        EXPECT_EQ(last[2], rows);
        EXPECT_NE(ReadFile("V1.dat"), "") << "kept";
        EXPECT_NE(ReadFile("V2_C1.txt"), "");
    }
}

TEST_F(SeveralVariablesTest, NoSmoothedVariableKeepsTheRadii) {
    WriteFile("multi.dat", File(12, 4));
    // With k = 0 only the carried column reaches the table. The radii 3 and 4 are not needed for
    // it, but the fields must still show them afterwards.
    Run("multi.dat", 0, 3, 4);
    ASSERT_TRUE(Texts().empty()) << Texts()[0];
    EXPECT_EQ(f().EditRmin.Text(), "3");
    EXPECT_EQ(f().EditRmax.Text(), "4");
    EXPECT_EQ(Lines(ReadFile("test.dat"))[0], "x,  y,  id,  ");
}

// Each row: a file or names that the run refuses with a message.
TEST_F(SeveralVariablesTest, RefusedFilesAndNames) {
    struct Case {
        std::string name, text, message;
    } cases[] = {
        {"dup.dat", "3\nx y id a b\n1 1 1 5 8\n2 1 2 6 8\n1 1 3 7 8\n",
         "The data file lists the cell (1, 1) twice, in lines 3 and 5: each cell needs one row."},
        {"same.dat", File(6, 3, "x y id a a"), "Two value columns are named \"a\": each column needs a name of its own."},
        {"work.dat", File(6, 3, "x y id V1 b"),
         "The column name \"V1\" would overwrite the work file \"V1.dat\": rename the column."},
        {"slash.dat", File(6, 3, "x y id ../a b"),
         "The column name \"../a\" of value column 2 cannot name a file: it is empty or holds a folder."},
        {"V2.dat", File(6, 3),
         "The data file \"V2.dat\" has the name of a file that this run writes (\"V2.dat\"): rename the data file or "
         "the columns."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(c.name, c.text);
        // A table left by an earlier case would make the check for its absence fail.
        std::filesystem::remove("test.dat");
        Run(c.name, 2, 1, 1);
        EXPECT_EQ(Texts(), std::vector<std::string>{c.message});
        // This matters most for "V2.dat": the data file there has the name of a work file, and a
        // split that started would replace its own input.
        EXPECT_EQ(ReadFile(c.name), c.text) << "the data file is not overwritten";
        EXPECT_FALSE(std::filesystem::exists("test.dat"));
    }
}

TEST_F(SeveralVariablesTest, MisalignedPerRadiusFilesAreRefused) {
    // The state that a split would leave is set by hand here, and the joining step is called on
    // its own. Index 0 is again the unused name.
    st().VariableNames = {"", "x", "y", "id", "a"};
    // Two value columns, id as V1 and a as V2, with two rows each and cells that start at (1, 1).
    st().MapFileCount = 2;
    st().NumDataLines = 2;
    st().VarXMin = st().VarYMin = 1;
    f().EditRmin.SetText("1");
    f().EditRmax.SetText("1");
    // The carried column is read from the file of radius 0 and gives the cells that the other
    // files are compared with. The smoothed column has one file per radius, here only R1.
    WriteFile("V1_R0.txt", "x-coordinate, y-coordinate, value\n      1        1     1.0000\n      1        2     2.0000\n");
    WriteFile("V2_R1.txt", "x-coordinate, y-coordinate, value\n      1        1     1.0000\n      2        2     2.0000\n");
    // The refusal comes twice, as a message in the log and as ActionStopped, which leaves the
    // joining step. The row numbers in the message do not count the header line.
    EXPECT_THROW(CombineVariableResults(f(), app->engine.ReadSeveralVariablesSettings(f())), ActionStopped);
    ASSERT_EQ(script.log.size(), 1u);
    EXPECT_EQ(script.log[0].text, "Row 2 of \"V2_R1.txt\" is the cell (2, 2), but of \"V1_R0.txt\" the cell (1, 2): the "
                                  "variables do not list the same cells.");
    // Now the one row present agrees, but the file is a row short, so the refusal names the
    // counts.
    WriteFile("V2_R1.txt", "x-coordinate, y-coordinate, value\n      1        1     1.0000\n");
    script.log.clear();
    EXPECT_THROW(CombineVariableResults(f(), app->engine.ReadSeveralVariablesSettings(f())), ActionStopped);
    EXPECT_EQ(script.log.at(0).text, "The file \"V2_R1.txt\" has 1 rows, not 2: the variables do not list the same cells.");
    // Stands after both calls, so neither refusal may have left a table.
    EXPECT_FALSE(std::filesystem::exists("test.dat"));
}

// A column's name may replace only a column file of an earlier split, never
// a file of the user's own (here the data file of another analysis).
TEST_F(SeveralVariablesTest, ColumnNamesReplaceOnlyColumnFilesOfAnEarlierSplit) {
    // A real data file whose name is then used as a column name: the split would write column 2 to
    // "soil_cover.dat" and destroy it.
    std::filesystem::copy_file(std::filesystem::path(TESSAVO_EXAMPLES_DIR) / "soil_cover.dat", "soil_cover.dat");
    const std::string soil = ReadFile("soil_cover.dat");
    WriteFile("multi.dat", File(6, 3, "x y id soil_cover b"));
    Run("multi.dat", 1, 1, 1);
    EXPECT_EQ(Texts(), std::vector<std::string>{
                           "The column name \"soil_cover\" of value column 2 would replace the file \"soil_cover.dat\", "
                           "which is not a column file of this program: rename the column or move the file."});
    EXPECT_EQ(ReadFile("soil_cover.dat"), soil);
    for (const char* file : {"V1.dat", "id.dat", "V1_R0.txt", "test.dat"})
        EXPECT_FALSE(std::filesystem::exists(file)) << file << ": refused before the run";

    // A column file of an earlier run is replaced by the new one; the same
    // file with one blank less, CR LF line ends or a line more, and an empty
    // file, are not the split's.
    WriteFile("multi.dat", File(6, 3, "x y id a b"));
    Run("multi.dat", 1, 1, 1);
    ASSERT_TRUE(Texts().empty()) << Texts()[0];
    // Kept for the last variant in the list below, which is built from this older column file and
    // not from the newer one.
    const std::string first = ReadFile("a.dat");
    WriteFile("multi.dat", File(8, 4, "x y id a b"));
    Run("multi.dat", 1, 1, 1);
    ASSERT_TRUE(Texts().empty()) << Texts()[0];
    // Eight rows and a header. The file of the run before had six rows, so an old file left in
    // place would give 7.
    EXPECT_EQ(Lines(ReadFile("a.dat")).size(), 9u) << "rewritten from the new file";
    const std::string written = ReadFile("a.dat");
    std::string crlf;
    for (const char c : written) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // Each variant differs from a written column file in one detail, which is enough to count as
    // the user's own. The empty one is spelled std::string() because all elements of the list need
    // the same type.
    for (const std::string& other :
         {written.substr(1), crlf, written + "1 1 1 1\n", std::string(), first.substr(0, first.size() - 1) + "x\n"}) {
        WriteFile("a.dat", other);
        Run("multi.dat", 1, 1, 1);
        // Stops here if the run was accepted, since the next check reads the first message.
        ASSERT_EQ(Texts().size(), 1u);
        EXPECT_NE(Texts()[0].find("would replace the file \"a.dat\""), std::string::npos) << Texts()[0];
        EXPECT_EQ(ReadFile("a.dat"), other);
    }
}

// The number of variables, the rows and their extent, and the radii are
// checked before any file is written; each refusal is one message that
// names the data file.
TEST_F(SeveralVariablesTest, VariablesRowsExtentsAndRadiiBeyondTheFileAreRefusedFirst) {
    // The limits meet their cases closely. 2147483647 is the largest 32-bit int, so one more for
    // the carried column does not fit. 60001 x 60001 is about 3.6 billion cells, beyond that range
    // too. 4500 x 4500 = 20250000 is below the limit of a grid but above the 1000000 cells that
    // two rows may span.
    struct Case {
        std::string what, text;
        int k, rmax;
        std::string message;
    } cases[] = {
        {"a count that overflows", File(6, 3), 2147483647, 1,
         "\"Number variables\" is 2147483647, but the rows of the data file \"case.dat\" hold 3 value columns (line 3): "
         "the first column is carried along, so at most 2 variables can be smoothed."},
        {"one variable more than the columns", File(6, 3), 3, 1,
         "\"Number variables\" is 3, but the rows of the data file \"case.dat\" hold 3 value columns (line 3): the "
         "first column is carried along, so at most 2 variables can be smoothed."},
        {"a short row", "3\nx y id a b\n1 1 1 5 8\n2 1 2 6\n3 1 3 7 8\n", 2, 1,
         "File \"case.dat\", line 4: the row holds 2 value columns, 3 are needed for 2 variables"},
        {"rows beyond a grid", "2 rows\nx y id a\n1 1 1 5\n60001 60001 2 6\n", 1, 1,
         "File \"case.dat\": the 2 rows span 60001 x 60001 cells (x 1 to 60001, y 1 to 60001), more than the limit "
         "of 25000000 cells of a grid"},
        {"two rows far apart", "2 rows\nx y id a\n1 1 1 5\n4500 4500 2 6\n", 1, 1,
         "File \"case.dat\": the 2 rows span 4500 x 4500 cells (x 1 to 4500, y 1 to 4500), more than the 1000000 "
         "cells that 2 rows may span (100000 cells per row, at least 1000000): nearly every cell of the grid would "
         "be empty"},
        {"radii beyond the grid", File(20, 5), 2, 3000,
         "The maximal radius 3000 reaches beyond the grid of 4 x 5 cells: a ring of a larger radius than 5 holds no "
         "cell. Choose radii of at most 5."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("case.dat", c.text);
        Run("case.dat", c.k, 1, c.rmax);
        EXPECT_EQ(Texts(), std::vector<std::string>{c.message});
        for (const char* file : {"V1.dat", "V1_R0.txt", "V1_all.txt", "test.dat"})
            EXPECT_FALSE(std::filesystem::exists(file)) << file;
        EXPECT_EQ(st().DataFileName, "case.dat");
        // A refused run leaves the radius as typed, even when it is the value at fault.
        EXPECT_EQ(f().EditRmax.Text(), std::to_string(c.rmax));
    }

    // The largest radius and the sparsest rows within the limits run; the
    // joined tables of the columns, -9999 alone, are emptied with the others.
    WriteFile("case.dat", File(20, 5));
    // 20 rows with 5 to each x make 4 x 5 cells, so 5 is the largest radius that the refusal above
    // allows.
    Run("case.dat", 2, 1, 5);
    EXPECT_TRUE(Texts().empty()) << Texts()[0];
    // 1000 x 1000 is exactly the 1000000 cells that two rows may span. Ring 0 then holds nothing
    // but the cell itself.
    WriteFile("case.dat", "2 rows\nx y id a\n1 1 1 5\n1000 1000 2 6\n");
    Run("case.dat", 1, 0, 0);
    ASSERT_TRUE(Texts().empty()) << Texts()[0];
    EXPECT_EQ(Lines(ReadFile("test.dat")).size(), 3u);
    for (const char* file : {"V1.dat", "V1_R0.txt", "V1_all.txt", "V2_all.txt", "V2_R0.txt"})
        EXPECT_EQ(ReadFile(file), "") << file;
}

// Stop during the means of a column ends the block with a message that
// names the column and the data file; no table is written.
TEST_F(SeveralVariablesTest, StopNamesTheColumnOfTheDataFile) {
    WriteFile("big.dat", File(40000, 200, "x y id a b"));
    int turns = 0;
    // The count rises only in turns during which "V2.dat" is the data file, thus during the means
    // of the second column, because && skips the increment otherwise. The click comes in the
    // second such turn. A run that went on would raise the count to 3, so the check for 2 also
    // shows that it ended there.
    script.onTurn = [&](int) {
        if (st().DataFileName == "V2.dat" && ++turns == 2) f().ButtonStop.UserClick();
    };
    Run("big.dat", 1, 60, 80, false);
    // The callback refers to the local count, while the script belongs to the fixture and outlives
    // this test body.
    script.onTurn = nullptr;
    EXPECT_EQ(turns, 2) << "turns within the means of the column";
    EXPECT_EQ(Texts(), std::vector<std::string>{
                           "Stopped at the column \"a\" (2 of 2) of \"big.dat\": the table \"test.dat\" is not written."});
    EXPECT_FALSE(std::filesystem::exists("test.dat"));
    // The file of the largest radius must be absent, as the run was stopped on the way.
    EXPECT_FALSE(std::filesystem::exists("V2_C80.txt"));
    // A stopped run has to put back the data file and the radii just as a finished one does.
    EXPECT_EQ(st().DataFileName, "big.dat");
    EXPECT_EQ(f().EditRmin.Text(), "60");
}

}  // namespace
