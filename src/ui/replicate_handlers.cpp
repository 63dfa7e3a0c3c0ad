// The replicates panel: the list of count files of replicate plots, and the
// pooling of the listed plots.
#include <filesystem>
#include <string>

#include "platform/errors.h"
#include "platform/file_guards.h"
#include "platform/pascal.h"
#include "data/result_file_reader.h"
#include "runs/joined_random_labeling.h"
#include "runs/replicates.h"
#include "runs/restore_settings.h"
#include "data/result_file.h"
#include "model/app.h"
#include "ui/panel_cover.h"
#include "model/number_entry.h"
#include "ui/result_charts.h"
#include "ui/settings_reader.h"

namespace {

constexpr int kSlots = 24;

Edit& SlotEdit(TForm1& f, int i) { return static_cast<Edit&>(*f.Find("EditRep" + std::to_string(i))); }
CheckBox& SlotBox(TForm1& f, int i) { return static_cast<CheckBox&>(*f.Find("CheckBoxD" + std::to_string(i))); }

void EmptyList(State& st) {
    st.ReplicateFiles.assign(kSlots, std::string());
    st.ReplicateCount = 0;
}

// Each slot shows its entry and is visible exactly when the entry is in use.
void RefreshSlots(TForm1& f) {
    State& st = f.st;
    for (int i = 1; i <= kSlots; ++i) {
        const bool used = i <= st.ReplicateCount;
        SlotEdit(f, i).SetText(used && i - 1 < static_cast<int>(st.ReplicateFiles.size()) ? st.ReplicateFiles[i - 1]
                                                                                           : std::string());
        SlotEdit(f, i).SetVisible(used);
        SlotBox(f, i).SetVisible(used);
        SlotBox(f, i).SetChecked(false);
    }
}

void WorkDirIsCurrent(State& st) {
    std::error_code ec;
    const auto dir = std::filesystem::current_path(ec);
    st.WorkDir = ec ? std::string() : dir.string();
}

}  // namespace

void CalculateJoinedStatistic(TForm1& f);

void TForm1::ButtonReplicateClick() {
    EmptyList(st);
    Button15.Show();
    Button35.Show();
    FileListBox2.SetHeight(175);
    for (int i = 1; i <= kSlots; ++i) {
        SlotEdit(*this, i).Hide();
        SlotBox(*this, i).Hide();
    }
    PanelReplicates.Show();
    FileListBox2.SetMask("*.rep");
    FileListBox2.Refresh();  // the working folder: count files are read from there
    WorkDirIsCurrent(st);
}

void TForm1::FileListBox2Change() { FileListBox2.SetHint(FileListBox2.FileName()); }

void TForm1::Button13Click() {
    if (st.ReplicateFiles.size() < static_cast<std::size_t>(kSlots)) st.ReplicateFiles.resize(kSlots);
    if (st.ReplicateCount >= kSlots) {
        st.MessageResult = MessageBox("The list holds 24 files, as many as the panel takes: remove one before you "
                                      "select another.",
                                      kErrorCaption, MB_OK);
        return;
    }
    st.CombineReplicates = true;
    ++st.ReplicateCount;
    st.ReplicateFiles[st.ReplicateCount - 1] = StripFolder(FileListBox2.FileName());
    SlotEdit(*this, st.ReplicateCount).SetText(st.ReplicateFiles[st.ReplicateCount - 1]);
    SlotEdit(*this, st.ReplicateCount).Show();
    SlotBox(*this, st.ReplicateCount).Show();
}

void TForm1::Button14Click() {
    if (st.ReplicateFiles.size() < static_cast<std::size_t>(kSlots)) st.ReplicateFiles.resize(kSlots);
    std::vector<int> marked;
    for (int i = 1; i <= kSlots; ++i)
        if (i <= st.ReplicateCount && SlotBox(*this, i).Checked()) {
            st.ReplicateFiles[i - 1].clear();
            marked.push_back(i);
        }
    // Each earlier removal moved the later entries down by one.
    for (std::size_t j = 0; j < marked.size(); ++j) {
        const int at = marked[j] - static_cast<int>(j);
        --st.ReplicateCount;
        for (int k = at; k < kSlots; ++k) st.ReplicateFiles[k - 1] = st.ReplicateFiles[k];
        st.ReplicateFiles[kSlots - 1].clear();
    }
    RefreshSlots(*this);
    if (GetHooks().Repaint) GetHooks().Repaint(PanelReplicates);
}

// Pools the listed plots and draws the pooled curves with their envelopes.
void CalculateJoinedStatistic(TForm1& f) {
    f.st.JoinedStatisticMode = true;
    f.OriginalMap.Hide();
    f.PanelReplicates.Hide();
    if (!CombineReplicatePlots(f)) {
        f.PanelReplicates.Show();  // the list can be put right
        return;
    }
    f.PanelMaps.Show();
    f.st.MapArrangement = "neben";
    f.CheckBoxConfidence.SetChecked(true);
    ShowResultPlots(f);
    f.CheckBoxConfidence.SetChecked(false);
    ForgetCoveredResults(f, "PanelReplicates");  // the pooled curves take the place of the plot's results
}

// Pooling reads data and settings again: not while a run goes on.
void TForm1::Button15Click() {
    if (!st.RunInProgress) CalculateJoinedStatistic(*this);
}

// Closing the panel ends the list: a later result is not a joined one.
void TForm1::Button1Click() {
    PanelReplicates.Hide();
    EmptyList(st);
    st.CombineReplicates = false;
    RefreshSlots(*this);
}

void TForm1::CheckBoxCombineReplicatesClick() {
    if (!CheckBoxCombineReplicates.Checked()) return;
    int typed = 0;
    try {
        typed = TextToInt(TrimBlanks(EditAnzRep.Text()));
    } catch (const ConversionError&) {
        typed = 0;  // the settings reader will say so at the run
    }
    if (st.SimulationCount > 99 || typed > 99) {
        st.MessageResult = MessageBox("Combining replicates allows you only 99 simulations of the null model",
                                      kErrorCaption, MB_OK);
        st.SimulationCount = 99;
        EditAnzRep.SetText("99");
        if (CheckBox999sim.Checked()) CheckBox99sim.SetChecked(true);  // the box of the count in force
    }
}

// "Only files for random labeling": the list shows the order-1 files only.
void TForm1::Button35Click() {
    FileListBox2.SetMask("*_1.rep");
    Button35.Hide();
    Button15.Hide();
    FileListBox2.SetHeight(175);
}

// "Joined statistic for random labeling": the listed plots' count files of
// both orders summed into RL_join_1.rlb and RL_join_2.rlb, evaluated for the
// pair of PanelRandomLabeling, and the pooled result file with the settings
// of the first plot. Everything is checked before a file is written.
void TForm1::Button30Click() {
    if (st.RunInProgress) return;  // as "Calculate joined statistic"
    OriginalMap.Hide();
    st.JoinedRandomLabeling = true;
    st.NullModel = "subsample";
    const std::string problem = JoinedListProblem(st);
    if (!problem.empty()) {
        st.MessageResult = MessageBox(problem, kErrorCaption, MB_OK);
        return;
    }
    const std::string resultBase = "out_" + EditFinalRep.Text();
    if (!IsPlainFileName(resultBase)) {
        st.MessageResult = MessageBox("The name \"" + EditFinalRep.Text() +
                                          "\" is not a plain file name: give a name without folders or \"..\".",
                                      kErrorCaption, MB_OK);
        return;
    }
    const int order = CountFileOrder(st.ReplicateFiles[0]);
    const std::string resultFile = JoinedResultFileName(st.ReplicateFiles[0]);
    ResultFileSettings plot;
    try {
        plot = ReadResultFileSettings(resultFile);
    } catch (const FileError& e) {
        st.MessageResult = MessageBox(std::string(e.what()) + "\nThe first plot needs its result file (\"" +
                                          resultFile + "\"). Nothing was joined.",
                                      kErrorCaption, MB_OK);
        return;
    }
    if (const std::string missing = RestoreProblem(plot, true); !missing.empty()) {
        st.MessageResult = MessageBox(missing, kErrorCaption, MB_OK);
        return;
    }

    if (!ConfirmReplace(*this, {resultBase + ".res"}, st.DataFileName, &st.MessageResult)) return;

    JoinRandomLabelingFiles(st, order);
    for (int i = 0; i < st.ReplicateCount; ++i) st.ReplicateFiles[i] = OtherOrderName(st.ReplicateFiles[i]);
    JoinRandomLabelingFiles(st, order == 1 ? 2 : 1);

    st.DataFileName = "join";
    CheckBoxConfidence.SetChecked(true);
    st.NullModel = "subsample";
    st.JoinedRandomLabeling = true;
    PlotCorrelation.Show();
    PlotCrossCorr.Show();
    st.MapArrangement = "neben";
    ProcessMessages();
    ShowResultPlots(*this);
    PanelReplicates.Hide();

    // The pair chosen in PanelRandomLabeling stays the pair of the result.
    RadioButton* pair = nullptr;
    for (Control* c : PanelRandomLabeling.Children())
        if (auto* b = dynamic_cast<RadioButton*>(c); b && b->Checked()) pair = b;
    st.ResultBaseName = resultBase;
    st.DataFileName = st.ReplicateFiles[0];
    st.ResultsFileName = resultFile;
    RestoreSettings(*this, plot, true);
    ReadFormSettings(*this);
    st.JoinedRandomLabeling = true;
    st.NullModel = "subsample";
    st.CombineReplicates = true;
    if (pair) pair->SetChecked(true);
    // The restore read the first plot's data: the curves, counts and area of
    // the result are evaluated again from the joined files.
    ShowResultPlots(*this);
    WriteResultFile(st, ResultFileMode::ResultTable);

    PanelRandomLabeling.Show();
    st.MessageResult = MessageBox(
        "To save results select first one option (e.g., O11-O12), press ok, and select button \"Save results\" ",
        kErrorCaption, MB_OK);
}
