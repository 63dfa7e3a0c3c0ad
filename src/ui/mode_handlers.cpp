// Handlers of the settings column that work on the window and the settings
// only: analysis mode, method and rmax, data mode and format, study area,
// screen size and the close buttons of a few panels.
#include <initializer_list>

#include "data/readers.h"
#include "platform/errors.h"
#include "model/app.h"
#include "ui/cell_size_panel.h"
#include "ui/layouts.h"
#include "ui/result_charts.h"
#include "model/number_entry.h"
#include "ui/score_map_notes.h"
#include "ui/settings_reader.h"

namespace {

void SetAllVisible(std::initializer_list<Control*> controls, bool visible) {
    for (Control* c : controls) c->SetVisible(visible);
}
}  // namespace

// Analysis mode.

void TForm1::RadioButtonAutocorrelationClick() {
    ReadFormSettings(*this);
    SetAllVisible({&PanelLegendePP, &PanelHom}, false);
    SetAllVisible({&CheckBoxConfidence, &PanelMethod, &PanelHabitat}, true);
    st.NullModel = "permutation";
}

void TForm1::RadioButtonRunningMeanClick() {
    PlaceRunningMeanRange(*this);
    ReadFormSettings(*this);
    SetAllVisible({&PanelNullModel, &PanelLegendePP, &CheckBoxConfidence, &PanelHom}, false);
    SetAllVisible({&PanelMethod, &PanelHabitat}, true);
}

void TForm1::RadioButtonPointPatternClick() {
    ReadFormSettings(*this);
    Label46.SetCaption("Settings for heterogeneous Poisson");
    CheckBoxConfidence.Show();
    PanelHom.Hide();
}

void TForm1::RadioButtonHomClick() {
    RadioButtonHom1.SetHint("Test for homogeneity only for points of pattern 1");
    RadioButtonHom2.SetHint("Test for homogeneity only for points of pattern 2");
    RadioButtonHom12.SetHint("Test for homogeneity for the joined points of pattern 1 and 2");
    SetAllVisible({&CheckBoxKernel, &CheckBoxIntFile}, false);
    SetAllVisible({&EditHomConf, &Label45, &ButtonHelpHomP}, true);
    ReadFormSettings(*this);
    Label46.SetCaption("Settings for homogeneity test");
    SetAllVisible({&PanelNullModel, &PanelMethod, &CheckBoxConfidence}, false);
    PanelModus.Show();
    // The orientation and the legend belong to the maps of the mode before;
    // the test's maps show them again.
    SetAllVisible({&PanelMirrow, &PanelLegendePP}, false);
    PanelMethodHomTest.Show();  // where the layout puts it, off the maps and charts
}

void TForm1::RadioButtonDistClick() {
    ReadFormSettings(*this);
    SetAllVisible({&PanelNullModel, &PanelLegendePP, &CheckBoxConfidence}, false);
}

// Method of the homogeneity test: B (improbable counts) needs the confidence level.
void TForm1::ButtonPerformHomTestClick() {
    PanelMethodHomTest.Hide();
    if (RadiuButtonGap.Checked()) SetAllVisible({&EditHomConf, &Label45, &ButtonHelpHomP}, true);
    if (RadioButtonRange.Checked()) SetAllVisible({&EditHomConf, &Label45, &ButtonHelpHomP}, false);
}

// Running-mean range: one map or a file of several variables.
void TForm1::RadioButtonSpecialClick() { PanelSpecial.SetVisible(RadioButtonSpecial.Checked()); }
void TForm1::RadioButtonNormalClick() { PanelSpecial.SetVisible(RadioButtonSpecial.Checked()); }

// Method and rmax.

void TForm1::RadioButtonRingClick() {
    st.MethodName = "V-B";
    ReadFormSettings(*this);
}

void TForm1::RadioButtonCircleClick() {
    st.MethodName = "Ripley";
    ReadFormSettings(*this);
}

void TForm1::ButtonRadMaxClick() {
    PanelRadmax.Show();
    st.UseUserRadMax = true;
}

void TForm1::RadMaxOKClick() {
    const int value = TextToInt(EditRadmax.Text());
    // Distance classes run from 0 to rmax; below 1 there is nothing to analyse.
    if (value < 1 || value > kMaxRadMax)
        throw ConversionError(EditRadmax.Text(),
                              "a largest distance of 1 to " + std::to_string(kMaxRadMax) + " cells");
    st.UserRadMax = value;
    PanelRadmax.Hide();
    st.RadMax = st.UserRadMax;
}

void TForm1::Button5Click() { st.UseUserRadMax = false; }

// Data mode and format.

void TForm1::RadioButtonStandardClick() {
    ReadFormSettings(*this);
    if (RadioButtonMMove.Checked()) RadioButtonMMove.SetChecked(false);
}

void TForm1::RadioButtonMultipleClick() {
    ReadFormSettings(*this);
    if (RadioButtonMultiple.Checked()) RadioButtonList.SetChecked(true);
    CheckBoxMOnePoint.SetChecked(false);
    CheckBoxHOnePoint.SetChecked(false);
    CheckBoxMOnePointP.SetChecked(false);
    CheckBoxHOnePointP.SetChecked(false);
    st.OnePointPerCell = false;
    st.OnePointPerPattern = false;
}

void TForm1::RadioButtonMatrixClick() {
    if (st.DataMode != "standard") {
        st.MessageResult = MessageBox("Select \"Data are given as matrix map\"", kErrorCaption, MB_OK);
        RadioButtonStandard.SetChecked(true);
        st.MessageResult = 0;
    }
    if (st.PointsData) {
        st.MessageResult = MessageBox("Select \"list\"", kErrorCaption, MB_OK);
        RadioButtonList.SetChecked(true);
        st.MessageResult = 0;
    }
}

void TForm1::FileListBox1Change() {
    const std::string chosen = FileListBox1.FileName();
    FileListBox1.SetHint(chosen);
    if (chosen != st.DataFileName && RadioButtonPunkte.Checked() && st.CellSize != 1) PanelCellSize.Show();
    st.LastDataFileName = st.DataFileName;
    st.DataFileName = chosen;
    if (st.LastDataFileName.empty()) st.LastDataFileName = st.DataFileName;
    st.CellSize = 1;
    Edit6.SetText("1");
    // An open cell-size panel shows the chosen file, not the one before. A file
    // that is no point list leaves it empty; the run says what is wrong with it.
    if (RadioButtonPunkte.Checked() && PanelCellSize.Visible() && !chosen.empty()) {
        try {
            ProposeCellSize(*this, chosen);
        } catch (const TessavoError&) {
            for (Edit* e : {&Edit2, &Edit3, &Edit4, &Edit5}) e->SetText("");
        }
    }
}

// Study area.

void TForm1::RadioButtonallClick() {
    SetAllVisible({&LabelMask, &Panelmask, &EditMask1, &EditMask2, &EditMask3, &EditMask4}, false);
    PanelCodeNumber.SetHeight(60);
    if (PanelNullModel.Visible() && !RadioButtonhab.Checked()) {
        PanelNMHabitat.Hide();
        const bool standard = RadioButtonStandard.Checked();
        PanelNMStandard.SetVisible(standard);
        PanelNMMultiple.SetVisible(!standard);
    }
}

void TForm1::FileListBoxShapeChange() { FileListBoxShape.SetHint(FileListBoxShape.FileName()); }

void TForm1::Button21Click() {
    RadioButtonall.SetChecked(true);
    PanelShape.Hide();
}

// Close buttons and the buttons over the maps.

void TForm1::Button9Click() { PanelExample.Hide(); }
void TForm1::Button10Click() { PanelCellSize.Hide(); }
void TForm1::Button12Click() { PanelSaveMap.Hide(); }

void TForm1::Button6Click() {
    for (Control* c : std::initializer_list<Control*>{&ButtonChangeGrid, &ButtonSaveIndex, &ButtonSaveMap,
                                                      &ButtonSaveResultsPP})
        if (c->Visible()) c->Hide();
    Button6.Hide();
    Button7.Show();
}

void TForm1::Button7Click() {
    SetAllVisible({&ButtonChangeGrid, &ButtonSaveIndex, &ButtonSaveMap, &ButtonSaveResultsPP}, true);
    Button7.Hide();
    Button6.Show();
}

// Screen size.

namespace {
// Charts on screen take the new screen's places and steps with what they show:
// drawing them again from the window's settings could show something else
// (a pooled result, or confidence limits unticked since).
void RedrawChartsForScreen(TForm1& f, const std::string& before) {
    if (f.NoteScoreAcross.Visible()) PlaceScoreMapNotes(f);
    if (f.st.ScreenSize == before || !f.PlotCorrelation.Visible()) return;
    if (f.st.AnalysisMode == "corr" || f.st.AnalysisMode == "pp") FitResultChartsToScreen(f);
}
}  // namespace

void TForm1::RadioButtonSmallScreenClick() {
    const std::string before = st.ScreenSize;
    SetSmallScreenLayout(*this);
    RedrawChartsForScreen(*this, before);
}
void TForm1::RadioButtonLargeScreenClick() {
    const std::string before = st.ScreenSize;
    SetLargeScreenLayout(*this);
    RedrawChartsForScreen(*this, before);
}
