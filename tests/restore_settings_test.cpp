// "Load Settings for Example": a saved result file brings back the settings
// and the controls that wrote it, and a rerun reproduces the file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>

#include "data/result_file_reader.h"
#include "data/result_file.h"
#include "platform/errors.h"
#include "platform/pascal.h"
#include "support/temp_dir.h"
#include "model/app.h"
#include "model/number_entry.h"

namespace {

namespace fs = std::filesystem;

// The settings that a result file carries, as text, and the controls that choose them.
std::map<std::string, std::string> Settings(const App& app) {
    // The result is a snapshot in text form: taking it reads the window and the state and clicks
    // nothing. The tests take one before and one after a restore and compare them key by key, or
    // as whole maps where nothing at all may change.
    const State& st = app.st;
    const TForm1& f = *app.Form1;
    std::map<std::string, std::string> m;
    // Seventeen significant digits tell any two different doubles apart, so equal text means equal
    // values: 0.1 becomes 0.10000000000000001. The edits at the end pass through strtod first, so
    // "2" and "2.0" give the same entry, and a text without a number counts as 0.
    const auto num = [](double v) {
        std::ostringstream o;
        o.precision(17);
        o << v;
        return o.str();
    };
    m["AnalysisMode"] = st.AnalysisMode;
    m["DataFileName"] = st.DataFileName;
    m["MethodName"] = st.MethodName;
    m["SimulationCount"] = std::to_string(st.SimulationCount);
    m["RingWidth"] = std::to_string(st.RingWidth);
    m["NullModel"] = st.NullModel;
    m["DataMode"] = st.DataMode;
    m["DataFormat"] = st.DataFormat;
    m["OnePointPerCell"] = std::to_string(st.OnePointPerCell);
    m["OnePointPerPattern"] = std::to_string(st.OnePointPerPattern);
    m["AreaMode"] = st.AreaMode;
    m["ShapeFileName"] = st.ShapeFileName;
    m["CellSize"] = num(st.CellSize);
    m["AlternativeCircle"] = std::to_string(st.AlternativeCircle);
    m["StudyArea"] = num(st.StudyArea);
    m["GridNX"] = std::to_string(st.GridNX);
    m["GridNY"] = std::to_string(st.GridNY);
    m["RadMax"] = std::to_string(st.RadMax);
    m["HardCoreMode"] = std::to_string(st.HardCoreMode);
    // Without a hard core the restore puts its start values back.
    if (st.HardCoreMode > 0) m["HardCore1"] = num(st.HardCoreRadius1) + " " + num(st.HardCoreExponent1);
    // Three flags in one entry, in the order 1, 2, 12: "100" stands for pattern 1 alone. A
    // mismatch then shows the whole combination.
    m["HomPattern"] = std::to_string(st.HomPattern1) + std::to_string(st.HomPattern2) + std::to_string(st.HomPattern12);
    m["HomRadius"] = std::to_string(st.HomRadius);
    m["KernelUsed"] = std::to_string(st.KernelUsed);
    const int codes[] = {st.PatternCode11, st.PatternCode12, st.PatternCode13, st.PatternCode14, st.PatternCode21,
                         st.PatternCode22, st.PatternCode23, st.PatternCode24, st.MaskCode1, st.MaskCode2,
                         st.MaskCode3, st.MaskCode4};
    // The twelve codes go into one entry that starts out empty and grows in the fixed order of the
    // array. Codes that ended up in each other's places therefore make the entry differ even
    // though the same numbers are present.
    for (int c : codes) m["Codes"] += std::to_string(c) + " ";
    // The buttons are stored under their control names, in the same map as the state fields. This
    // is why the lists of exceptions can hold names of both kinds, such as "OnePointPerCell" next
    // to "RadioButtonH12random". Controls of other types are passed over here.
    for (const Control* c : f.AllControls()) {
        if (auto* b = dynamic_cast<const CheckBox*>(c)) m[c->Name()] = b->Checked() ? "ticked" : "clear";
        if (auto* r = dynamic_cast<const RadioButton*>(c)) m[c->Name()] = r->Checked() ? "ticked" : "clear";
    }
    // Edits by value: the file holds the numbers, not how they were typed.
    for (const char* e : {"EditAnzRep", "EditRingWidth", "Edit6", "EditHomRadius"})
        m[e] = num(std::strtod(f.Find(e)->Text().c_str(), nullptr));
    return m;
}

// Controls that the restore sets by itself whatever the run had, or that no
// result file records (display options, other features' boxes).
// The one-point boxes of the tabs not in use are cleared with a rule of
// several points per cell, and the edge buttons of objects are not recorded
// without objects.
const char* const kNotRecorded[] = {
    "CheckBoxConfidence", "RadioButtonHom1", "RadioButtonHom2", "RadioButtonHom12", "CheckBoxCombinePlots",
    "CheckBoxSOnePoint", "CheckBoxHOnePoint", "CheckBoxMOnePoint", "RadioButtonNEC", "RadioButtonTEC",
    "RadioButtonBES",
};

// Replaces the first occurrence only. The text is taken by value, so the caller's copy stays whole
// for the next edit. A missing `from` is recorded as a failure and the text comes back unedited,
// so that a test cannot go on unnoticed with an edit that was never made.
std::string ReplaceIn(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at == std::string::npos) ADD_FAILURE() << "no " << from;
    else text.replace(at, from.size(), to);
    return text;
}

// The fixture holds one window at a time but lets a test swap it: a result is saved from one
// window, and NewApp then gives a fresh one in the same directory to restore it into. What the
// second window knows of the first thus comes through files alone.
struct RestoreTest : TempDirTest {
    void SetUp() override {
        TempDirTest::SetUp();
        // The files are copied under their bare names, as the tests select them, and before the
        // window is made: AMalformedResultFileChangesNothing picks its data file in that first
        // window without a Refresh of the list.
        for (const char* name : {"trees_clustered.dat", "saplings_list.dat", "oaks_coordinates.dat", "soil_cover.dat",
                                 "trees_gradient.int"})
            fs::copy_file(fs::path(TESSAVO_EXAMPLES_DIR) / name, name);
        // The first number counts the corners that follow. The fifth repeats the first, which
        // closes the square from 20 to 80.
        WriteFile("square.shp", "5\n20 20\n80 20\n80 80\n20 80\n20 20\n");
        // An intensity for the 50 x 50 cells of the saplings, rising from west to east.
        std::string gradient = "1 50 1 50 2500 1.0\n";
        // One row per cell, matching the 2500 that the header announces. The intensity is x / 50
        // with four decimals, from 0.0200 in the first column to 1.0000 in the last, and does not
        // depend on y.
        for (int x = 1; x <= 50; ++x)
            for (int y = 1; y <= 50; ++y) gradient += std::to_string(x) + " " + std::to_string(y) + " 1 " +
                                                     FormatReal(x / 50.0, 0, 4) + "\n";
        WriteFile("saplings_gradient.int", gradient);
        NewApp();
    }
    // The reverse of SetUp: the window goes first, while everything that the base fixture set up
    // for it is still there.
    void TearDown() override {
        app.reset();
        TempDirTest::TearDown();
    }
    // The script is emptied first, which drops the message boxes logged and the answers left over
    // from the window before. The new App is built before the old one is destroyed, and both use
    // the same script object. References obtained from f() or st() earlier are dangling after this
    // call.
    void NewApp() {
        script = HeadlessScript();
        app = std::make_unique<App>(MakeHeadlessHooks(script));
    }
    // Both accessors go through `app` on each call, so they always reach the current window. Do
    // not keep their result across NewApp.
    TForm1& f() { return *app->Form1; }
    State& st() { return app->st; }
    // Returns copies in the form "caption|text", so a loop over the result is not disturbed when
    // the log is cleared. Most tests expect no box at all and report each entry as a failure,
    // which prints what the program said.
    std::vector<std::string> Boxes() const {
        std::vector<std::string> t;
        for (const auto& b : script.log) t.push_back(b.caption + "|" + b.text);
        return t;
    }
    // The answer to the replace question goes to the front of the queue. Answers queued earlier,
    // such as the IDCANCEL entries for the questions of a run, may still be waiting there and
    // would otherwise be given to this question.
    void Save(const std::string& name) {
        // A name saved before is replaced: the user says yes.
        if (std::filesystem::exists(name + ".res")) script.answers.insert(script.answers.begin(), IDYES);
        f().ButtonSaveResultsPP.UserClick();
        f().EditResultsNamePP.SetText(name);
        f().ButtonOKResultsPP.UserClick();
    }
    // False means only that the file could not be selected in the panel. True says that the button
    // was pressed, not that the file was accepted: the tests of malformed files also get true and
    // look at the message box and the settings afterwards.
    bool Restore(const std::string& resultFile) {
        f().ButtonExample.UserClick();
        if (!f().FileListBoxExample.UserSelect(resultFile)) return false;
        f().Button11.UserClick();
        return true;
    }
    // Declared before `app` on purpose. Members are destroyed in reverse order, so the script
    // outlives the window whose hooks work on it.
    HeadlessScript script;
    std::unique_ptr<App> app;
};

// One run to save and restore. The last two members have defaults, so a plain row ends after
// `arrange`. A row that expects a message must fill `notRecorded` as well, with {} if there is
// nothing to list, because the values are matched by position.
struct Case {
    const char* name;
    const char* dataFile;
    std::function<void(TForm1&)> arrange;  // after the data file and the confidence box
    std::vector<std::string> notRecorded = {};  // settings that this kind of file does not hold
    const char* restoreMessage = nullptr;       // a message that the restore shows besides the reminders
};

const Case kCases[] = {
    {"ring, list data", "saplings_list.dat",
     [](TForm1& f) {
         f.RadioButtonList.UserClick();
         f.RadioButtonMultiple.UserClick();
         f.EditRingWidth.SetText("2");
     }},
    {"circle, coded matrix with codes", "trees_clustered.dat",
     [](TForm1& f) {
         f.RadioButtonCircle.UserClick();
         f.Editpat11.SetText("1");
         f.Editpat12.SetText("0");
         f.Editpat13.SetText("0");
         f.Editpat14.SetText("0");
     }},
    {"circle, alternative circle, list data", "saplings_list.dat",
     [](TForm1& f) {
         f.RadioButtonList.UserClick();
         f.RadioButtonMultiple.UserClick();
         f.RadioButtonCircle.UserClick();
         // Shown first, so that the click goes to a visible box as a user's click would.
         f.CheckBoxDefinitionCircle.Show();
         f.CheckBoxDefinitionCircle.UserClick();
     }},
    {"point data", "oaks_coordinates.dat",
     [](TForm1& f) {
         f.RadioButtonList.UserClick();
         f.RadioButtonPunkte.UserClick();
         f.Edit6.SetText("2");
         f.ButtonOKChangeGrid.UserClick();
     }},
    {"point data on an irregular area with a border file", "oaks_coordinates.dat",
     [](TForm1& f) {
         f.RadioButtonList.UserClick();
         f.RadioButtonPunkte.UserClick();
         f.ButtonOKChangeGrid.UserClick();
         f.RadioButtonhab.UserClick();
         f.FileListBoxShape.UserSelect("square.shp");
         f.Button20.UserClick();
     }},
    {"heterogeneous Poisson", "saplings_list.dat",
     [](TForm1& f) {
         f.RadioButtonList.UserClick();
         f.RadioButtonMultiple.UserClick();
         f.CheckBoxMHeterogeneity.UserClick();
         f.EditHomRadius.SetText("6");
     }},
    {"hard core", "saplings_list.dat",
     [](TForm1& f) {
         f.RadioButtonList.UserClick();
         f.RadioButtonMultiple.UserClick();
         f.CheckBoxMHardCore.UserClick();
         f.CheckBoxHardCore1.UserClick();
         // Differs from 2.0, the start value of this radius, so a restore that left the field
         // alone would be noticed.
         f.EditRadiusHardCore1.SetText("1.5");
         f.EditExponentHardCore1.SetText("0.5");
         f.ButtonHardCore.UserClick();
     }},
    {"fitted cluster process", "trees_clustered.dat",
     [](TForm1& f) {
         f.RadioButtonSCluster.UserClick();
         f.ButtonokCluster.UserClick();
         f.Button25.UserClick();  // fit, then take round values at the precision written
         f.EditSigma.SetText("2.5");
         // The field holds 100 times the parameter: 0.4 typed here is a roh of 0.004.
         f.EditRoh.SetText("0.4");
         f.Button39.UserClick();
     },
     {"RadioButtonPointPattern"}},  // the cluster panel clears it; the restore ticks it
    {"spatial autocorrelation", "soil_cover.dat",
     [](TForm1& f) {
         f.RadioButtonList.UserClick();
         f.RadioButtonAutocorrelation.UserClick();
     },
     {"OnePointPerCell", "RadioButtonH12random", "RadioButtonM12Random", "RadioButtonS12Random"}},
    {"random labelling, pair g21 - g12", "trees_clustered.dat",
     [](TForm1& f) {
         f.RadioButtonSSubSample.UserClick();
         f.RadioButtonRL1221.UserClick();
     }},
    {"envelopes of the 5th values with the 99 box", "trees_clustered.dat",
     [](TForm1& f) { f.CheckBox99sim.UserClick(); }},
    {"envelopes of the 5th values of 12 simulations", "saplings_list.dat",
     [](TForm1& f) {
         f.RadioButtonList.UserClick();
         f.RadioButtonMultiple.UserClick();
         f.CheckBox99sim.UserClick();
         // Typed after the box is ticked, so that the run has the box set together with a count
         // that is not 99.
         f.EditAnzRep.SetText("12");
     }},
    {"heterogeneous Poisson with the intensity from a file", "trees_clustered.dat",
     [](TForm1& f) {
         // A first run, before the heterogeneity is chosen; the one that gets saved is started
         // later by the test. The random numbers drawn here do no harm, because the test notes the
         // generator state only after `arrange` has returned.
         f.ButtonStart.UserClick();
         f.CheckBoxSHeterogeneity.UserClick();
         f.CheckBoxIntFile.UserClick();
         f.FileListBox4.UserSelect("trees_gradient.int");
         f.ButtonOKfromfile.UserClick();
     },
     {}, "first-order intensity that will be used"},
    {"inhomogeneous K and g", "saplings_list.dat",
     [](TForm1& f) {
         f.RadioButtonList.UserClick();
         f.RadioButtonMultiple.UserClick();
         f.ButtonStart.UserClick();
         f.CheckBoxMInhomKfunction.UserClick();
         f.FileListBox4.UserSelect("saplings_gradient.int");
         f.ButtonOKinhomK.UserClick();
     },
     {"CheckBoxHInhomKfunction"},  // the restore ticks the boxes of both tabs
     "first-order density that will be used"},
};

// A result file of a run restores the settings and controls that wrote it, and
// a rerun from the same generator state writes the same file.
TEST_F(RestoreTest, ARunsResultFileRestoresItsSettingsAndRerunsAlike) {
    // Each case uses two windows: the first runs and saves, the second restores, is compared and
    // runs again. The directory is shared by all cases, so from the second case on "saved.res" and
    // "again.res" exist already and Save has to confirm their replacement.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        NewApp();
        script.answers = {IDCANCEL, IDCANCEL, IDCANCEL};  // "Save intensity?" and the like
        f().FileListBox1.Refresh();
        ASSERT_TRUE(f().FileListBox1.UserSelect(c.dataFile));
        f().CheckBoxConfidence.UserClick();
        // Set before `arrange`, so that a case can put its own count in place of these four
        // simulations.
        f().EditAnzRep.SetText("4");
        c.arrange(f());
        // A copy, not a reference: the run advances the generator of the window, and NewApp
        // destroys that window. It is taken after `arrange`, which may itself draw random numbers,
        // so it is the state from which the saved run starts.
        const Generator seed = st().Rand;
        f().ButtonStart.UserClick();
        Save("saved");
        const auto before = Settings(*app);
        const std::string saved = ReadFile("saved.res");
        ASSERT_FALSE(saved.empty());

        NewApp();
        ASSERT_TRUE(Restore("saved.res"));
        // Ticking "Heterogeneous Poisson" tells where its settings are, as a click of the user does.
        for (const auto& b : Boxes())
            if (b.find("Provide the settings") == std::string::npos &&
                (c.restoreMessage == nullptr || b.find(c.restoreMessage) == std::string::npos))
                ADD_FAILURE() << b;
        EXPECT_FALSE(f().PanelExample.Visible());
        const auto after = Settings(*app);
        // The keys come from the run that was saved, and a key that the restored window lacks is
        // compared as an empty text. "HardCore1" is such a key, as it exists only with a hard
        // core. The opposite case, a hard core that appears only after the restore, shows up in
        // "HardCoreMode".
        for (const auto& [key, value] : before) {
            bool skip = false;
            for (const char* n : kNotRecorded) skip = skip || key == n;
            for (const std::string& n : c.notRecorded) skip = skip || key == n;
            if (!skip) EXPECT_EQ(after.count(key) ? after.at(key) : "", value) << key;
        }
        EXPECT_TRUE(f().CheckBoxConfidence.Checked());
        // The restored maximal distance has to be in force as one chosen by the user; a rerun that
        // worked out its own could end at another distance and write a table of another length.
        EXPECT_TRUE(st().UseUserRadMax);
        EXPECT_EQ(st().UserRadMax, st().RadMax);

        // The generator is set back after the restore and directly before the start, so nothing
        // drawn in between can shift the sequence. The answers are queued anew because this window
        // asks its own questions.
        st().Rand = seed;
        script.log.clear();
        script.answers = {IDCANCEL, IDCANCEL, IDCANCEL};
        f().ButtonStart.UserClick();
        Save("again");
        // Whole files are compared, although they were saved under different names. The content of
        // a result file must therefore not depend on its own name, nor on anything else that
        // changes between two runs, such as the time.
        EXPECT_EQ(ReadFile("again.res"), saved);
    }
}

// Settings that the runs of this build cannot make (cluster processes,
// objects of real shape, quorbel, ferolt) written by the writer and read back.
TEST_F(RestoreTest, WrittenNullModelParametersAreReadBackExactly) {
    // A round trip without a window: `set` fills a State, the writer turns it into a file, and
    // `check` looks at what the reader made of that file.
    struct Model {
        const char* name;
        std::function<void(State&)> set;
        std::function<void(const ResultFileSettings&)> check;
    };
    const Model models[] = {
        {"cluster12 with a hard core",
         [](State& s) {
             s.NullModel = "cluster12";
             // The values all differ, so a reader that mixed up two fields would be caught. The
             // densities also need different numbers of decimals, down to 0.00025.
             s.ClusterSigma = 2.5, s.ClusterSigma1 = 1.25, s.ClusterSigma2 = 3.75;
             s.ClusterRoh = 0.004, s.ClusterRoh1 = 0.0125, s.ClusterRoh2 = 0.00025;
             s.HardCoreMode = 12;
             s.HardCoreRadius1 = 1.5, s.HardCoreExponent1 = 0.25, s.HardCoreRadius2 = 2.5;
             s.HardCoreExponent2 = 0.75, s.HardCoreExponent12 = 1.5;
         },
         [](const ResultFileSettings& r) {
             EXPECT_EQ(r.keyword, "cluster12");
             EXPECT_DOUBLE_EQ(r.clusterSigma, 2.5);
             EXPECT_DOUBLE_EQ(r.clusterSigma1, 1.25);
             EXPECT_DOUBLE_EQ(r.clusterSigma2, 3.75);
             EXPECT_DOUBLE_EQ(r.clusterRoh, 0.004);
             EXPECT_DOUBLE_EQ(r.clusterRoh1, 0.0125);
             EXPECT_DOUBLE_EQ(r.clusterRoh2, 0.00025);
             EXPECT_EQ(r.hardCoreMode, 12);
             EXPECT_DOUBLE_EQ(r.hardCoreRadius2, 2.5);
             EXPECT_DOUBLE_EQ(r.hardCoreExponent12, 1.5);
         }},
        {"cluster1 with hard core 2",
         [](State& s) {
             s.NullModel = "cluster1";
             s.ClusterSigma = 12.5, s.ClusterRoh = 12.5;  // wide fields touch their neighbours
             s.HardCoreMode = 2, s.HardCoreRadius2 = 3.0, s.HardCoreExponent2 = 2.0;
         },
         [](const ResultFileSettings& r) {
             EXPECT_DOUBLE_EQ(r.clusterSigma, 12.5);
             EXPECT_DOUBLE_EQ(r.clusterRoh, 12.5);
             EXPECT_EQ(r.hardCoreMode, 2);
             EXPECT_DOUBLE_EQ(r.hardCoreRadius2, 3.0);
             EXPECT_DOUBLE_EQ(r.hardCoreExponent2, 2.0);
             EXPECT_DOUBLE_EQ(r.hardCoreRadius1, 2.0) << "pattern 1 keeps its start value";
         }},
        {"cluster11",
         [](State& s) {
             s.NullModel = "cluster11";
             s.ClusterSigma = 1.5, s.UniDoubleSigma1 = 4.0, s.ClusterRoh = 0.02, s.UniDoubleRoh1 = 0.001;
         },
         [](const ResultFileSettings& r) {
             EXPECT_EQ(r.keyword, "cluster11");
             EXPECT_DOUBLE_EQ(r.uniDoubleSigma1, 4.0);
             EXPECT_DOUBLE_EQ(r.uniDoubleRoh1, 0.001);
         }},
        {"objects of real shape",
         [](State& s) {
             s.NullModel = "12random";
             s.ShapeMode = "12shape", s.ShapeFile1 = "a.pa1", s.ShapeFile2 = "b.pa2";
             s.MaxPatchSize1 = 40, s.MaxPatchSize2 = 30, s.PatchNeighbourhood = 4;
             s.ShapeEdgeCorrection = "smaller", s.ObjectMargin = 3, s.ShapeApproximation = 2, s.UseCategories = true;
         },
         [](const ResultFileSettings& r) {
             EXPECT_EQ(r.shapeMode, "12shape");
             EXPECT_EQ(r.shapeFile1, "a.pa1");
             EXPECT_EQ(r.shapeFile2, "b.pa2");
             EXPECT_EQ(r.maxPatch1, 40);
             EXPECT_EQ(r.maxPatch2, 30);
             EXPECT_EQ(r.neighbourhood, 4);
             EXPECT_EQ(r.edgeCorrection, "smaller");
             EXPECT_EQ(r.objectMarginText, "3");
             EXPECT_EQ(r.approximation, 2);
             EXPECT_TRUE(r.useCategories);
         }},
        {"empty first object file",
         [](State& s) {
             s.NullModel = "12random";
             // The first file name is left unset. The writer has to mark the gap, as otherwise
             // "b.pa2" would move up into the place of the first file when the line is read field
             // by field.
             s.ShapeMode = "2shape", s.ShapeFile2 = "b.pa2", s.ShapeEdgeCorrection = "torus";
             s.ShapeApproximation = 1, s.PatchNeighbourhood = 8;
         },
         [](const ResultFileSettings& r) {
             EXPECT_EQ(r.shapeFile1, "");
             EXPECT_EQ(r.shapeFile2, "b.pa2");
             EXPECT_EQ(r.edgeCorrection, "torus");
         }},
        {"quorbel together", [](State& s) { s.NullModel = "quorbel", s.QuorbelTogether = true; },
         [](const ResultFileSettings& r) {
             EXPECT_EQ(r.keyword, "quorbel");
             EXPECT_TRUE(r.quorbelTogether);
         }},
        {"ferolt", [](State& s) { s.NullModel = "ferolt", s.FeroltExponent = 12.345; },
         [](const ResultFileSettings& r) { EXPECT_DOUBLE_EQ(r.feroltExponent, 12.3); }},
    };
    // What comes back is limited by the decimals written: the exponent 12.345 of the last model is
    // read as 12.3, since its field has a single decimal.
    for (const Model& m : models) {
        SCOPED_TRACE(m.name);
        // A new State for each model, so that no parameter is carried over from the one before.
        // The common settings are filled in first and `set` comes last, which lets a model
        // override them.
        State s;
        // The path has a dot in a folder and two in the name. Only the folders may be cut off,
        // which leaves "plot.7.dat"; a reader that split at the first dot would lose part of it.
        s.AnalysisMode = "pp", s.DataFileName = "C:\\my.data\\plot.7.dat", s.MethodName = "V-B";
        s.SimulationCount = 19, s.RingWidth = 1, s.DataMode = "multiple", s.DataFormat = "list";
        s.AreaMode = "all", s.GridNX = 10, s.GridNY = 10, s.CellSize = 2.5, s.RadMax = 3;
        s.ResultBaseName = "m";
        m.set(s);
        WriteResultFile(s, ResultFileMode::ResultTable);
        const ResultFileSettings r = ReadResultFileSettings("m.res");
        EXPECT_EQ(r.dataFileName, "plot.7.dat") << "folders go, the name stays as written";
        EXPECT_DOUBLE_EQ(r.cellSize, 2.5) << "the field between \"cell-size =\" and \"units\"";
        EXPECT_EQ(r.lastDistance, 3);
        m.check(r);
    }
}

// A file that does not parse, or that names a data file that is not there,
// changes nothing and says why.
TEST_F(RestoreTest, AMalformedResultFileChangesNothing) {
    ASSERT_TRUE(f().FileListBox1.UserSelect("saplings_list.dat"));
    f().RadioButtonList.UserClick();
    f().RadioButtonMultiple.UserClick();
    f().CheckBoxConfidence.UserClick();
    f().EditAnzRep.SetText("3");
    f().ButtonStart.UserClick();
    Save("good");
    const std::string good = ReadFile("good.res");
    // Every edit starts from the same good text, so each bad file differs from a valid one in the
    // intended place only. The blanks in the search texts belong to the layout of the writer: if a
    // field width changes there, ReplaceIn reports the text that it no longer finds.
    const auto replace = [&](const std::string& from, const std::string& to) { return ReplaceIn(good, from, to); };
    // The wording for a run without an intensity. Putting another wording in its place sends the
    // reader to an intensity file although the run itself had none.
    const std::string homogeneous = "the null assumed homogeneous pattern(s)";
    // `message` is only a part of the text expected in the box, enough to show that the file was
    // refused for the intended reason and not for some other one.
    struct Bad {
        const char* name;
        std::string text;
        const char* message;
    };
    // The edited cell size has a capital letter O where a digit belongs, which is easy to take for
    // a misprint here. "13random" is a keyword that the reader does not know, whereas "1random" is
    // refused only because no button stands for it, so the two give different messages.
    const Bad bads[] = {
        {"not a result file", "hello\n", "line 1"},
        {"cut in the header", good.substr(0, good.find("Analysis modus")), "line 5"},
        {"cut inside the last row", good.substr(0, good.size() - 20), "a cut or edited row"},
        {"edited simulation count", replace("with   3 replicates", "with   x replicates"), "line 2"},
        {"edited cell size", replace("cell-size =  1.0000", "cell-size =  1.0O00"), "line 11"},
        {"missing data file", replace("file saplings_list.dat", "file C:\\elsewhere\\gone.dat"), "gone.dat"},
        {"unknown null model", replace("Test Model= 12random", "Test Model= 13random"), "line 3"},
        {"a null model that no button chooses", replace("Test Model= 12random", "Test Model= 1random"),
         "\"1random\""},
        // Every file that the result names is read before anything changes.
        {"unreadable data file", replace("file saplings_list.dat", "file broken.dat"), "broken.dat\", line 3"},
        {"unreadable intensity file",
         replace(homogeneous, "the null model used for the first-order density of pattern 1 the file broken.int"),
         "broken.int\", line 3"},
        {"missing intensity file",
         replace(homogeneous, "Inhomogeneous K- and g-functions with intensity in file gone.int"), "gone.int"},
        {"intensity file of another grid",
         replace(homogeneous,
                 "the null model used for the first-order density of pattern 1 the file trees_gradient.int"),
         "60 x 60 cells"},
        {"unreadable object file",
         replace("Test Model= 12random  ", "Test Model= 12random  1shape  broken.pa1  *    40    30  8  none  ** 0"),
         "broken.pa1"},
        {"unreadable border file",
         ReplaceIn(replace("Analysis modus= multiple", "Analysis modus= points"),
                   "All cells within the rectangle were considered for calculating the indices",
                   "Only cells within an subarea were considered for calculating the indices  shapefile used: "
                   "broken.shp"),
         "broken.shp"},
    };
    WriteFile("broken.dat", "1 50 1 50 2\n1 1 1 0\n2 x 0 1\n");
    WriteFile("broken.int", "1 50 1 50 2 1.0\n1 1 1 0.5\n2 q 1 0.5\n");
    WriteFile("broken.pa1", "2\n     1      1      1      1      1    1    1\n     x\n");
    // Announces four corners but gives one.
    WriteFile("broken.shp", "4\n1 1\n");
    NewApp();
    // A data file other than the one named in the results, and of another grid (60 x 60 instead of
    // 50 x 50). If a refused file were applied even in part, the comparison with `start` would
    // show it.
    ASSERT_TRUE(f().FileListBox1.UserSelect("trees_clustered.dat"));
    // Taken once for all the files: the window is not renewed between them, so each refusal must
    // leave it fit for the next attempt.
    const auto start = Settings(*app);
    for (const Bad& b : bads) {
        SCOPED_TRACE(b.name);
        WriteFile("bad.res", b.text);
        script.log.clear();
        ASSERT_TRUE(Restore("bad.res"));
        // Not fatal, so that the remaining files are still tried. The next line then skips this
        // one, as reading log[0] of an empty log would be undefined.
        EXPECT_EQ(script.log.size(), 1u);
        if (script.log.empty()) continue;
        EXPECT_NE(script.log[0].text.find(b.message), std::string::npos) << script.log[0].text;
        EXPECT_EQ(st().MessageResult, 1);
        EXPECT_TRUE(f().PanelExample.Visible()) << "the panel stays for another choice";
        EXPECT_EQ(Settings(*app), start);
    }
}

}  // namespace

namespace {

// A cluster null model restored into the window: its tab, the cluster panel's
// model and the parameter edits, and the settings that a run reads from them.
TEST_F(RestoreTest, AClusterNullModelIsRestoredIntoItsPanel) {
    State s;
    s.AnalysisMode = "pp", s.DataFileName = "saplings_list.dat", s.MethodName = "V-B";
    s.SimulationCount = 19, s.RingWidth = 1, s.DataMode = "multiple", s.DataFormat = "list";
    s.AreaMode = "all", s.GridNX = 50, s.GridNY = 50, s.CellSize = 1, s.RadMax = 5;
    // With these values the panel has to show 100 * 0.004 = 0.4 for roh, 1 / (12.566 * 0.004 *
    // 2.5^2) = 3.18, rounded to 3.2, and 50 * 50 * 0.004 = 10 parents.
    s.NullModel = "cluster1", s.ClusterSigma = 2.5, s.ClusterRoh = 0.004;
    s.ResultBaseName = "clustered";
    // Written when the window exists already, so Restore finds it only if the example panel lists
    // the files afresh.
    WriteResultFile(s, ResultFileMode::ResultTable);
    ASSERT_TRUE(Restore("clustered.res"));
    for (const auto& b : Boxes()) ADD_FAILURE() << b;
    EXPECT_EQ(st().NullModel, "cluster1");
    EXPECT_DOUBLE_EQ(st().ClusterSigma, 2.5);
    EXPECT_DOUBLE_EQ(st().ClusterRoh, 0.004);
    EXPECT_TRUE(f().RadioButtonMCluster.Checked());
    EXPECT_TRUE(f().RadioButtonCluster1.Checked());
    EXPECT_EQ(f().EditSigma.Text(), "2.5000") << "the four decimals of the file";
    EXPECT_EQ(f().EditRoh.Text(), "0.40000000");
    EXPECT_EQ(f().Editssr.Text(), "3.2") << "1 / (12.566 roh sigma^2)";
    EXPECT_EQ(f().EditParents.Text(), "10.00") << "2500 cells times roh";
    EXPECT_EQ(st().RadMax, 5);
}

}  // namespace

namespace {

// Edited and cut result files either parse or are refused with a FileError,
// never another failure (which would end the program).
TEST_F(RestoreTest, EditedOrCutFilesAreReadOrRefusedCleanly) {
    // Switches on many optional parts at once (cluster, border file, hard core, heterogeneity), so
    // that the edits hit as many different fields of the file as possible.
    State s;
    s.AnalysisMode = "pp", s.DataFileName = "plot.dat", s.MethodName = "V-B", s.SimulationCount = 19;
    s.RingWidth = 1, s.NullModel = "cluster12", s.DataMode = "standard", s.DataFormat = "matrix";
    s.AreaMode = "habitat", s.ShapeFileName = "border.shp", s.GridNX = 10, s.GridNY = 10, s.RadMax = 4;
    s.HardCoreMode = 12, s.HeteroPoisson = true, s.HomPattern1 = true, s.HomRadius = 5;
    s.ResultBaseName = "good";
    WriteResultFile(s, ResultFileMode::ResultTable);
    const std::string good = ReadFile("good.res");
    // A fixed start value: every run of the test makes the same edits, and the number printed with
    // a failure leads back to the same text.
    std::uint32_t seed = 12345;
    // Returns a number from 0 to n - 1. The new seed, seen as a fraction of 2^32, is scaled by n,
    // so a seed of 2^31 with n = 3 gives 1. The product needs 64 bits. Working from the high bits
    // matters, as the low bits of such a generator repeat after short periods.
    const auto next = [&](std::uint32_t n) {
        seed = seed * 134775813u + 1;
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>(seed) * n) >> 32);
    };
    // Characters that the fields are made of, so an edited file often still looks plausible and
    // gets past the first checks of the reader.
    const std::string alphabet = " *=.,-0123456789abcx\n";
    for (int i = 0; i < 1500; ++i) {
        std::string t = good;
        const int edits = 1 + static_cast<int>(next(3));
        // One to three edits. A cut can leave nothing of the text, and the loop then has to stop,
        // since there is no character left to change.
        for (int e = 0; e < edits && !t.empty(); ++e) {
            const std::size_t at = next(static_cast<std::uint32_t>(t.size()));
            switch (next(3)) {
            case 0: t[at] = alphabet[next(static_cast<std::uint32_t>(alphabet.size()))]; break;
            // Removes one to eight characters. Near the end it removes what is left, and `at` is
            // always inside the text, so erase itself cannot throw.
            case 1: t.erase(at, 1 + next(8)); break;
            default: t.resize(at); break;
            }
        }
        WriteFile("edited.res", t);
        // Only the way the call ends counts, not the settings it returns. Reading the file and
        // refusing it with a FileError are both fine; any other exception is reported together
        // with the text that caused it, and the loop ends there.
        try {
            ReadResultFileSettings("edited.res");
        } catch (const FileError&) {
        } catch (const std::exception& e) {
            ADD_FAILURE() << "edit " << i << ": " << e.what() << "\n" << t;
            break;
        }
    }
}

}  // namespace

namespace {

// A point-pattern result of saplings_list.dat as the writer writes it, for
// the settings that the runs of these tests do not make.
State SaplingsResult(const std::string& nullModel) {
    // Grid, format and data mode have to agree with saplings_list.dat, because a restore reads the
    // data file that the result names. Nothing is written yet: the caller adds its own parameters
    // and then calls WriteResultFile, which makes "written.res".
    State s;
    s.AnalysisMode = "pp", s.DataFileName = "saplings_list.dat", s.MethodName = "V-B";
    s.SimulationCount = 19, s.RingWidth = 1, s.DataMode = "multiple", s.DataFormat = "list";
    s.AreaMode = "all", s.GridNX = 50, s.GridNY = 50, s.CellSize = 1, s.RadMax = 5;
    s.NullModel = nullModel;
    s.ResultBaseName = "written";
    return s;
}

// A run without confidence limits writes no simulations and, in a window that
// never had them, no null-model keyword: the restore leaves the confidence
// box clear and the null-model panel as it was, and the rerun is the same.
TEST_F(RestoreTest, ARunWithoutConfidenceLimitsRestoresAndRerunsAlike) {
    const struct {
        const char* name;
        bool confidenceBefore;  // a run with confidence limits came first
        const char* keyword;
    } runs[] = {{"fresh window", false, "Test Model=   \n"}, {"after a run with them", true, "Test Model= 12random"}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.name);
        NewApp();
        f().FileListBox1.Refresh();
        ASSERT_TRUE(f().FileListBox1.UserSelect("trees_clustered.dat"));
        // The null model stays in the state when the confidence box is cleared again. The second
        // run therefore writes "12random" although it made no simulations, while a fresh window
        // writes blanks.
        if (run.confidenceBefore) {
            f().CheckBoxConfidence.UserClick();
            f().EditAnzRep.SetText("3");
            f().ButtonStart.UserClick();
            f().CheckBoxConfidence.UserClick();
        }
        f().ButtonStart.UserClick();
        Save("plain");
        const std::string saved = ReadFile("plain.res");
        // Makes sure that the file is of the kind meant here; otherwise both rows could end up
        // testing the same thing.
        ASSERT_NE(saved.find(run.keyword), std::string::npos) << saved.substr(0, 300);

        NewApp();
        ASSERT_TRUE(Restore("plain.res"));
        for (const auto& b : Boxes()) ADD_FAILURE() << b;
        EXPECT_FALSE(f().PanelExample.Visible());
        EXPECT_FALSE(f().CheckBoxConfidence.Checked());
        EXPECT_EQ(f().EditAnzRep.Text(), "19") << "no count of the user's in the file";
        EXPECT_TRUE(f().RadioButtonS12Random.Checked()) << "the panel keeps a model";
        // No generator state is put back here: without simulations the result does not depend on
        // random numbers.
        f().ButtonStart.UserClick();
        for (const auto& b : Boxes()) ADD_FAILURE() << b;
        Save("again");
        EXPECT_EQ(ReadFile("again.res"), saved);
    }
}

// The 5th values of 999 simulations restore the "999" box; with "Combine
// replicates" the count in force is 99, and so is its box.
TEST_F(RestoreTest, TheEnvelopeBoxAgreesWithTheRestoredCount) {
    State s = SaplingsResult("12random");
    s.SimulationCount = 999, s.EnvelopeFifth = 1;
    WriteResultFile(s, ResultFileMode::ResultTable);
    for (const bool combine : {false, true}) {
        SCOPED_TRACE(combine ? "combining replicates" : "one plot");
        NewApp();
        // Ticked before the restore, so that the limit is already in force when the count of 999
        // arrives. The count then becomes 99, with one message to tell the user; without the box
        // it stays 999 and nothing is said.
        if (combine) f().CheckBoxCombineReplicates.UserClick();
        ASSERT_TRUE(Restore("written.res"));
        const char* count = combine ? "99" : "999";
        EXPECT_EQ(f().EditAnzRep.Text(), count);
        EXPECT_EQ(st().SimulationCount, std::atoi(count));
        EXPECT_EQ(f().CheckBox999sim.Checked(), !combine);
        EXPECT_EQ(f().CheckBox99sim.Checked(), combine);
        const auto boxes = Boxes();
        EXPECT_EQ(boxes.size(), combine ? 1u : 0u);
        if (combine && !boxes.empty()) EXPECT_NE(boxes[0].find("only 99 simulations"), std::string::npos) << boxes[0];
    }
}

// The fitted parameters come back with the decimals of the file, and what is
// in force is what their fields say: pressing the panel's "ok" and the
// groups' "ok" changes nothing, and the values are those the fit typed.
TEST_F(RestoreTest, ClusterParametersInForceAreThoseOfTheirFields) {
    // As the fit types them: sigma with 3 decimals, 100 * roh with 5.
    const double sigma = TextToFloat("7.89"), roh = 0.01 * TextToFloat("1.6833");
    // The product with 0.01 is formed in the same way as for a typed field. The comparisons below
    // are exact, and the literal 0.0016833 could differ from the product in its last bit.
    const double sigma1 = TextToFloat("3.945"), roh1 = 0.01 * TextToFloat("0.16833");
    struct Model {
        // The keyword selects the model, and `pressOk` presses the button of the parameter group
        // that belongs to it. "cluster1" has no group of its own, so its function does nothing.
        const char* keyword;
        std::function<void(TForm1&)> pressOk;  // the group's "ok"
    };
    const Model models[] = {
        {"cluster1", [](TForm1&) {}},
        {"cluster12", [](TForm1& f) { f.ButtonOKBivariateSharedNS.UserClick(); }},
        {"cluster21", [](TForm1& f) { f.ButtonOKDoubleNS.UserClick(); }},
        {"cluster22", [](TForm1& f) { f.ButtonOKUniDoubleNS.UserClick(); }},
    };
    const auto parameters = [](const State& st) {
        return std::vector<double>{st.ClusterSigma,       st.ClusterRoh,       st.ClusterSigma1,   st.ClusterSigma2,
                                   st.ClusterRoh1,        st.ClusterRoh2,      st.DoubleClusterSigma,
                                   st.DoubleClusterRoh,   st.UniDoubleSigma1,  st.UniDoubleRoh1};
    };
    for (const Model& m : models) {
        SCOPED_TRACE(m.keyword);
        State s = SaplingsResult(m.keyword);
        s.ClusterSigma = sigma, s.ClusterRoh = roh;  // few shared parents: no messages
        // All groups are filled whatever the model, though the file keeps only the group of its
        // keyword. Values that leaked into another group would thus be seen.
        s.ClusterSigma1 = s.ClusterSigma2 = s.DoubleClusterSigma = s.UniDoubleSigma1 = sigma1;
        s.ClusterRoh1 = s.ClusterRoh2 = s.DoubleClusterRoh = s.UniDoubleRoh1 = roh1;
        WriteResultFile(s, ResultFileMode::ResultTable);
        NewApp();
        ASSERT_TRUE(Restore("written.res"));
        for (const auto& b : Boxes()) ADD_FAILURE() << b;
        EXPECT_EQ(f().EditSigma.Text(), "7.8900");
        EXPECT_EQ(f().EditRoh.Text(), "1.68330000");
        const std::vector<double> restored = parameters(st());
        // First the button of the group, then that of the panel, as a user would press them. Both
        // read the fields again, so a field showing fewer digits than the value in force would
        // change that value, and the exact comparison would fail.
        m.pressOk(f());
        f().Button39.UserClick();
        EXPECT_EQ(parameters(st()), restored);
        // Parameters that the file does not hold keep their start values.
        const State start;
        const std::string k = m.keyword;
        State expected = s;
        // Of the three groups, only the one of the keyword keeps the written values; the others go
        // back to those of a fresh State. For "cluster1" all three do, which leaves the shared
        // sigma and roh.
        if (k != "cluster12") {
            expected.ClusterSigma1 = start.ClusterSigma1, expected.ClusterSigma2 = start.ClusterSigma2;
            expected.ClusterRoh1 = start.ClusterRoh1, expected.ClusterRoh2 = start.ClusterRoh2;
        }
        if (k != "cluster21") {
            expected.DoubleClusterSigma = start.DoubleClusterSigma;
            expected.DoubleClusterRoh = start.DoubleClusterRoh;
        }
        if (k != "cluster22") {
            expected.UniDoubleSigma1 = start.UniDoubleSigma1;
            expected.UniDoubleRoh1 = start.UniDoubleRoh1;
        }
        EXPECT_EQ(restored, parameters(expected)) << "the fields give the values the fit typed";
    }
}

}  // namespace

namespace {

// "cluster22" names the bivariate double cluster; whether the run had the
// flag of its bivariate form is told by the column-header line, which the
// rerun writes again from that flag.
TEST_F(RestoreTest, TheDoubleClusterFlagComesFromTheColumnHeader) {
    for (const bool bivariate : {false, true}) {
        SCOPED_TRACE(bivariate ? "flag set" : "flag clear");
        State s = SaplingsResult("cluster22");
        s.ClusterSigma = 2.5, s.ClusterRoh = 0.004, s.UniDoubleSigma1 = 4, s.UniDoubleRoh1 = 0.001;
        s.DoubleClusterBivariate = bivariate;
        WriteResultFile(s, ResultFileMode::ResultTable);
        NewApp();
        // The window starts from the other form, so the restore has to change the button whether
        // the flag is set or clear.
        f().RadioButtonUniDoubleCluster.UserClick();  // the univariate form chosen before
        ASSERT_TRUE(Restore("written.res"));
        for (const auto& b : Boxes()) ADD_FAILURE() << b;
        EXPECT_EQ(st().DoubleClusterBivariate, bivariate);
        EXPECT_TRUE(f().RadioButtonBiDoubleCluster.Checked());
        EXPECT_EQ(st().NullModel, "cluster22") << "as the ticked confidence box reads the cluster panel";
    }
}

// The fields of objects of real shape show what is in force: the margin of
// "Smaller study area" and sizes capped at 2000 cells (as a file of a
// version without the cap may hold them).
TEST_F(RestoreTest, ObjectFieldsShowTheSettingsInForce) {
    // Not among the files that SetUp copies. It has to be there before the restore, which reads
    // the data file named in the result.
    fs::copy_file(fs::path(TESSAVO_EXAMPLES_DIR) / "shrub_patches.dat", "shrub_patches.dat");
    State s;
    s.AnalysisMode = "pp", s.DataFileName = "shrub_patches.dat", s.MethodName = "V-B";
    s.SimulationCount = 19, s.RingWidth = 1, s.DataMode = "standard", s.DataFormat = "matrix";
    s.AreaMode = "all", s.GridNX = 50, s.GridNY = 50, s.CellSize = 1, s.RadMax = 5, s.NullModel = "12random";
    // The first size lies above the cap and has to come back as 2000 in the state and in the
    // field; the second lies below it and stays 30.
    s.ShapeMode = "12shape", s.MaxPatchSize1 = 5000, s.MaxPatchSize2 = 30, s.PatchNeighbourhood = 4;
    s.ShapeEdgeCorrection = "smaller", s.ObjectMargin = 3;
    s.PatternCode11 = s.PatternCode12 = s.PatternCode13 = s.PatternCode14 = 7;
    s.PatternCode21 = s.PatternCode22 = s.PatternCode23 = s.PatternCode24 = 1;
    s.MaskCode1 = s.MaskCode2 = s.MaskCode3 = s.MaskCode4 = -1;
    s.ResultBaseName = "shapes";
    WriteResultFile(s, ResultFileMode::ResultTable);
    ASSERT_TRUE(Restore("shapes.res"));
    for (const auto& b : Boxes()) ADD_FAILURE() << b;
    EXPECT_TRUE(f().RadioButtonBES.Checked());
    EXPECT_TRUE(f().EditDistminBuffer.Visible()) << "the margin in use has its field";
    EXPECT_EQ(f().EditDistminBuffer.Text(), "3");
    EXPECT_EQ(st().MaxPatchSize1, 2000);
    EXPECT_EQ(f().EditMaxPatchSize1.Text(), "2000");
    EXPECT_EQ(f().EditMaxPatchSize2.Text(), "30");
}

}  // namespace
