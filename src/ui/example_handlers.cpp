// "Load Settings for Example": a saved result file brings back its settings.
#include <filesystem>
#include <string>

#include "platform/pascal.h"
#include "runs/restore_settings.h"
#include "model/app.h"

void TForm1::ButtonExampleClick() {
    st.CellSizeLock = 12345;  // the data readers keep the restored cell size
    PanelExample.Show();
    FileListBoxExample.SetMask("*.res");
}

void TForm1::FileListBoxExampleChange() { FileListBoxExample.SetHint(FileListBoxExample.FileName()); }

void TForm1::Button11Click() {
    if (st.RunInProgress) return;  // a restore would change the data under the run
    st.ResultsFileName = FileListBoxExample.FileName();
    if (st.ResultsFileName.empty()) {
        st.MessageResult = MessageBox("Select first a result file (*.res)", kErrorCaption, MB_OK);
        return;
    }
    std::error_code ec;
    const auto dir = std::filesystem::current_path(ec);
    st.WorkDir = ec ? std::string() : dir.string();
    if (LoadSettingsFromResultsFile(*this)) PanelExample.Hide();
}
