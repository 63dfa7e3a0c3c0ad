// The numbered file series run through the window: panel, tables, result files.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>

#include "support/temp_dir.h"
#include "model/app.h"

namespace {

// Numbered 12 x 12 grids of two patterns (codes 1 and 7), each a little different.
std::string Grid(int seed, const std::string& headerTail) {
    std::ostringstream s;
    // The tail is appended with nothing in between, so it must start with a blank. Its three
    // fields come back as the first columns of the tables: "       3   0.500   0.250" gives a row
    // starting "m3,0.500,0.250,".
    s << "1 12 1 12" << headerTail << "\n";
    for (int x = 1; x <= 12; ++x) {
        for (int y = 1; y <= 12; ++y) {
            // Code 1 wins where both conditions hold. With seed 1, cell (1, 4) gives 7 + 12 + 1 =
            // 20, a multiple of 5, so 1; cell (1, 3) gives 17 and then 5 + 33 + 1 = 39, a multiple
            // of 13, so 7.
            const int v = (x * 7 + y * 3 + seed) % 5 == 0 ? 1 : (x * 5 + y * 11 + seed) % 13 == 0 ? 7 : 0;
            s << v << (y < 12 ? " " : "\n");
        }
    }
    return s.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    // A newline at the end of the text adds no empty last line, so the size is the number of rows
    // written. Empty text gives an empty vector, hence the size checks before a line is indexed.
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// Three data files numbered 1, 3 and 5 with different landscape fields, so that a table row can be
// traced to its file. The script is declared before the App and so outlives it: the hooks made
// from it log the message boxes and call onTurn while the App runs.
struct FileSeriesTest : TempDirTest {
    void SetUp() override {
        TempDirTest::SetUp();
        WriteFile("test1.dat", Grid(1, "       3   0.500   0.250"));
        WriteFile("test3.dat", Grid(2, "       4   0.125   1.000"));
        WriteFile("test5.dat", Grid(3, "       5   0.750   0.500"));
        app = std::make_unique<App>(MakeHeadlessHooks(script));
    }
    void TearDown() override {
        // The App goes first, while everything the base class set up is still there.
        app.reset();
        TempDirTest::TearDown();
    }
    TForm1& f() { return *app->Form1; }
    // Analyses the first file alone, as the panel asks, then opens the panel
    // and runs the series 1, 3, 5.
    void RunSeries(const std::string& base = "test") {
        ASSERT_TRUE(f().FileListBox1.UserSelect("test1.dat"));
        // A second call in the same test finds the box still ticked. Without this click the first
        // start would already run a series, and the click after it would untick the box instead of
        // opening the panel.
        if (f().CheckBoxQuillon.Checked()) f().CheckBoxQuillon.UserClick();
        f().ButtonStart.UserClick();
        f().CheckBoxQuillon.UserClick();
        ASSERT_TRUE(f().PanelQuillon.Showing());
        f().Edittruncname.UserType(base);
        f().EditFirstNumber.UserType("1");
        // The last number need not be met: from 1 in steps of 2 the series takes 1, 3 and 5, and 7
        // lies beyond 6.
        f().EditLastNumber.UserType("6");
        f().EditIncrement.UserType("2");
        f().ButtonQuillonOK.UserClick();
        EXPECT_FALSE(f().PanelQuillon.Showing());
        f().ButtonStart.UserClick();
    }
    HeadlessScript script;
    std::unique_ptr<App> app;
};

TEST_F(FileSeriesTest, OneRowPerFileInBothTablesAndOneResultFileEach) {
    RunSeries();
    // A run without trouble logs no message box, so each one logged is reported as a failure with
    // its caption and text; the test goes on.
    for (const auto& b : script.log) ADD_FAILURE() << b.caption << "|" << b.text;
    const State& st = app->st;
    EXPECT_EQ(st.SeriesBase, "test");
    EXPECT_EQ(st.DataFileName, "test5.dat");
    for (const char* table : {"uni_test.res", "bi_test.res"}) {
        SCOPED_TRACE(table);
        const auto lines = Lines(ReadFile(table));
        ASSERT_EQ(lines.size(), 4u);
        // rfind from position 0 can match only at the start of the line, so this compares the
        // prefix and leaves the rest open.
        EXPECT_EQ(lines[0].rfind("landscape type,fg,fp,nr,r    0,r    1,", 0), 0u) << lines[0];
        // The fourth column counts the files of the series from 0; it is not the number in the
        // file name, so files 1, 3 and 5 give 0, 1 and 2.
        EXPECT_EQ(lines[1].rfind("m3,0.500,0.250,  0,", 0), 0u) << lines[1];
        EXPECT_EQ(lines[2].rfind("m4,0.125,1.000,  1,", 0), 0u) << lines[2];
        EXPECT_EQ(lines[3].rfind("m5,0.750,0.500,  2,", 0), 0u) << lines[3];
        for (const auto& l : lines) {
            EXPECT_EQ(l.back(), ',');
            // Every field is closed by a comma, the last one too: four leading columns and one for
            // each radius from 0 to RadMax. A RadMax of 10 would give 15 commas.
            EXPECT_EQ(std::count(l.begin(), l.end(), ','), 4 + st.RadMax + 1) << l;
        }
    }
    // The last row holds the curves of the last file, which the charts show.
    std::ostringstream value;
    value << std::fixed;
    value.precision(5);
    // The width holds for the next output only, so it is set right before the value. A value such
    // as 0.5 becomes "0.50000", which fills the 7 places; the commas around it in the search make
    // it match a whole field.
    value.width(7);
    value << st.ResultUni[1];
    EXPECT_NE(Lines(ReadFile("uni_test.res"))[3].find("," + value.str() + ","), std::string::npos);
    for (int n : {1, 3, 5}) {
        const std::string data = "test" + std::to_string(n) + ".dat";
        EXPECT_NE(ReadFile("s_test" + std::to_string(n) + ".res").find(data), std::string::npos)
            << "each result file names its own data file";
    }
    EXPECT_TRUE(f().ButtonExample.Showing());
}

// Envelopes are checked in the state, which after the series holds those of the last file.
TEST_F(FileSeriesTest, EnvelopesForEveryFileAndNoHeterogeneousIntensity) {
    f().CheckBoxConfidence.UserClick();
    RunSeries();
    for (const auto& b : script.log) ADD_FAILURE() << b.caption << "|" << b.text;
    const State& st = app->st;
    EXPECT_EQ(Lines(ReadFile("uni_test.res")).size(), 4u);
    EXPECT_FALSE(st.HeteroPoisson);
    EXPECT_FALSE(st.HomPattern1 || st.HomPattern2 || st.HomPattern12);
    // Stops the test on a wrong size, because the loop below indexes up to RadMax.
    ASSERT_EQ(st.EnvelopeArray1.size(), static_cast<std::size_t>(st.RadMax + 1));
    for (int r = 1; r <= st.RadMax; ++r) EXPECT_LE(st.EnvelopeArray1[r], st.EnvelopeArray2[r]) << r;
    EXPECT_TRUE(f().ButtonSaveResultsPP.Visible());
    EXPECT_NE(ReadFile("s_test5.res").find("test5.dat"), std::string::npos);
}

// A series without confidence limits after one with them: no envelope, mark,
// replicate count or 5th-value note of the earlier run.
TEST_F(FileSeriesTest, WithoutConfidenceLimitsNothingOfAnEarlierRunIsWritten) {
    f().CheckBoxConfidence.UserClick();
    f().CheckBox99sim.UserClick();
    f().EditAnzRep.UserType("99");
    RunSeries();
    // Shows that the earlier series did write its replicate count; otherwise finding no trace of
    // it later would prove nothing.
    ASSERT_NE(ReadFile("s_test5.res").find(" 99 replicates"), std::string::npos);
    // Only this box is clicked again. The box for 99 simulations and the typed 99 are left as they
    // are, so the second series runs with these leftovers in the window.
    f().CheckBoxConfidence.UserClick();
    script.log.clear();
    RunSeries();
    for (const auto& b : script.log) ADD_FAILURE() << b.caption << "|" << b.text;
    for (int n : {1, 3, 5}) {
        SCOPED_TRACE(n);
        const auto lines = Lines(ReadFile("s_test" + std::to_string(n) + ".res"));
        ASSERT_GT(lines.size(), 2u);
        EXPECT_NE(lines[1].find("with   0 replicates"), std::string::npos) << lines[1];
        EXPECT_EQ(lines[1].find("5th lowest"), std::string::npos) << lines[1];
        int rows = 0;
        for (const auto& l : lines) {
            std::istringstream in(l);
            int r;
            std::string m1, m2;
            double uni, e1, e2, bi, e3, e4;
            // Takes the rows of the curves only: four leading blanks, then a radius, a mark, value
            // and two limits for the univariate curve, and value and two limits for the bivariate
            // one. Headings and other lines fail to parse and are passed over.
            if (l.rfind("    ", 0) != 0 || !(in >> r >> m1 >> m2 >> uni >> e1 >> e2 >> bi >> e3 >> e4)) continue;
            ++rows;
            EXPECT_EQ(m1 + m2, "rr") << l;
            EXPECT_EQ(e1, 0) << l;
            EXPECT_EQ(e2, 0) << l;
            EXPECT_EQ(e3, 0) << l;
            EXPECT_EQ(e4, 0) << l;
        }
        // Without this count the checks above would also pass if no line had been recognised as a
        // row.
        EXPECT_EQ(rows, app->st.RadMax + 1);
    }
}

// "Combine replicates" in a series: every member has its own count file with
// the observed block and each simulation once, and its own result file.
TEST_F(FileSeriesTest, CombinedReplicatesOfEachFileNameThatFile) {
    f().CheckBoxConfidence.UserClick();
    f().CheckBoxCombineReplicates.UserClick();
    RunSeries();
    for (const auto& b : script.log) ADD_FAILURE() << b.caption << "|" << b.text;
    const State& st = app->st;
    ASSERT_EQ(st.MethodName, "V-B");
    for (int n : {1, 3, 5}) {
        SCOPED_TRACE(n);
        const std::string stem = "VB_test" + std::to_string(n);
        const auto lines = Lines(ReadFile(stem + ".rep"));
        ASSERT_FALSE(lines.empty());
        std::istringstream head(lines[0]);
        int radMax = 0, sims = 0;
        head >> radMax >> sims;
        EXPECT_EQ(sims, 19);
        // One head line, then a block of radMax + 1 rows for the observed pattern and for each
        // simulation. With 19 simulations and a radMax of 10 that is 1 + 20 * 11 = 221 lines.
        ASSERT_EQ(lines.size(), 1u + static_cast<std::size_t>(sims + 1) * (radMax + 1));
        for (std::size_t i = 1; i < lines.size(); ++i) {
            std::istringstream row(lines[i]);
            int s = -1, r = -1;
            row >> s >> r;
            ASSERT_EQ(s, static_cast<int>((i - 1) / (radMax + 1))) << lines[i];
            ASSERT_EQ(r, static_cast<int>((i - 1) % (radMax + 1))) << lines[i];
        }
        const auto res = Lines(ReadFile(stem + ".res"));
        ASSERT_FALSE(res.empty());
        EXPECT_EQ(res[0], "Pointpattern analysis of file test" + std::to_string(n) + ".dat");
        EXPECT_EQ(Lines(ReadFile("s_test" + std::to_string(n) + ".res"))[0], res[0]);
    }
}

// Stop during the first file ends the series there: that file keeps the
// simulations run, its row and its result file; the later files are not
// analysed.
TEST_F(FileSeriesTest, StopEndsTheSeries) {
    f().CheckBoxConfidence.UserClick();
    bool pressed = false;
    script.onTurn = [&](int) {
        // The box is not ticked while RunSeries analyses the first file alone, so Stop is held
        // back until the series itself runs. At index 5 four simulations are complete, which is
        // the count the result file must name.
        if (pressed || !f().CheckBoxQuillon.Checked() || app->st.SimulationIndex != 5) return;
        // Set before the click, so that a turn coming in during the click does not press Stop
        // again.
        pressed = true;
        f().ButtonStop.UserClick();
    };
    RunSeries();
    // The callback refers to the local flag and would press nothing more, but it must not outlive
    // this test's variables.
    script.onTurn = nullptr;
    for (const auto& b : script.log) ADD_FAILURE() << b.caption << "|" << b.text;
    ASSERT_TRUE(pressed);
    for (const char* table : {"uni_test.res", "bi_test.res"}) {
        const auto lines = Lines(ReadFile(table));
        ASSERT_EQ(lines.size(), 2u) << table;
        // The landscape fields "m3,0.500,0.250," take 15 characters, so the four from position 15
        // on are the file counter and its comma.
        EXPECT_EQ(lines[1].substr(15, 4), "  0,") << lines[1];
    }
    const auto res = Lines(ReadFile("s_test1.res"));
    ASSERT_GT(res.size(), 2u);
    EXPECT_EQ(res[0], "Pointpattern analysis of file test1.dat");
    EXPECT_NE(res[1].find("with   4 replicates"), std::string::npos) << res[1];
    EXPECT_FALSE(std::filesystem::exists("s_test3.res"));
    EXPECT_FALSE(std::filesystem::exists("s_test5.res"));
    EXPECT_EQ(app->st.DataFileName, "test1.dat");
    EXPECT_TRUE(f().ButtonExample.Showing()) << "the run ends as usual";

    // The field keeps the 19 asked for: the next series runs them for every file.
    EXPECT_EQ(f().EditAnzRep.Text(), "19");
    RunSeries();
    for (const auto& b : script.log) ADD_FAILURE() << b.caption << "|" << b.text;
    for (const char* file : {"s_test1.res", "s_test3.res", "s_test5.res"}) {
        const auto lines = Lines(ReadFile(file));
        ASSERT_GT(lines.size(), 2u) << file;
        EXPECT_NE(lines[1].find("with  19 replicates"), std::string::npos) << file << ": " << lines[1];
    }
}

TEST_F(FileSeriesTest, MissingFileStopsTheSeriesAndARefusedFileIsSkipped) {
    // A null text means the second file is deleted, otherwise it is overwritten with that text.
    // The rows are the file counters expected in the table: a refused file leaves no row but still
    // uses up its number, so 2 follows 0.
    struct Case { const char* name; const char* text; std::vector<std::string> rows; bool lastDone; };
    for (const Case& c : {Case{"missing", nullptr, {"  0,"}, false},
                          Case{"refused", "not a grid\n", {"  0,", "  2,"}, true}}) {
        SCOPED_TRACE(c.name);
        script.log.clear();
        // The result of the last file must come from this case, since its presence is what tells
        // skipping from stopping. Removing a file that does not exist is no error here.
        std::filesystem::remove("s_test5.res");
        if (c.text)
            WriteFile("test3.dat", c.text);
        else
            std::filesystem::remove("test3.dat");
        RunSeries();
        // One message for the whole series, and it names the file concerned.
        ASSERT_EQ(script.log.size(), 1u);
        EXPECT_NE(script.log[0].text.find("test3.dat"), std::string::npos) << script.log[0].text;
        const auto lines = Lines(ReadFile("bi_test.res"));
        ASSERT_EQ(lines.size(), 1 + c.rows.size());
        for (std::size_t i = 0; i < c.rows.size(); ++i)
            EXPECT_EQ(lines[i + 1].substr(15, 4), c.rows[i]) << lines[i + 1];
        EXPECT_TRUE(std::filesystem::exists("s_test1.res"));
        EXPECT_FALSE(std::filesystem::exists("s_test3.res"));
        EXPECT_EQ(std::filesystem::exists("s_test5.res"), c.lastDone);
        EXPECT_TRUE(f().ButtonExample.Showing()) << "the run still ends";
    }
}

// Zero input is reported once per field and the panel closes all the same; a base with a path in
// it is reported but must not lead to any output.
TEST_F(FileSeriesTest, OkButtonChecksItsInputAndARunRefusesABadBase) {
    f().CheckBoxQuillon.UserClick();
    f().EditLastNumber.UserType("0");
    f().EditIncrement.UserType("0");
    f().ButtonQuillonOK.UserClick();
    ASSERT_EQ(script.log.size(), 2u);
    EXPECT_EQ(script.log[0].text, "Your last number is 0, please press button Quillon and repeat input");
    EXPECT_EQ(script.log[1].text, "Your increment is 0, please press button Quillon and repeat input");
    EXPECT_EQ(script.log[1].caption, "   Error!   ");
    EXPECT_EQ(app->st.SeriesStep, 0) << "the values stay as read";
    EXPECT_FALSE(f().PanelQuillon.Showing());

    script.log.clear();
    RunSeries("../test");
    ASSERT_EQ(script.log.size(), 2u) << "at ok and at the start of the run";
    EXPECT_NE(script.log[1].text.find("not a plain file name"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists("uni_../test.res"));
    // The analysis of test1.dat alone at the start of RunSeries writes no such file, so its
    // absence shows that no member of the series was run.
    EXPECT_FALSE(std::filesystem::exists("s_test1.res"));

    // The box is still ticked from RunSeries, so this click unticks it and no panel may appear.
    // The next click ticks it and opens the panel, which Button23 then closes.
    f().CheckBoxQuillon.UserClick();
    EXPECT_FALSE(f().PanelQuillon.Showing());
    f().CheckBoxQuillon.UserClick();
    f().Button23.UserClick();
    EXPECT_FALSE(f().PanelQuillon.Showing());
}

// A file saved with a byte-order mark keeps the landscape fields of its line 1.
TEST_F(FileSeriesTest, AByteOrderMarkKeepsTheLandscapeFields) {
    WriteFile("test3.dat", "\xEF\xBB\xBF" + Grid(2, "       4   0.125   1.000"));
    RunSeries();
    for (const auto& b : script.log) ADD_FAILURE() << b.caption << "|" << b.text;
    const auto lines = Lines(ReadFile("uni_test.res"));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2].rfind("m4,0.125,1.000,  1,", 0), 0u) << lines[2];
}

}  // namespace
