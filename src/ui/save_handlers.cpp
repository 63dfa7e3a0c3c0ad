// "Save results", "Save map" and "Save index" of the main window.
#include <string>

#include "data/result_file.h"
#include "model/app.h"
#include "platform/file_guards.h"
#include "runs/grid_export.h"
#include "runs/save_results.h"
#include "ui/layouts.h"

// The box in the panel starts from the window's replicate choice. When that is off the box is
// unchecked as well as hidden, so the OK handler cannot write counts from a box the user can't
// see.
void TForm1::ButtonSaveResultsPPClick() {
    PanelSaveRPP.Show();
    const bool combine = CheckBoxCombineReplicates.Checked();
    CheckBoxCombinePlots.SetChecked(combine);
    CheckBoxCombinePlots.SetVisible(combine);
    // The name box takes the button's row until the result is saved.
    PlaceResultsNameBox(*this);
    ButtonSaveResultsPP.Hide();
}

// Each early return leaves the panel open with nothing written, so another name can be tried.
void TForm1::ButtonOKResultsPPClick() {
    const std::string name = EditResultsNamePP.Text();
    if (!AcceptName(*this, name)) return;
    const bool copies = CheckBoxCombinePlots.Checked();
    if (!ConfirmReplace(*this, SaveResultsFileNames(st, name, copies), st.DataFileName, &st.MessageResult)) return;
    // Stored only after both checks pass, and before the write, because WriteResultFile gets no
    // name of its own, only the state.
    st.ResultBaseName = name;
    WriteResultFile(st, ResultFileMode::ResultTable);
    if (copies) SaveCountsToCombine(*this, st.ResultBaseName);
    FileListBoxExample.Refresh();
    PanelSaveRPP.Hide();
    ButtonSaveResultsPP.Show();
}

void TForm1::ButtonSaveMapClick() {
    if (ModeHasPatternGrid(st)) {
        CheckBoxEmptyCells.Show();
        CheckBoxEmptyCells.SetChecked(true);
        RadioButtonInteger.SetChecked(true);
    } else {
        CheckBoxEmptyCells.Hide();
        RadioButtonreal.SetChecked(true);
    }
    // Button4Click tests this keyword and hands it to SaveGridFile, so it must be set before the
    // panel can be confirmed.
    st.MapKind = "map";
    PlaceGridSaveBox(*this);  // below the maps, not on them
    PanelSaveMap.Show();
}

void TForm1::ButtonSaveIndexClick() {
    st.MapKind = "index";
    PlaceGridSaveBox(*this);
    PanelSaveMap.Show();
    RadioButtonreal.SetChecked(true);
}

void TForm1::Button4Click() {
    if (st.MapKind == "map" || st.MapKind == "index") {
        if (!AcceptName(*this, Edit1.Text())) return;
        // With RadioButton9 checked this gives 2; with none of the three checked it falls back to
        // 1, the same as RadioButton8.
        st.GridSaveFormat = RadioButton8.Checked() ? 1 : RadioButton9.Checked() ? 2 : RadioButton10.Checked() ? 3 : 1;
        st.OutputBaseName = Edit1.Text();
        st.SaveAsInteger = !RadioButtonreal.Checked();
    }
    if (!SaveGridFile(*this, st.GridSaveFormat, st.OutputBaseName, st.MapKind)) return;  // another name, then
    FileListBox1.Refresh();
    PanelSaveMap.Hide();
}

// Hiding the box for the other two formats leaves its check mark alone, so the earlier choice is
// back when this format is picked again.
void TForm1::RadioButton8Click() {
    if (ModeHasPatternGrid(st)) CheckBoxEmptyCells.Show();
}
void TForm1::RadioButton9Click() { CheckBoxEmptyCells.Hide(); }
void TForm1::RadioButton10Click() { CheckBoxEmptyCells.Hide(); }
