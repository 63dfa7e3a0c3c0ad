// A data file that bears the name of one of the program's work files is
// refused before anything is written: it is neither overwritten nor read back
// as the program's own file.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "data/temp_files.h"
#include "platform/errors.h"
#include "platform/file_guards.h"
#include "platform/pascal.h"
#include "platform/safe_save.h"
#include "platform/work_file.h"
#include "support/app_test.h"

namespace {

namespace fs = std::filesystem;

// Every file of the folder with its content.
std::map<std::string, std::string> Folder() {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(".")) {
        std::ifstream in(e.path());
        files[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

struct WorkFileInputsTest : AppTest {
    // Copies an example under the work file's name and chooses it.
    void ChooseAs(const std::string& example, const std::string& name) {
        fs::copy_file(fs::path(TESSAVO_EXAMPLES_DIR) / example, name);
        // The data-file list leaves work files out; the check behind it holds
        // for a name that reaches the run another way.
        f().FileListBox1.SetLeftOut(nullptr);
        ASSERT_TRUE(f().FileListBox1.UserSelect(name));
    }
    // The action is refused with one message that names the file and says
    // what to do, and the folder is as it was: no file written, none changed.
    void ExpectRefused(const std::string& name, const std::function<void()>& action) {
        const auto before = Folder();
        script.log.clear();
        action();
        ASSERT_EQ(script.log.size(), 1u);
        EXPECT_NE(script.log[0].text.find("\"" + name + "\""), std::string::npos) << script.log[0].text;
        EXPECT_NE(script.log[0].text.find("Rename the file"), std::string::npos) << script.log[0].text;
        EXPECT_EQ(script.log[0].caption, kErrorCaption);
        EXPECT_EQ(Folder(), before);
        EXPECT_FALSE(st().RunInProgress);
        EXPECT_TRUE(f().ButtonExample.Showing()) << "the run ends as after any refusal";
    }
};

// "Calculate Index" with the data file named like a file that the run writes.
TEST_F(WorkFileInputsTest, CalculateIndexRefusesADataFileNamedLikeItsWorkFiles) {
    struct Case {
        const char* name;
        const char* example;
        std::function<void(TForm1&)> arrange;
    };
    const std::function<void(TForm1&)> none = [](TForm1&) {};
    const std::function<void(TForm1&)> envelopes = [](TForm1& f) { f.CheckBoxConfidence.UserClick(); };
    const std::function<void(TForm1&)> correlation = [](TForm1& f) {
        f.RadioButtonList.UserClick();
        f.RadioButtonAutocorrelation.UserClick();
    };
    const Case cases[] = {
        {"tempp1.dat", "trees_clustered.dat", none},
        {"tempp2.dat", "trees_clustered.dat", none},
        {"tempp12.dat", "trees_clustered.dat", none},
        {"temphab.dat", "trees_clustered.dat", none},
        {"temp_indO.dat", "trees_clustered.dat", none},
        {"Uni_confidence.dat", "trees_clustered.dat", envelopes},
        {"Bi_confidence.dat", "trees_clustered.dat", envelopes},
        {"ctemp.dat", "soil_cover.dat", correlation},
        {"tempp2.dat", "soil_cover.dat", correlation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " holding " + c.example);
        TearDown();
        script = HeadlessScript{};
        SetUp();
        ChooseAs(c.example, c.name);
        c.arrange(f());
        ExpectRefused(c.name, [&] { f().ButtonStart.UserClick(); });
    }
}

// The other roads that write work files: a file series, "Change patterns"
// and the observed curves of the cluster fit.
TEST_F(WorkFileInputsTest, OtherActionsRefuseADataFileNamedLikeTheirWorkFiles) {
    {
        SCOPED_TRACE("file series tempp1.dat, tempp2.dat");
        ChooseAs("trees_clustered.dat", "tempp1.dat");
        fs::copy_file("tempp1.dat", "tempp2.dat");
        f().CheckBoxQuillon.UserClick();
        f().Edittruncname.UserType("tempp");
        f().EditFirstNumber.UserType("1");
        f().EditLastNumber.UserType("2");
        f().EditIncrement.UserType("1");
        f().ButtonQuillonOK.UserClick();
        ExpectRefused("tempp1.dat", [&] { f().ButtonStart.UserClick(); });
    }
    {
        SCOPED_TRACE("Change patterns, tempp2.dat");
        TearDown();
        script = HeadlessScript{};
        SetUp();
        ChooseAs("trees_clustered.dat", "tempp2.dat");
        ExpectRefused("tempp2.dat", [&] { f().CheckBoxExchangePattern.UserClick(); });
    }
    {
        SCOPED_TRACE("cluster fit, temp_indO.dat");
        TearDown();
        script = HeadlessScript{};
        SetUp();
        ChooseAs("trees_clustered.dat", "temp_indO.dat");
        f().RadioButtonSCluster.UserClick();
        ExpectRefused("temp_indO.dat", [&] { f().ButtonokCluster.UserClick(); });
    }
}

// The second line: while an action protects its inputs, no writer replaces
// one, and a set of temporary files that fails on one leaves it in place.
TEST_F(WorkFileInputsTest, WritersRefuseAProtectedInputAndLeaveItInPlace) {
    const struct {
        const char* what;
        std::function<void()> write;
    } writers[] = {
        {"text writer", [] { TextWriter("tempp2.dat").Str("x").Close(); }},
        {"whole save", [] { SaveWholeFile("tempp2.dat", "x"); }},
        {"append", [] { AppendWholeFile("tempp2.dat", "x"); }},
        {"run work file", [] { WorkFile("tempp2.dat").Str("x").Commit(); }},
        {"temporary grids", [this] {
             st().GridNX = st().GridNY = 2;
             SetLength(st().PatternGridCopy, 2, 3, 3);
             SetLength(st().StudyMask, 3, 3);
             WriteGridTempFiles(st());
         }},
    };
    WriteFile("tempp2.dat", "the user's data\n");
    for (const auto& w : writers) {
        SCOPED_TRACE(w.what);
        {
            const ProtectedInputFiles guard({"tempp2.dat"});
            EXPECT_THROW(w.write(), TessavoError);
        }
        EXPECT_EQ(ReadFile("tempp2.dat"), "the user's data\n");
    }
    TextWriter("tempp2.dat").Str("x").Close();  // no guard: a work file again
    EXPECT_EQ(ReadFile("tempp2.dat"), "x");
}

}  // namespace
