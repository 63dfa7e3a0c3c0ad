// The replicates panel: the list of count files of replicate plots, and the
// pooling of the listed plots.
#include <filesystem>
#include <string>

#include "platform/errors.h"
#include "platform/pascal.h"
#include "runs/replicates.h"
#include "model/app.h"
#include "model/number_entry.h"
#include "ui/result_charts.h"

namespace {

constexpr int kSlots = 24;
const char* const kErrorCaption = "   Error!   ";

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
    FileListBox2.Refresh();
    DriveComboBox1.SetDrive(DriveComboBox1.Drive());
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
}

void TForm1::Button15Click() { CalculateJoinedStatistic(*this); }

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
    }
}
