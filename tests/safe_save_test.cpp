// Files a user names are saved whole or not at all; the data file in use is
// never overwritten. A full disk is simulated by the byte limit of the saver.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/errors.h"
#include "platform/safe_save.h"
#include "support/app_test.h"

namespace {

namespace fs = std::filesystem;

// A set makes the comparison independent of the order in which the folder is listed. Names with a
// leading dot are included, so a hidden part file left behind shows up.
std::set<std::string> FolderNames() {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(".")) names.insert(e.path().filename().string());
    return names;
}

// Lifts the simulated full disk whatever the test does.
struct DiskLimit {
    explicit DiskLimit(long long bytes) { SetSaveByteLimitForTests(bytes); }
    ~DiskLimit() { SetSaveByteLimitForTests(-1); }
};

using SafeSaveTest = TempDirTest;

TEST_F(SafeSaveTest, FailedSavesLeaveTheEarlierFileWholeAndNoFragment) {
    const std::string text(20000, 'x');
    struct Case {
        long long limit;
        bool existing;
    };
    // The limits stop the save before the first byte, part of the way through, and one byte short
    // of the 20000.
    for (const Case c : {Case{0, true}, Case{8192, true}, Case{19999, true}, Case{0, false}, Case{8192, false}}) {
        SCOPED_TRACE("limit " + std::to_string(c.limit) + (c.existing ? ", existing" : ", new"));
        fs::remove("out.res");
        if (c.existing) WriteFile("out.res", "old result\nsecond line\n");
        const auto before = FolderNames();
        {
            DiskLimit full(c.limit);
            EXPECT_THROW(SaveWholeFile("out.res", text), FileError);
            EXPECT_THROW(AppendWholeFile("out.res", text), FileError);
        }
        EXPECT_EQ(FolderNames(), before);
        if (c.existing) EXPECT_EQ(ReadFile("out.res"), "old result\nsecond line\n");
    }
}

TEST_F(SafeSaveTest, ASaveReplacesTheFileAndKeepsItsPermissions) {
    WriteFile("out.res", "old");
    ::chmod("out.res", 0640);
    SaveWholeFile("out.res", "new\n");
    AppendWholeFile("out.res", "more\n");
    EXPECT_EQ(ReadFile("out.res"), "new\nmore\n");
    struct stat s {};
    ASSERT_EQ(::stat("out.res", &s), 0);
    // The mask strips the file type bits. The mode has to survive both the save and the append.
    EXPECT_EQ(s.st_mode & 0777, 0640u);
    EXPECT_EQ(FolderNames(), std::set<std::string>{"out.res"});

    // Closed writers save; one never closed (an action ended early) does not.
    { SavedTextFile w("w.dat"); w.Int(7, 3).Str(" ").Real(1.25, 5, 1).Ln(); }
    EXPECT_FALSE(fs::exists("w.dat"));
    SavedTextFile w("w.dat");
    w.Int(7, 3).Str(" ").Real(1.25, 5, 1).Ln();
    w.Close();
    // The widths pad on the left: "  7", a blank, then "  1.3". The half in 1.25 goes up to 1.3,
    // where printf's usual rounding to even would give 1.2.
    EXPECT_EQ(ReadFile("w.dat"), "  7   1.3\n");
}

TEST_F(SafeSaveTest, TheDataFileInUseIsRefusedUnderAnyNameThatReachesIt) {
    WriteFile("trees.dat", "1 2 1 2 0\n");
    // The folder must exist for "sub/../trees.dat" to resolve. A comparison of spellings alone
    // would let that name and "./trees.dat" through.
    fs::create_directory("sub");
    for (const std::string name : {"trees.dat", "./trees.dat", "sub/../trees.dat"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(SaveWholeFile(name, "x", "trees.dat"), TessavoError);
        EXPECT_THROW(AppendWholeFile(name, "x", "trees.dat"), TessavoError);
    }
    EXPECT_EQ(ReadFile("trees.dat"), "1 2 1 2 0\n");
    SaveWholeFile("trees2.dat", "x", "trees.dat");
    EXPECT_EQ(ReadFile("trees2.dat"), "x");
}

// New files that a killed program left are cleared; those of a program still
// running, of this program while it writes them, and files of other names stay.
TEST_F(SafeSaveTest, LeftoversOfKilledProgramsAreClearedAndNothingElse) {
    // The parent process is alive while the test runs, so its number stands for another running
    // program.
    const std::string ours = std::to_string(::getpid()), parent = std::to_string(::getppid());
    int fd = -1;
    std::string writing;
    fd = CreatePartFile("kept.res", writing);
    ASSERT_GE(fd, 0);
    const std::string live = fs::path(writing).filename().string();
    // The first name has a process number above those Linux hands out, and the second bears this
    // program's number but is not a file it is writing: both must go. The last three lack the
    // leading dot, the number or the whole pattern, and stay.
    for (const std::string& name : std::vector<std::string>{".a.res.part999999999_0", ".b.dat.part" + ours + "_987654",
                                                            ".c.dat.part" + parent + "_0", "notes.part1_2", ".d.part_1",
                                                            "site1.res"})
        WriteFile(name, "x");
    RemoveLeftoverPartFiles(".");
    EXPECT_EQ(FolderNames(), (std::set<std::string>{live, ".c.dat.part" + parent + "_0", "notes.part1_2", ".d.part_1",
                                                    "site1.res"}));
    ::close(fd);
    // Releasing ends the protection of the file: the same clearing call that spared it above now
    // removes it.
    ReleasePartFile(writing);
    RemoveLeftoverPartFiles(".");
    EXPECT_EQ(FolderNames().count(live), 0u);
}

// The window's save buttons on a real run.
struct SaveFromWindowTest : AppTest {
    void SetUp() override {
        AppTest::SetUp();
        ChooseExample("trees_clustered.dat");
        f().CheckBoxConfidence.UserClick();
        f().ButtonStart.UserClick();
        // A message left over from this set-up would shift the log positions and counts that the
        // tests check.
        ASSERT_TRUE(script.log.empty());
    }
    void SaveResults(const std::string& name) {
        f().ButtonSaveResultsPP.UserClick();
        f().EditResultsNamePP.SetText(name);
        f().ButtonOKResultsPP.UserClick();
    }
    void SaveMap(const std::string& name, bool matrix) {
        f().ButtonSaveMap.UserClick();
        (matrix ? f().RadioButton9 : f().RadioButton8).SetChecked(true);
        f().Edit1.SetText(name);
        f().Button4.UserClick();
    }
};

TEST_F(SaveFromWindowTest, AFullDiskLeavesEarlierResultsAndMapsWhole) {
    SaveResults("site1");
    SaveMap("map1", false);
    ASSERT_TRUE(script.log.empty());
    const std::string res = ReadFile("site1.res"), map = ReadFile("map1.dat");
    // The results must be larger than the limit of 2048 bytes, or the save below would succeed and
    // the failure would not be tested.
    ASSERT_GT(res.size(), 2048u);
    const auto before = FolderNames();
    {
        DiskLimit full(2048);
        // The answers are used in order: yes to replacing the results, OK to the failure, yes to
        // replacing the map. With the two failures that follow, this makes five boxes, the
        // failures being at 1, 3 and 4.
        script.answers = {IDYES, IDOK, IDYES};  // "site1.res" and "map1.dat" are replaced
        SaveResults("site1");
        SaveMap("map1", false);
        SaveResults("fresh");
    }
    ASSERT_EQ(script.log.size(), 5u);
    for (const int i : {1, 3, 4})
        EXPECT_NE(script.log[i].text.find("could not be saved"), std::string::npos) << script.log[i].text;
    EXPECT_EQ(ReadFile("site1.res"), res);
    EXPECT_EQ(ReadFile("map1.dat"), map);
    EXPECT_EQ(FolderNames(), before);
}

// Any name whose file fits in the folder is saved, however long; a longer
// one is refused with the system's reason and leaves nothing.
TEST_F(SaveFromWindowTest, LongNamesThatFitAreSaved) {
    const long most = ::pathconf(".", _PC_NAME_MAX);
    ASSERT_GT(most, 20);
    const auto before = FolderNames();
    // Where the system allows 255 characters, the last two lengths give 255 and 256 once ".res" is
    // added, one on either side of the edge. The shorter ones leave little room for the longer
    // name of a part file, such as ".a.res.part999999999_0" above.
    for (const long length : {most - 16, most - 10, most - 4, most - 3}) {
        SCOPED_TRACE(length);
        script.log.clear();
        const std::string name(static_cast<std::size_t>(length), 'n');
        SaveResults(name);
        const bool fits = length + 4 <= most;  // with ".res"
        if (fits) {
            EXPECT_TRUE(script.log.empty()) << script.log.front().text;
            EXPECT_EQ(ReadFile(name + ".res").rfind("Pointpattern analysis of file trees_clustered.dat", 0), 0u);
            fs::remove(name + ".res");
        } else {
            ASSERT_EQ(script.log.size(), 1u);
            EXPECT_NE(script.log[0].text.find(std::strerror(ENAMETOOLONG)), std::string::npos) << script.log[0].text;
            EXPECT_NE(script.log[0].text.find("no file of that name was written"), std::string::npos)
                << script.log[0].text;
        }
        EXPECT_EQ(FolderNames(), before);
    }
}

TEST_F(SaveFromWindowTest, SavingTheMapUnderTheDataFileNameIsRefused) {
    const std::string data = ReadFile("trees_clustered.dat");
    // A map is saved with ".dat" added, so this plain name reaches the data file.
    SaveMap("trees_clustered", true);
    // A single box means that the refusal comes without a question about replacing the file first.
    ASSERT_EQ(script.log.size(), 1u);
    EXPECT_NE(script.log[0].text.find("data file in use"), std::string::npos) << script.log[0].text;
    EXPECT_EQ(ReadFile("trees_clustered.dat"), data);
}

}  // namespace
