// The data-file list offers the user's files: the files that the program
// writes under names of its own are left out, whatever runs wrote them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runs/work_files.h"
#include "support/app_test.h"

namespace {

namespace fs = std::filesystem;

struct DataFileListTest : AppTest {
    bool Listed(const FileListBox& list, const std::string& name) {
        const auto& items = list.Items();
        return std::find(items.begin(), items.end(), name) != items.end();
    }
};

TEST_F(DataFileListTest, WorkFilesOfTheWalkThroughsAreNotOffered) {
    // Files of the user whose names come close to work files.
    for (const char* name : {"temp.dat", "tempp1_old.dat", "V1a.dat", "Vx.dat", "my_V1.dat", "uni_confidence_2.dat"})
        std::ofstream(name) << "1 1\n";
    ChooseExample("trees_clustered.dat");
    f().CheckBoxConfidence.UserClick();
    f().ButtonStart.UserClick();
    ASSERT_TRUE(script.log.empty()) << script.log.front().text;
    f().CheckBoxConfidence.UserClick();
    ChooseExample("plots_variables.dat");
    f().RadioButtonRunningMean.UserClick();
    f().RadioButtonSpecial.UserClick();
    f().CheckBoxDeleteTemp.SetChecked(false);  // the list files stay as written
    f().EditNoVariables.UserType("2");
    f().EditRmin.UserType("1");
    f().EditRmax.UserType("2");
    f().EditNameRM.UserType("plots_neighbourhood");
    script.log.clear();  // the mode's corrections of the point options
    f().ButtonStart.UserClick();
    ASSERT_TRUE(script.log.empty()) << script.log.front().text;
    for (const char* work : {"tempp1.dat", "tempp2.dat", "temphab.dat", "temp_indO.dat", "Uni_confidence.dat",
                             "Bi_confidence.dat", "V1.dat", "V2.dat", "V3.dat"})
        ASSERT_TRUE(fs::exists(work)) << work << " written by the runs";

    f().FileListBox1.Refresh();
    // The copies of the list files named after the columns stay, for use as data.
    std::vector<std::string> want = {"cover.dat", "my_V1.dat",           "pH.dat",   "plot.dat",
                                     "plots_neighbourhood.dat",          "plots_variables.dat",
                                     "temp.dat",  "tempp1_old.dat",      "trees_clustered.dat",
                                     "uni_confidence_2.dat",             "V1a.dat",  "Vx.dat"};
    std::vector<std::string> got = f().FileListBox1.Items();
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want);
    // A work file cannot be chosen as data; the other lists keep theirs.
    EXPECT_FALSE(f().FileListBox1.UserSelect("tempp1.dat"));
    f().FileListBoxShape.Refresh();
    EXPECT_TRUE(Listed(f().FileListBoxShape, "tempp1.dat")) << "the border list shows every file";
}

TEST(ProgramWorkFiles, NamesOfTheProgramAgainstNamesOfTheUser) {
    const struct {
        const char* name;
        bool work;
    } cases[] = {
        {"tempp1.dat", true},        {"tempp2.dat", true},       {"tempp12.dat", true},
        {"temphab.dat", true},       {"tempshape.dat", true},    {"temp_indO.dat", true},
        {"temppatch1.dat", true},    {"temppatchNr2.dat", true}, {"Uni_confidence.dat", true},
        {"Bi_confidence.dat", true}, {"Uni_conf_rep.dat", true}, {"Bi_conf_rep.dat", true},
        {"parpar.dat", true},        {"ctemp.dat", true},        {"temp.fit", true},
        {"V1.dat", true},            {"V12.dat", true},          {"V2_R3.txt", true},
        {"V3_C10.txt", true},        {"V1_all.txt", true},       {"V.dat", false},
        {"Va.dat", false},           {"V1a.dat", false},         {"V1_X3.txt", false},
        {"V1_R.txt", false},         {"tempp1.DAT", false},      {"trees.dat", false},
        {"temp.dat", false},         {"my_tempp1.dat", false},   {"VB_trees.rep", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsProgramWorkFile(c.name), c.work) << c.name;
}

}  // namespace
