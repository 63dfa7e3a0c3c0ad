// The cluster-detection panel: "Calculate", "Save parents", the known-parents
// box and its file list. The work is done in src/cluster/.
#include "cluster/cluster_detection.h"
#include "model/app.h"
#include "model/form1.h"
#include "platform/file_guards.h"
#include "ui/cluster_detection_view.h"

void TForm1::RadioButtonClusterDetectionClick() {
    RadioButtonList.SetChecked(true);
    RadioButtonPunkte.SetChecked(true);
}

void TForm1::ButtonClusterDetectionClick() {
    if (st.RunInProgress) return;
    st.RunInProgress = true;
    struct Done {
        State& s;
        ~Done() { s.RunInProgress = false; }
    } done{st};
    const ClusterDetectionSettings settings = ReadClusterDetectionSettings(*this);
    if (CheckBoxParentsFile.Checked())
        DetectClustersWithKnownParents(*this, settings, st.DataFileName);
    else
        DetectClusters(*this, settings, st.DataFileName);
}

void TForm1::ButtonSaveParentsClick() {
    if (st.RunInProgress) return;  // the centres of a detection in progress are not whole
    if (st.Detection.ClusterBaseName.empty()) {
        st.MessageResult = MessageBox(kNoParentsToSave, kErrorCaption, MB_OK);
        return;
    }
    if (!ConfirmReplace(*this, {st.Detection.ClusterBaseName + ".par"}, st.DataFileName, &st.MessageResult)) return;
    SaveParentsFile(*this);
}

void TForm1::CheckBoxParentsFileClick() { PanelSelectParentsFile.SetVisible(CheckBoxParentsFile.Checked()); }

void TForm1::FileListBox3Change() {
    const std::string name = FileListBox3.FileName();
    // With no file selected the name is empty: the last chosen parents file stays in force while
    // the hint goes blank.
    if (!name.empty()) st.Detection.KnownParentsFile = name;
    FileListBox3.SetHint(name);
}
