// Handlers whose features are not built yet. A button says so; the other
// controls, which code also sets, do nothing.
#include "runs/pending_analyses.h"
#include "model/form1.h"

void TForm1::Button16Click() { FeatureNotAvailable(*this); }
void TForm1::Button18Click() { FeatureNotAvailable(*this); }
void TForm1::Button19Click() { FeatureNotAvailable(*this); }
void TForm1::Button25Click() { FeatureNotAvailable(*this); }
void TForm1::Button30Click() { FeatureNotAvailable(*this); }
void TForm1::Button34Click() { FeatureNotAvailable(*this); }
void TForm1::Button35Click() { FeatureNotAvailable(*this); }
void TForm1::Button36Click() { FeatureNotAvailable(*this); }
void TForm1::Button38Click() { FeatureNotAvailable(*this); }
void TForm1::Button39Click() { FeatureNotAvailable(*this); }
void TForm1::Button40Click() { FeatureNotAvailable(*this); }
void TForm1::Button43Click() { FeatureNotAvailable(*this); }
void TForm1::Button44Click() { FeatureNotAvailable(*this); }
void TForm1::Button45Click() { FeatureNotAvailable(*this); }
void TForm1::Button46Click() { FeatureNotAvailable(*this); }
void TForm1::Button48Click() { FeatureNotAvailable(*this); }
void TForm1::ButtonClusterDetectionClick() { FeatureNotAvailable(*this); }
void TForm1::ButtonConfClusterClick() { FeatureNotAvailable(*this); }
void TForm1::ButtonGetShapeFileClick() { FeatureNotAvailable(*this); }
void TForm1::ButtonOKBivariateSharedNSClick() { FeatureNotAvailable(*this); }
void TForm1::ButtonOKDoubleNSClick() { FeatureNotAvailable(*this); }
void TForm1::ButtonOKUniDoubleNSClick() { FeatureNotAvailable(*this); }
void TForm1::ButtonOKfromfileClick() { FeatureNotAvailable(*this); }
void TForm1::ButtonOKinhomKClick() { FeatureNotAvailable(*this); }
void TForm1::ButtonOKpatchClick() { FeatureNotAvailable(*this); }
void TForm1::ButtonOkBiDoubleSharedClick() { FeatureNotAvailable(*this); }
void TForm1::ButtonParameterClusterClick() { FeatureNotAvailable(*this); }
void TForm1::ButtonQuillonSeriesClick() {}
void TForm1::ButtonSaveParentsClick() { FeatureNotAvailable(*this); }
void TForm1::ButtonokClusterClick() { FeatureNotAvailable(*this); }
void TForm1::CheckBox1Click() {}
void TForm1::CheckBoxApproxCircleClick() {}
void TForm1::CheckBoxApproxPointClick() {}
void TForm1::CheckBoxHInhomKfunctionClick() {}
void TForm1::CheckBoxIntFileClick() {}
void TForm1::CheckBoxMInhomKfunctionClick() {}
void TForm1::CheckBoxParentsFileClick() {}
void TForm1::CheckBoxSPat1ShapeClick() {}
void TForm1::CheckBoxSPat2ShapeClick() {}
void TForm1::FileListBox3Change() {}
void TForm1::RadioButtonBESClick() {}
void TForm1::RadioButtonBiDoubleClusterClick() {}
void TForm1::RadioButtonCluster12Click() {}
void TForm1::RadioButtonCluster21Click() {}
void TForm1::RadioButtonCluster22Click() {}
void TForm1::RadioButtonClusterDetectionClick() {}
void TForm1::RadioButtonClusterP12Click() {}
void TForm1::RadioButtonH12randomClick() {}
void TForm1::RadioButtonH2randomClick() {}
void TForm1::RadioButtonHRandomLabelingSpecialClick() {}
void TForm1::RadioButtonHSubsampleClick() {}
void TForm1::RadioButtonM12RandomClick() {}
void TForm1::RadioButtonM2RandomClick() {}
void TForm1::RadioButtonMSubSampleClick() {}
void TForm1::RadioButtonNECClick() {}
void TForm1::RadioButtonTECClick() {}
void TForm1::RadioButtonUniDoubleClusterClick() {}

// The cluster process needs its fitted parameters, and the fit is not built
// yet: the choice goes back to "Pattern 1 and 2 random" on the same tab.
void TForm1::RadioButtonMClusterClick() {
    FeatureNotAvailable(*this);
    if (RadioButtonSCluster.Checked()) RadioButtonS12Random.SetChecked(true);
    if (RadioButtonMCluster.Checked()) RadioButtonM12Random.SetChecked(true);
}

void TForm1::RadioButtonHClusterClick() {
    FeatureNotAvailable(*this);
    if (RadioButtonHCluster.Checked()) RadioButtonH12random.SetChecked(true);
}
