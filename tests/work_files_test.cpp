// The work files of a run ("temp_indO.dat", the count files, the confidence
// files) replace the earlier ones only when they are complete: a full disk
// at any of them leaves every earlier file whole, and the message says so.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "platform/safe_save.h"
#include "support/app_test.h"

namespace {

namespace fs = std::filesystem;

const char* const kWorkFiles[] = {"temp_indO.dat", "VB_trees_clustered.rep", "Uni_confidence.dat",
                                  "Bi_confidence.dat"};

struct DiskLimit {
    explicit DiskLimit(long long bytes) { SetSaveByteLimitForTests(bytes); }
    ~DiskLimit() { SetSaveByteLimitForTests(-1); }
};

struct WorkFilesTest : AppTest {
    void SetUp() override {
        AppTest::SetUp();
        ChooseExample("trees_clustered.dat");
        f().CheckBoxConfidence.UserClick();
        f().CheckBoxCombineReplicates.UserClick();
    }
    std::map<std::string, std::string> WorkFiles() {
        std::map<std::string, std::string> files;
        for (const char* name : kWorkFiles) files[name] = ReadFile(name);
        return files;
    }
    static std::set<std::string> FolderNames() {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(".")) names.insert(e.path().filename().string());
        return names;
    }
    static long long Size(const std::string& name) { return static_cast<long long>(fs::file_size(name)); }
};

TEST_F(WorkFilesTest, AFullDiskLeavesTheEarlierFilesWholeAndSaysSo) {
    f().ButtonStart.UserClick();
    ASSERT_TRUE(script.log.empty()) << script.log.front().text;
    const auto before = WorkFiles();
    for (const auto& [name, text] : before) ASSERT_FALSE(text.empty()) << name;
    const auto names = FolderNames();

    // The files of the next run reach the disk in this order: the point
    // statistics, the count file (block by block), the replicate's result
    // file, the confidence files at the end.
    const long long points = Size("temp_indO.dat"), counts = Size("VB_trees_clustered.rep"),
                    result = Size("VB_trees_clustered.res");
    struct Case {
        long long limit;
        const char* failing;
    };
    for (const Case c : {Case{100, "temp_indO.dat"}, Case{points + 100, "VB_trees_clustered.rep"},
                         Case{points + counts + result + 1000, "Uni_confidence.dat"}}) {
        SCOPED_TRACE(c.failing);
        script.log.clear();
        {
            DiskLimit full(c.limit);
            f().ButtonStart.UserClick();
        }
        ASSERT_EQ(script.log.size(), 1u);
        const std::string& text = script.log[0].text;
        EXPECT_NE(text.find("\"" + std::string(c.failing) + "\""), std::string::npos) << text;
        EXPECT_NE(text.find("No space left on device"), std::string::npos) << text;
        EXPECT_NE(text.find("the earlier file of that name is unchanged"), std::string::npos) << text;
        for (const auto& [name, text] : WorkFiles()) EXPECT_TRUE(text == before.at(name)) << name << " was replaced";
        EXPECT_EQ(FolderNames(), names) << "no new file is left";
        EXPECT_FALSE(app->st.RunInProgress);
    }

    // With room again, the next run replaces them (new simulations).
    script.log.clear();
    f().ButtonStart.UserClick();
    EXPECT_TRUE(script.log.empty()) << script.log.front().text;
    const auto after = WorkFiles();
    for (const char* name : {"VB_trees_clustered.rep", "Uni_confidence.dat", "Bi_confidence.dat"})
        EXPECT_NE(after.at(name), before.at(name)) << name;
    EXPECT_EQ(FolderNames(), names);
}

}  // namespace
