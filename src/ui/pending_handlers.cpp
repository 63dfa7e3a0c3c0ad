// Handlers whose features are not built yet. A button says so; a box that
// would switch such a feature on says so and takes its check back; the other
// controls, which code also sets, do nothing.
#include "model/not_available.h"
#include "model/form1.h"

namespace {
void RefuseUnbuilt(TForm1& f, CheckBox& box) {
    if (!box.Checked()) return;
    FeatureNotAvailable(f);
    box.SetChecked(false);  // the settings stay as they were
}
}  // namespace

void TForm1::Button44Click() { FeatureNotAvailable(*this); }
void TForm1::ButtonOKfromfileClick() { FeatureNotAvailable(*this); }
void TForm1::ButtonOKinhomKClick() { FeatureNotAvailable(*this); }
void TForm1::ButtonQuillonSeriesClick() {}
void TForm1::CheckBoxHInhomKfunctionClick() { RefuseUnbuilt(*this, CheckBoxHInhomKfunction); }
void TForm1::CheckBoxIntFileClick() { RefuseUnbuilt(*this, CheckBoxIntFile); }
void TForm1::CheckBoxMInhomKfunctionClick() { RefuseUnbuilt(*this, CheckBoxMInhomKfunction); }
void TForm1::RadioButtonH12randomClick() {}
void TForm1::RadioButtonH2randomClick() {}
void TForm1::RadioButtonHRandomLabelingSpecialClick() {}
void TForm1::RadioButtonHSubsampleClick() {}
void TForm1::RadioButtonM12RandomClick() {}
void TForm1::RadioButtonM2RandomClick() {}
void TForm1::RadioButtonMSubSampleClick() {}
