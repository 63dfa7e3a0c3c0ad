// Handlers whose features are not built yet. A button says so; the other
// controls, which code also sets, do nothing.
#include "model/not_available.h"
#include "model/form1.h"

// The call passes the form alone, so nothing in it tells which button was pressed.
void TForm1::Button18Click() { FeatureNotAvailable(*this); }
void TForm1::Button19Click() { FeatureNotAvailable(*this); }
void TForm1::Button44Click() { FeatureNotAvailable(*this); }
void TForm1::Button48Click() { FeatureNotAvailable(*this); }
void TForm1::ButtonClusterDetectionClick() { FeatureNotAvailable(*this); }
void TForm1::ButtonGetShapeFileClick() { FeatureNotAvailable(*this); }
void TForm1::ButtonOKfromfileClick() { FeatureNotAvailable(*this); }
void TForm1::ButtonOKinhomKClick() { FeatureNotAvailable(*this); }
void TForm1::ButtonOKpatchClick() { FeatureNotAvailable(*this); }
// Unlike the other buttons in this group, this one stays silent when pressed.
void TForm1::ButtonQuillonSeriesClick() {}
void TForm1::ButtonSaveParentsClick() { FeatureNotAvailable(*this); }
void TForm1::CheckBox1Click() {}
void TForm1::CheckBoxApproxCircleClick() {}
void TForm1::CheckBoxApproxPointClick() {}
void TForm1::CheckBoxHInhomKfunctionClick() {}
void TForm1::CheckBoxIntFileClick() {}
// RadioButtonPunkteClick unchecks this box and CheckBoxHInhomKfunction from code, so a message
// placed here could appear when the user has only picked point data.
void TForm1::CheckBoxMInhomKfunctionClick() {}
void TForm1::CheckBoxParentsFileClick() {}
void TForm1::CheckBoxSPat1ShapeClick() {}
void TForm1::CheckBoxSPat2ShapeClick() {}
// The form's constructor refreshes every file list box after binding the handlers, so work added
// here must cope with being called during start-up.
void TForm1::FileListBox3Change() {}
// Nothing is stored in the state on a click; the choice exists only in the button until other code
// reads it.
void TForm1::RadioButtonBESClick() {}
void TForm1::RadioButtonClusterDetectionClick() {}
void TForm1::RadioButtonH12randomClick() {}
void TForm1::RadioButtonH2randomClick() {}
void TForm1::RadioButtonHRandomLabelingSpecialClick() {}
void TForm1::RadioButtonHSubsampleClick() {}
void TForm1::RadioButtonM12RandomClick() {}
void TForm1::RadioButtonM2RandomClick() {}
void TForm1::RadioButtonMSubSampleClick() {}
void TForm1::RadioButtonNECClick() {}
void TForm1::RadioButtonTECClick() {}
