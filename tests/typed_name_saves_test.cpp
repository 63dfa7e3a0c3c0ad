// A save under a name the user typed asks before it replaces an existing
// file; No, the default button, writes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "model/density_window.h"
#include "support/app_test.h"
#include "support/quiet_controls.h"

namespace {

namespace fs = std::filesystem;

// The test takes the file as kept while it reads back as this text, and as replaced once its bytes
// differ.
constexpr const char* kUsersFile = "a file of the user\n";

// Maps the name of each entry in the working directory to its bytes, so comparing two snapshots
// reveals a created, deleted or altered file. Subfolders are not descended into.
std::map<std::string, std::string> Folder() {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(".")) {
        std::ifstream in(e.path());
        files[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

using TypedNameSavesTest = AppTest;

// The table test below leans on this: a question with the second button as default, left
// unscripted, is answered No. The headless message box and DefaultAnswer must agree for each
// button set.
TEST(ReplaceQuestion, TheDefaultButtonAnswersWhenNothingIsScripted) {
    const struct {
        int buttons, answer;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL, IDOK},
        {MB_YESNO, IDYES},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
    };
    HeadlessScript script;
    Hooks hooks = MakeHeadlessHooks(script);
    for (const auto& c : cases) {
        EXPECT_EQ(hooks.MessageBox("?", "", c.buttons), c.answer) << c.buttons;
        EXPECT_EQ(DefaultAnswer(c.buttons), c.answer) << c.buttons;
    }
    // Escape does not follow the default button: with MB_YESNO the default is Yes, yet Escape
    // gives No.
    EXPECT_EQ(EscapeAnswer(MB_YESNO), IDNO);
    EXPECT_EQ(EscapeAnswer(MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
}

// Every save under a typed name, from the window: an existing file of that
// name is kept on No (unscripted: the default) and replaced on Yes.
TEST_F(TypedNameSavesTest, AnExistingFileIsReplacedOnlyAfterYes) {
    // One way of saving: arrange brings a new window to the point just before the save, and save
    // performs it. Since save runs twice on the same window, first answered No and then Yes, it
    // must work again from the state a refused save leaves.
    struct Case {
        const char* what;
        const char* target;
        std::function<void()> arrange, save;
        std::vector<int> lead;      // answers of the boxes before the question
        // Where this is false, only the target is checked after No, not the rest of the folder.
        bool nothingOnNo = true;    // No writes no file at all
    };
    auto run = [this] { f().ButtonStart.UserClick(); };
    auto ranTrees = [this] {
        ChooseExample("trees_clustered.dat");
        f().CheckBoxConfidence.UserClick();
        f().ButtonStart.UserClick();
    };
    // The name is typed without an ending. The same clicks lead to the question about site1.res
    // after a plain run, and about site1.rep when replicates are combined.
    auto saveResults = [this] {
        f().ButtonSaveResultsPP.UserClick();
        f().EditResultsNamePP.SetText("site1");
        f().ButtonOKResultsPP.UserClick();
    };
    // Each target is the name on disk, not the typed one: "idx" becomes idx.asc and "real" becomes
    // real_0.dat.
    const Case cases[] = {
        {"results", "site1.res", ranTrees, saveResults},
        {"copies of the count files", "site1.rep",
         [this] {
             ChooseExample("trees_clustered.dat");
             f().CheckBoxConfidence.UserClick();
             f().CheckBoxCombineReplicates.UserClick();
             f().ButtonStart.UserClick();
         },
         saveResults},
        {"map", "saplings_list.dat", ranTrees,
         [this] {
             f().ButtonSaveMap.UserClick();
             f().Edit1.SetText("saplings_list");
             f().Button4.UserClick();
         }},
        {"index", "idx.asc", ranTrees,
         [this] {
             f().ButtonSaveIndex.UserClick();
             f().RadioButton10.UserClick();
             f().Edit1.SetText("idx");
             f().Button4.UserClick();
         }},
        {"intensity", "int_trees_clustered_R_10.int",
         [this] {
             // The loop reports any box still in the log after arranging, so this case empties the
             // log at its end. Its save then meets one box, answered OK, before the question.
             ChooseExample("trees_clustered.dat");
             f().CheckBoxConfidence.UserClick();
             f().CheckBoxSHeterogeneity.UserClick();
             script.log.clear();
         },
         run, {IDOK}, false},
        {"fit report", "myfit.fit",
         [this] {
             ChooseExample("trees_clustered.dat");
             f().RadioButtonSCluster.UserClick();
             f().ButtonokCluster.UserClick();
             f().Button25.UserClick();
         },
         [this] {
             f().Button34.UserClick();
             f().EditClusterFitName.SetText("myfit");
             f().Button16.UserClick();
         }},
        {"parents", "oaks.par",
         [this] { st().Detection.ClusterBaseName = "oaks"; },
         [this] { f().ButtonSaveParents.UserClick(); }},
        {"several-variables table", "table.dat",
         [this] {
             ChooseExample("plots_variables.dat");
             f().RadioButtonRunningMean.UserClick();
             f().RadioButtonSpecial.UserClick();
             f().EditNoVariables.SetText("2");
             f().EditNameRM.SetText("table");
         },
         run},
        {"saved realisations", "real_0.dat",
         [this] {
             ChooseExample("trees_clustered.dat");
             f().CheckBoxConfidence.UserClick();
             f().CheckBoxSSaveNullModel.UserClick();
             f().EditSSaveNullModel.SetText("real");
         },
         run},
        {"shape pattern", "test.dat",
         [this] {
             // The run comes first because this save needs a grid; without one the panel shows a
             // message instead of the question, as the last test checks.
             ChooseExample("trees_clustered.dat");
             f().ButtonStart.UserClick();
             WriteFile("a.pa1", "1\n     1      1      1      0      2    1    1    2    1 \n");
             st().ShapeMode = "1shape";
             f().ButtonGetShapeFile.UserClick();
             ASSERT_TRUE(f().FileListBoxShape1.UserSelect("a.pa1"));
         },
         [this] { f().Button18.UserClick(); }},
        {"density distribution", "dist.dis", [] {},
         [this] {
             TFormDensityDistribution& d = *app->FormDensityDistribution;
             d.EditResultsNamePP.SetText("dist");
             d.ButtonOKResultsPP.UserClick();
         }},
        {"pooled replicates", "out_pooled.res",
         [this] {
             // The replicate list needs a real site1.rep, so a first save writes one, which is
             // then selected and pooled.
             ChooseExample("trees_clustered.dat");
             f().CheckBoxConfidence.UserClick();
             f().CheckBoxCombineReplicates.UserClick();
             f().ButtonStart.UserClick();
             f().ButtonSaveResultsPP.UserClick();
             f().EditResultsNamePP.SetText("site1");
             f().ButtonOKResultsPP.UserClick();
             f().ButtonReplicate.UserClick();
             ASSERT_TRUE(f().FileListBox2.UserSelect("site1.rep"));
             f().Button13.UserClick();
             f().EditFinalRep.SetText("pooled");
         },
         [this] { f().Button15.UserClick(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture has already set up once, so each case first closes the previous program and
        // folder. The script is reset between the two calls, while no App built on its hooks
        // exists. The fixture's own final TearDown matches the last SetUp.
        TearDown();
        script = HeadlessScript{};
        SetUp();
        // A failed ASSERT inside a lambda leaves only that lambda, so the checks below still run
        // for the case.
        c.arrange();
        for (const auto& b : script.log) ADD_FAILURE() << "while arranging: " << b.text;
        // Written after arranging, so that the runs and saves in arrange cannot meet the file and
        // ask about it early.
        WriteFile(c.target, kUsersFile);
        const auto before = Folder();

        script.log.clear();
        // Only the leading boxes are scripted, so the question itself falls back to its default,
        // No. For the intensity case that makes two boxes: OK, then the question.
        script.answers = c.lead;
        c.save();
        ASSERT_EQ(script.log.size(), c.lead.size() + 1);
        const HeadlessScript::Box& asked = script.log.back();
        EXPECT_EQ(asked.text, "\"" + std::string(c.target) + "\" exists. Replace it?");
        EXPECT_EQ(asked.buttons, MB_YESNO | MB_DEFBUTTON2);
        EXPECT_EQ(asked.answer, IDNO);
        EXPECT_EQ(ReadFile(c.target), kUsersFile);
        if (c.nothingOnNo) EXPECT_EQ(Folder(), before);

        script.log.clear();
        script.answers = c.lead;
        // Now Yes follows the leading answers, for example OK and Yes for the intensity case.
        script.answers.push_back(IDYES);
        c.save();
        // An answer left over would mean that the question was not asked the second time.
        EXPECT_TRUE(script.answers.empty());
        // Boxes up to index lead.size() are expected; a later one, such as an error about the
        // write, fails the case.
        for (std::size_t i = c.lead.size() + 1; i < script.log.size(); ++i) ADD_FAILURE() << script.log[i].text;
        EXPECT_NE(ReadFile(c.target), kUsersFile);
    }
}

// The object-file panel saves its pattern only when there is one: not when
// no object file was chosen, not without a grid.
TEST_F(TypedNameSavesTest, TheShapePatternIsSavedOnlyWhenThereIsAPattern) {
    WriteFile("test.dat", kUsersFile);
    WriteFile("a.pa1", "1\n     1      1      1      0      2    1    1    2    1 \n");
    st().ShapeMode = "1shape";
    f().ButtonGetShapeFile.UserClick();
    // These two checks secure the premise: pattern 1 is ticked and its name is "test", so a save
    // that went ahead would be aimed at the user's test.dat.
    ASSERT_TRUE(f().CheckBox1.Checked());
    ASSERT_EQ(f().Edit9.Text(), "test");

    f().Button18.UserClick();  // no object file chosen
    // The whole log is compared, so the refusal must be the only box, with no question about
    // replacing before it.
    EXPECT_EQ(MessageTexts(script), std::vector<std::string>{"No file for pattern 1 selected"});
    ASSERT_TRUE(f().FileListBoxShape1.UserSelect("a.pa1"));
    f().Button18.UserClick();  // no grid yet
    EXPECT_EQ(MessageTexts(script).back(), "Choose the data file of the objects before their object files.");
    // Neither refused click may touch the existing file, nor leave one named after the object file
    // a.pa1.
    EXPECT_EQ(ReadFile("test.dat"), kUsersFile);
    EXPECT_FALSE(std::filesystem::exists("a.dat"));
}

}  // namespace
