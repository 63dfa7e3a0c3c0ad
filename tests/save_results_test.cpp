// "Save results" after a point-pattern run: the result file and the copies of
// the count files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "platform/pascal.h"
#include "runs/save_results.h"
#include "support/temp_dir.h"
#include "model/app.h"

namespace {

// Runs a point-pattern analysis on a headless form, saves through the form's panels and reads the
// files back; the last test calls the copy function directly instead. Run has to come before a
// save, since the panels write what the run left in the state and in its count files. The script
// collects the message boxes, so an empty log means that no step complained.
struct SaveResultsTest : TempDirTest {
    void SetUp() override {
        TempDirTest::SetUp();
        std::filesystem::copy_file(std::filesystem::path(TESSAVO_EXAMPLES_DIR) / "trees_clustered.dat",
                                   "trees_clustered.dat");
        app = std::make_unique<App>(MakeHeadlessHooks(script));
    }
    void TearDown() override {
        app.reset();
        TempDirTest::TearDown();
    }
    TForm1& f() { return *app->Form1; }
    void Run(bool combine) {
        f().FileListBox1.Refresh();
        ASSERT_TRUE(f().FileListBox1.UserSelect("trees_clustered.dat"));
        // The click toggles, so a second Run on the same App would switch the confidence limits
        // off.
        f().CheckBoxConfidence.UserClick();
        if (combine) f().CheckBoxCombineReplicates.UserClick();
        f().ButtonStart.UserClick();
        // A fatal failure here leaves Run but not the calling test, which goes on to its next
        // line.
        ASSERT_TRUE(script.log.empty());
    }
    void SaveAs(const std::string& name) {
        f().ButtonSaveResultsPP.UserClick();
        f().EditResultsNamePP.SetText(name);
        f().ButtonOKResultsPP.UserClick();
    }
    HeadlessScript script;
    std::unique_ptr<App> app;
};

TEST_F(SaveResultsTest, CombinedRunSavesResultAndCopiesTheCountFile) {
    Run(true);
    f().ButtonSaveResultsPP.UserClick();
    EXPECT_TRUE(f().PanelSaveRPP.Visible());
    // The panel takes this choice from the run, so the test does not set it.
    EXPECT_TRUE(f().CheckBoxCombinePlots.Checked());
    EXPECT_TRUE(f().CheckBoxCombinePlots.Visible());
    f().EditResultsNamePP.SetText("site1");
    f().ButtonOKResultsPP.UserClick();
    EXPECT_TRUE(script.log.empty());
    EXPECT_FALSE(f().PanelSaveRPP.Visible());
    const std::string res = ReadFile("site1.res");
    EXPECT_FALSE(res.empty());
    const std::string prefix = app->st.MethodName == "V-B" ? "VB_" : "R_";
    const std::string counts = ReadFile(prefix + "trees_clustered.rep");
    ASSERT_FALSE(counts.empty());
    // The copy ends with one line break more than the count file it was taken from.
    EXPECT_EQ(ReadFile("site1.rep"), counts + "\n");
}

TEST_F(SaveResultsTest, WithoutCombiningOnlyTheResultFileIsWritten) {
    Run(false);
    f().ButtonSaveResultsPP.UserClick();
    EXPECT_FALSE(f().CheckBoxCombinePlots.Checked());
    EXPECT_FALSE(f().CheckBoxCombinePlots.Visible());
    f().EditResultsNamePP.SetText("plain");
    f().ButtonOKResultsPP.UserClick();
    EXPECT_TRUE(std::filesystem::exists("plain.res"));
    EXPECT_FALSE(std::filesystem::exists("plain.rep"));

    // Asked to combine, but the run wrote no count file: the error is shown,
    // no copy is left behind and the panel stays open.
    f().ButtonSaveResultsPP.UserClick();
    // The box is hidden after such a run, so it is set directly and not by a user click.
    f().CheckBoxCombinePlots.SetChecked(true);
    f().EditResultsNamePP.SetText("again");
    f().ButtonOKResultsPP.UserClick();
    EXPECT_EQ(script.log.size(), 1u);
    // The result is written before the count file is copied, so it stays when the copy fails.
    EXPECT_TRUE(std::filesystem::exists("again.res"));
    EXPECT_FALSE(std::filesystem::exists("again.rep"));
    EXPECT_TRUE(f().PanelSaveRPP.Visible());
}

TEST_F(SaveResultsTest, UnsafeOrEmptyNamesAreRefused) {
    Run(false);
    for (const char* bad : {"../site", "a\\b", ""}) {
        script.log.clear();
        SaveAs(bad);
        ASSERT_EQ(script.log.size(), 1u) << bad;
        EXPECT_NE(script.log[0].text.find("not a plain file name"), std::string::npos);
        EXPECT_TRUE(f().PanelSaveRPP.Visible());
    }
    EXPECT_FALSE(std::filesystem::exists("../site.res"));
    // An empty name with the extension added would have given this file.
    EXPECT_FALSE(std::filesystem::exists(".rep"));
}

TEST_F(SaveResultsTest, SaveMapAfterARunWritesTheObservedPattern) {
    Run(false);
    State& st = app->st;
    for (auto& layer : st.PatternGrid)  // as if a simulation had overwritten it
        for (auto& column : layer) std::fill(column.begin(), column.end(), 0);
    f().ButtonSaveMap.UserClick();
    EXPECT_TRUE(f().CheckBoxEmptyCells.Checked());
    // Without the empty cells the file has one row per data cell, which the row count below relies
    // on.
    f().CheckBoxEmptyCells.SetChecked(false);
    f().Edit1.SetText("observed");
    f().Button4.UserClick();
    EXPECT_TRUE(script.log.empty());
    TextReader r("observed.dat");
    // The header is read in the order first x, last x, first y, last y, number of rows.
    EXPECT_EQ(r.ReadInt(), 1);
    EXPECT_EQ(r.ReadInt(), st.GridNX);
    EXPECT_EQ(r.ReadInt(), 1);
    EXPECT_EQ(r.ReadInt(), st.GridNY);
    const long long rows = r.ReadInt();
    EXPECT_EQ(rows, st.DataCellCount);
    long long p1 = 0, p2 = 0;
    for (long long i = 0; i < rows; ++i) {
        // The first two numbers of a row are its coordinates and are skipped; the counts of the
        // two patterns follow.
        r.ReadInt();
        r.ReadInt();
        p1 += r.ReadInt();
        p2 += r.ReadInt();
    }
    EXPECT_EQ(p1, st.CountPattern1) << "the observed pattern, not the last simulation";
    EXPECT_EQ(p2, st.CountPattern2);
    // Nothing is left over, so the number of rows in the header matches the rows written.
    EXPECT_TRUE(r.Eof());
}

TEST_F(SaveResultsTest, SubsampleCopiesBothCountFilesNamedFromTheDataFile) {
    State& st = app->st;
    // The state is filled by hand in place of a run, because the copy goes by the method and the
    // null model.
    st.MethodName = "circle";
    st.NullModel = "subsample";
    WriteFile("R_plot7_1.rep", "a\nb\n");
    WriteFile("R_plot7_2.rep", "c\n\nlost\n");  // the copy stops at an empty line
    // The base name plot7 has to be cut at the backslash, and the dot in the folder name must not
    // pass for the extension.
    CopyReplicateFiles(st, "site1", "C:\\my.data\\plot7.dat");
    EXPECT_EQ(ReadFile("site1_1.rep"), "a\nb\n\n");
    // The line "c" is copied, the empty line ends the copy, and "lost" never arrives.
    EXPECT_EQ(ReadFile("site1_2.rep"), "c\n\n");
}

}  // namespace
