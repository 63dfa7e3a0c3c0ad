// The window's side of the grid analyses: their settings and corrections.
#include "model/form1.h"
#include "model/number_entry.h"
#include "ui/engine_hooks.h"

namespace ui_hooks {

// The radii are converted to integers here, but the minimum number of cells is passed on as typed.
RunningMeanSettings ReadRunningMeanSettings(TForm1& f) {
    RunningMeanSettings s;
    s.rmin = TextToInt(f.EditRmin.Text());
    s.rmax = TextToInt(f.EditRmax.Text());
    s.ring = f.RadioButtonRing.Checked();
    s.oneMap = f.RadioButtonNormal.Checked();
    s.minimumCells = f.EditMinNoCells.Text();
    return s;
}

// All numbers stay text here, the radii too, unlike in ReadRunningMeanSettings.
SeveralVariablesSettings ReadSeveralVariablesSettings(TForm1& f) {
    SeveralVariablesSettings s;
    s.variables = f.EditNoVariables.Text();
    s.rmin = f.EditRmin.Text();
    s.rmax = f.EditRmax.Text();
    s.ring = f.RadioButtonRing.Checked();
    s.tableName = f.EditNameRM.Text();
    s.deleteWorkFiles = f.CheckBoxDeleteTemp.Checked();
    return s;
}

// Writes to the field that ReadRunningMeanSettings reads, so the next read gets the corrected
// number.
void CorrectMinimumCells(TForm1& f, int cells) { f.EditMinNoCells.SetText(std::to_string(cells)); }

}  // namespace ui_hooks
