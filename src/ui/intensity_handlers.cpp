// The intensity-file panel: the boxes that open it, its buttons, and the
// null-model buttons that show or hide the "Inhomogeneous g and K" boxes.
#include "grid/intensity_file.h"
#include "model/form1.h"
#include "platform/hooks.h"
#include "state/state.h"

namespace {

// Opens the shared intensity panel with its inhomogeneous K button showing and the null-model
// button hidden. Which button shows decides which reader the user can start, so the two must stay
// opposites.
void OpenForInhomogeneousK(TForm1& f, CheckBox& box) {
    if (!box.Checked()) return;
    f.FileListBox4.Refresh();
    f.PanelInhomogK.Show();
    f.ButtonOKinhomK.Show();
    f.ButtonOKfromfile.Hide();
    // The panel is already open at this point, so a refusal in points mode has to undo both steps:
    // clear the box and hide the panel.
    if (f.RadioButtonPunkte.Checked()) {
        f.st.MessageResult =
            f.MessageBox("inhomogeneous K- and g-function not in points without grid mode!", kErrorCaption, MB_OK);
        box.SetChecked(false);
        f.PanelInhomogK.Hide();
    }
}

// Changes the boxes only if the button that was clicked is really selected; a call for an
// unselected button leaves them as they are. Both boxes switch together, whichever group the
// button belongs to.
void ShowInhomKBoxes(TForm1& f, RadioButton& own, bool show) {
    if (!own.Checked()) return;
    f.CheckBoxMInhomKfunction.SetVisible(show);
    f.CheckBoxHInhomKfunction.SetVisible(show);
}

}  // namespace

void TForm1::CheckBoxMInhomKfunctionClick() { OpenForInhomogeneousK(*this, CheckBoxMInhomKfunction); }
void TForm1::CheckBoxHInhomKfunctionClick() { OpenForInhomogeneousK(*this, CheckBoxHInhomKfunction); }

// Uses the same panel for the null model, with the opposite button showing. An intensity read from
// a file needs no estimation radius, so the radius field gives way while the box is ticked.
void TForm1::CheckBoxIntFileClick() {
    if (!CheckBoxIntFile.Checked()) {
        // The estimate needs its radius again.
        Label44.Show();
        EditHomRadius.Show();
        return;
    }
    FileListBox4.Refresh();
    PanelInhomogK.Show();
    ButtonOKinhomK.Hide();
    ButtonOKfromfile.Show();
    Label44.Hide();
    EditHomRadius.Hide();
    if (RadioButtonPunkte.Checked()) {
        // The mode name is taken from the button's caption at run time, so the message follows a
        // renamed button.
        st.MessageResult = MessageBox("this feature is not eneabled in points without grid mode! Save data in \"" +
                                          RadioButtonMultiple.Caption() + "\" mode.",
                                      kErrorCaption, MB_OK);
        CheckBoxIntFile.SetChecked(false);
        PanelInhomogK.Hide();
    }
}

void TForm1::Button44Click() { PanelInhomogK.Hide(); }
void TForm1::ButtonOKinhomKClick() { ReadIntensityForInhomogeneousK(*this); }
void TForm1::ButtonOKfromfileClick() { ReadIntensityForNullModel(*this); }

void TForm1::RadioButtonM12RandomClick() { ShowInhomKBoxes(*this, RadioButtonM12Random, true); }
void TForm1::RadioButtonM2RandomClick() { ShowInhomKBoxes(*this, RadioButtonM2Random, true); }
void TForm1::RadioButtonH12randomClick() { ShowInhomKBoxes(*this, RadioButtonH12random, true); }
void TForm1::RadioButtonH2randomClick() { ShowInhomKBoxes(*this, RadioButtonH2random, true); }
void TForm1::RadioButtonMSubSampleClick() { ShowInhomKBoxes(*this, RadioButtonMSubSample, false); }
void TForm1::RadioButtonHSubsampleClick() { ShowInhomKBoxes(*this, RadioButtonHSubsample, false); }
void TForm1::RadioButtonHRandomLabelingSpecialClick() {
    ShowInhomKBoxes(*this, RadioButtonHRandomLabelingSpecial, false);
}
