// "Save results" of the density-distribution window.
#include <string>

#include "model/density_window.h"
#include "platform/file_guards.h"
#include "platform/pascal.h"
#include "platform/safe_save.h"
#include "state/state.h"

void TFormDensityDistribution::ButtonSaveResultsPPClick() { PanelSaveRPP.Show(); }

// A bad name or a declined replacement returns before the file is opened and leaves the panel open
// for another try.
void TFormDensityDistribution::ButtonOKResultsPPClick() {
    const std::string name = EditResultsNamePP.Text() + ".dis";
    if (!IsPlainFileName(name)) {
        MessageBox("Please give a plain file name without folders: \"" + EditResultsNamePP.Text() + "\"",
                   kErrorCaption, MB_OK);
        return;
    }
    if (!ConfirmReplace(*this, {name}, st.DataFileName, &st.MessageResult)) return;
    SavedTextFile out(name);
    // Writes the classes that ShowDistribution filled last. Expected counts are rounded to whole
    // numbers, so 36.8 is saved as 37.
    for (int k = 0; k <= st.DistMaxClass; ++k) {
        out.Int(k, 4).Str(" ").Real(st.DistObserved[k], 6, 0).Str(" ").Real(st.DistExpected[k], 6, 0).Ln();
    }
    out.Close();
    PanelSaveRPP.Hide();
}
