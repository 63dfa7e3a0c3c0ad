#include "ui/settings_reader.h"

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "platform/errors.h"
#include "platform/pascal.h"
#include "model/app.h"
#include "ui/layouts.h"
#include "model/number_entry.h"

namespace {


// The mask controls of the code panel and the panel's height that goes with them.
void ShowMaskControls(TForm1& form, bool show) {
    form.LabelMask.SetVisible(show);
    form.Panelmask.SetVisible(show);
    form.EditMask1.SetVisible(show);
    form.EditMask2.SetVisible(show);
    form.EditMask3.SetVisible(show);
    form.EditMask4.SetVisible(show);
    SizeCodePanel(form, show);
}

// Codes that are 0 take the last non-zero code of the same pattern. When all
// four are 0 they stay 0: the user asked for code 0.
void FillZeroCodes(int& c1, int& c2, int& c3, int& c4) {
    // Pointers let the two loops below write back into the caller's four codes.
    int* codes[4] = {&c1, &c2, &c3, &c4};
    // The last non-zero code is settled before anything is filled, so it also reaches zeros that
    // stand before it: 3, 0, 5, 0 becomes 3, 5, 5, 5.
    int last = 0;
    for (int* c : codes)
        if (*c != 0) last = *c;
    for (int* c : codes)
        if (*c == 0) *c = last;
}

// An empty field keeps the value already in the state, which is the -1 set by SetDataDefaults
// during a full read.
void ReadMaskCode(const Edit& edit, int& code) {
    if (!edit.Text().empty()) code = TextToInt(edit.Text());
}

// Data mode, point data and cell-size panel, shared by modes "pp" and "hom".
void ReadDataModeControls(TForm1& form, State& st, bool readPointSize) {
    ShowMaskControls(form, !form.RadioButtonall.Checked());
    // With none of the three buttons ticked, the mode stays at the "multiple" set earlier in the
    // read.
    if (form.RadioButtonStandard.Checked()) st.DataMode = "standard";
    if (form.RadioButtonMultiple.Checked()) st.DataMode = "multiple";
    if (form.RadioButtonPunkte.Checked()) {
        st.DataMode = "points";
        st.PointsData = true;
        st.CellSize = TextToFloat(form.Edit6.Text());
        if (readPointSize) st.PointSizeScale = TextToFloat(form.Edit7.Text());
    } else {
        st.PointsData = false;
        // A requested regrid needs the cell size as well, so the panel stays open then even
        // without point data.
        if (!st.RegridRequested) form.PanelCellSize.Hide();
    }
}

void ShowOnly(Control& shown, Control& hidden1, Control& hidden2) {
    hidden1.Hide();
    hidden2.Hide();
    shown.Show();
}

// 1-4: categories, running-mean range, circle definition.
void ReadCategories(TForm1& form, State& st) {
    st.UseCategories = form.CheckBoxUseCat.Checked();
    PlaceFloatingPanels(form);
    if (form.RadioButtonRunningMean.Checked()) form.PanelRMeanRange.Show();
    else form.PanelRMeanRange.Hide();
    st.AlternativeCircle = form.CheckBoxDefinitionCircle.Checked();
}

// 5: screen layout.
void ApplyScreenLayout(TForm1& form) {
    if (form.RadioButtonSmallScreen.Checked()) SetSmallScreenLayout(form);
    if (form.RadioButtonLargeScreen.Checked()) SetLargeScreenLayout(form);
}

// 6-7: floating panels.
void HideFloatingPanels(TForm1& form) {
    form.PanelHardCore.Hide();
    form.PanelCluster.Hide();
    form.PanelShape.Hide();
    // This panel belongs to the simulations and is left alone while they are switched on.
    if (!form.CheckBoxConfidence.Checked()) form.PanelMirrow.Hide();
    form.PanelExample.Hide();
}

// 8-10: map options.
void ReadMapOptions(TForm1& form, State& st) {
    st.PointSizeScale = TextToFloat(form.Edit7.Text());
    // Chart placement is computed from this size. A screen size other than "small" gets 400.
    st.MapSizePx = st.ScreenSize == "small" ? 290 : 400;
    st.MapOrientation = 1;
    // Orientations 1 to 4 are the rotations by 0, 90, 180 and 270 degrees, and mirroring adds 4. A
    // mirrored map turned by 180 degrees is 3 + 4 = 7. With no rotation button ticked the value
    // stays 1.
    const int mirror = form.CheckBoxMirrowy.Checked() ? 4 : 0;
    if (form.RadioButtonRotate0.Checked()) st.MapOrientation = 1 + mirror;
    else if (form.RadioButtonRotate90.Checked()) st.MapOrientation = 2 + mirror;
    else if (form.RadioButtonRotate180.Checked()) st.MapOrientation = 3 + mirror;
    else if (form.RadioButtonRotate270.Checked()) st.MapOrientation = 4 + mirror;
}

// 11: defaults of the data mode and the codes.
void SetDataDefaults(TForm1& form, State& st) {
    // Resetting here keeps codes of an earlier "standard" read from surviving into other data
    // modes, since ReadPatternCodes replaces them for "standard" alone.
    st.DataMode = "multiple";
    st.PatternCode11 = st.PatternCode12 = st.PatternCode13 = st.PatternCode14 = 1;
    st.PatternCode21 = st.PatternCode22 = st.PatternCode23 = st.PatternCode24 = 1;
    st.MaskCode1 = st.MaskCode2 = st.MaskCode3 = st.MaskCode4 = -1;
    form.PanelRadmax.Hide();
    form.PanelPoisson.Hide();
}

// 12: analysis mode.
void ReadAnalysisMode(TForm1& form, State& st) {
    if (form.RadioButtonRunningMean.Checked()) st.AnalysisMode = "map";
    if (form.RadioButtonAutocorrelation.Checked()) {
        st.AnalysisMode = "corr";
        form.PanelMethod.Show();
        form.PanelModus.Hide();
    } else {
        form.PanelMethod.Show();
        form.PanelModus.Show();
    }
    if (form.RadioButtonDist.Checked()) {
        st.AnalysisMode = "dist";
        form.PanelMethod.Hide();
        form.PanelModus.Hide();
    }
    if (form.RadioButtonClusterDetection.Checked()) st.AnalysisMode = "clust";
    if (form.RadioButtonPointPattern.Checked()) st.AnalysisMode = "pp";
    if (form.RadioButtonHom.Checked()) {
        form.PanelHom.Show();
        form.CheckBoxIntFile.Hide();
        form.CheckBoxKernel.Hide();
        form.PanelMethod.Hide();
        st.AnalysisMode = "hom";
        st.HomRadius = TextToInt(form.EditHomRadius.Text());
        st.HomConf = TextToFloat(form.EditHomConf.Text());
    } else {
        form.PanelHom.Hide();
        // The choice of the test's method and its density distribution belong
        // to the homogeneity test only.
        form.PanelMethodHomTest.Hide();
        if (form.app.FormDensityDistribution) form.app.FormDensityDistribution->Hide();  // none yet at start-up
    }
}

// 13-14: data format and data file.
void ReadDataFile(TForm1& form, State& st) {
    if (form.RadioButtonMatrix.Checked()) st.DataFormat = "matrix";
    if (form.RadioButtonList.Checked()) st.DataFormat = "list";
    form.FileListBox1.SetMask("*.dat;*.asc");
    st.DataFileName = form.FileListBox1.FileName();
    // The error code form of current_path does not report a failure by throwing. A missing or
    // unreadable directory gives an empty WorkDir instead of ending the read.
    std::error_code ec;
    const auto dir = std::filesystem::current_path(ec);
    st.WorkDir = ec ? std::string() : dir.string();
}

// 15-16: scale and ring width controls, method.
void ReadMethod(TForm1& form, State& st) {
    form.EditScale.SetVisible(form.RadioButtonRunningMean.Checked());
    form.Label4.SetVisible(form.RadioButtonRunningMean.Checked());
    form.EditRingWidth.SetVisible(st.MethodName == "V-B");
    form.Label7.SetVisible(st.MethodName == "V-B");
    if (form.RadioButtonRing.Checked()) st.MethodName = "V-B";
    if (form.RadioButtonCircle.Checked()) st.MethodName = "Ripley";
}

// 17-19: null model of "corr"; data mode of "pp" and "hom".
void ReadModeDataSettings(TForm1& form, State& st) {
    // ReadNullModelSettings sets the same keyword again later, after its tab choice could have
    // replaced it.
    if (st.AnalysisMode == "corr" && form.CheckBoxConfidence.Checked()) st.NullModel = "permutation";
    // Every mode but "pp" falls back to "multiple" here, whatever the data buttons say.
    if (st.AnalysisMode != "pp") {
        form.PanelModus.Hide();
        form.PanelNullModel.Hide();
        st.DataMode = "multiple";
    } else {
        form.EditScale.Hide();
        form.Label4.Hide();
        form.CheckBoxConfidence.Show();
        form.PanelModus.Show();
        // The null model matters only when simulations are asked for.
        form.PanelNullModel.SetVisible(form.CheckBoxConfidence.Checked());
        ReadDataModeControls(form, st, false);
    }
    // This mode has also been through the first branch above, which hid PanelModus and set
    // "multiple". Here the panel comes back and the data buttons are read after all, so this block
    // must stay second.
    if (st.AnalysisMode == "hom") {
        form.CheckBoxConfidence.Hide();
        form.PanelModus.Show();
        form.PanelNullModel.Hide();
        ReadDataModeControls(form, st, true);
    }
}

// 20: codes of the coded matrix map.
void ReadPatternCodes(TForm1& form, State& st) {
    // Other data modes have no codes to read and keep the defaults of 1 for the patterns and -1
    // for the masks.
    if (st.DataMode != "standard") {
        form.PanelCodeNumber.Hide();
        return;
    }
    form.PanelCodeNumber.Show();
    st.PatternCode11 = TextToInt(form.Editpat11.Text());
    st.PatternCode12 = TextToInt(form.Editpat12.Text());
    st.PatternCode13 = TextToInt(form.Editpat13.Text());
    st.PatternCode14 = TextToInt(form.Editpat14.Text());
    st.PatternCode21 = TextToInt(form.Editpat21.Text());
    st.PatternCode22 = TextToInt(form.Editpat22.Text());
    st.PatternCode23 = TextToInt(form.Editpat23.Text());
    st.PatternCode24 = TextToInt(form.Editpat24.Text());
    // Zeros can be filled only when all four codes of a pattern are known. The two patterns are
    // filled separately, so a code never passes from one to the other.
    FillZeroCodes(st.PatternCode11, st.PatternCode12, st.PatternCode13, st.PatternCode14);
    FillZeroCodes(st.PatternCode21, st.PatternCode22, st.PatternCode23, st.PatternCode24);
    ReadMaskCode(form.EditMask1, st.MaskCode1);
    ReadMaskCode(form.EditMask2, st.MaskCode2);
    ReadMaskCode(form.EditMask3, st.MaskCode3);
    ReadMaskCode(form.EditMask4, st.MaskCode4);
}

// 21-22: study area, scale and ring width.
void ReadAreaScaleRingWidth(TForm1& form, State& st) {
    if (form.RadioButtonall.Checked()) st.AreaMode = "all";
    if (form.RadioButtonhab.Checked()) st.AreaMode = "habitat";
    st.Scale = TextToInt(form.EditScale.Text());
    st.RingWidth = TextToInt(form.EditRingWidth.Text());
    // The field is rewritten from the parsed number, so it shows what is stored.
    form.EditRingWidth.SetText(std::to_string(st.RingWidth));
    // A width of 0 or less is raised to 1 in both the state and the field before the message
    // appears. The corrected field keeps the next read from reporting it again.
    if (st.RingWidth < 1) {
        st.RingWidth = 1;
        form.EditRingWidth.SetText("1");
        st.MessageResult = form.MessageBox("Minimal ring width = 1!", kErrorCaption, MB_OK);
    }
}

// 23-24: combinations that matrix data do not allow.
void RefuseMatrixCombinations(TForm1& form, State& st) {
    // Must come before the test for the matrix map. Once List is ticked in place of Matrix, that
    // second test no longer applies and the choice of point data survives.
    if (form.RadioButtonMatrix.Checked() && form.RadioButtonPunkte.Checked()) {
        st.MessageResult = form.MessageBox("Select \"List\"", kErrorCaption, MB_OK);
        form.RadioButtonList.SetChecked(true);
        st.MessageResult = 0;
    }
    if (form.RadioButtonMatrix.Checked() && !form.RadioButtonStandard.Checked()) {
        st.MessageResult = form.MessageBox("Select \"Data are given as matrix map\"", kErrorCaption, MB_OK);
        // The data mode and codes were read in earlier steps and the remaining ones do not read
        // them again, so it is the nested read that brings them in line with the new button.
        form.RadioButtonStandard.SetChecked(true);  // runs a nested settings read
        st.MessageResult = 0;
    }
}

// 25-27: colour panel, null model, place of the null-model panel.
void ReadNullModelStep(TForm1& form, State& st) {
    if (st.AnalysisMode == "pp") form.PanelColor.Hide();
    ReadNullModelSettings(form);
    // Only point patterns and the correlograms simulate: the panel of the
    // null models stays hidden in the other modes, whatever the hidden
    // "Calculate confidence limits" holds.
    if (st.AnalysisMode != "pp" && st.AnalysisMode != "corr") form.PanelNullModel.Hide();
    PlaceNullModelPanel(form);
}

// 28-30: method controls by mode.
void ShowMethodControls(TForm1& form, State& st) {
    if (st.AnalysisMode == "corr") {
        // The controls have different classes, and the list of base pointers lets one loop hide
        // them all.
        for (Control* c : std::initializer_list<Control*>{&form.Label2, &form.Label4, &form.Label7,
                                                           &form.ButtonHelpRipley, &form.ButtonHelpVB,
                                                           &form.RadioButtonRing, &form.RadioButtonCircle,
                                                           &form.EditScale, &form.EditRingWidth})
            c->Hide();
    }
    if (st.AnalysisMode == "pp") {
        form.Label2.Show();
        form.Label7.Show();
        form.ButtonHelpRipley.Show();
        form.ButtonHelpVB.Show();
        form.RadioButtonRing.Show();
        form.RadioButtonCircle.Show();
        form.EditScale.Hide();
        form.Label4.Hide();
        // A ring width has a meaning for the ring method only, so field and label follow its
        // button and not the stored method name.
        form.EditRingWidth.SetVisible(form.RadioButtonRing.Checked());
        form.Label7.SetVisible(form.RadioButtonRing.Checked());
    }
    // The running mean smooths in rings or circles: its method buttons come back
    // after the correlation mode hid them.
    if (st.AnalysisMode == "map") {
        for (Control* c : std::initializer_list<Control*>{&form.Label2, &form.ButtonHelpRipley, &form.ButtonHelpVB,
                                                           &form.RadioButtonRing, &form.RadioButtonCircle})
            c->Show();
    }
    const bool rmax = st.AnalysisMode == "pp" || st.AnalysisMode == "corr";
    form.ButtonRadMax.SetVisible(rmax);
    form.Label38.SetVisible(rmax);
    form.Button5.SetVisible(rmax);
    form.Label39.SetVisible(rmax);
}

// 31: point data on an irregular area need a border file.
void RequireBorderForPoints(TForm1& form) {
    // Falls back to the whole area when no border file is selected. AreaMode was read in an
    // earlier step, so changing the button alone would not reach it in this pass. FinishSettings
    // tests the habitat button too and must therefore run after this.
    if (form.RadioButtonhab.Checked() && form.RadioButtonPunkte.Checked() && form.FileListBoxShape.FileName().empty()) {
        form.RadioButtonall.SetChecked(true);
        form.st.AreaMode = "all";  // the mode follows the button
    }
}

// 32-33: objects of real shape exist only for coded matrix maps.
void ReadObjectSettings(TForm1& form, State& st) {
    if (st.DataMode != "standard") {
        form.CheckBoxSPat1Shape.SetChecked(false);
        form.CheckBoxSPat2Shape.SetChecked(false);
        st.ShapeMode.clear();
        form.CheckBoxMOnePoint.SetChecked(false);
        form.CheckBoxHOnePoint.SetChecked(false);
        form.CheckBoxMOnePointP.SetChecked(false);
        form.CheckBoxHOnePointP.SetChecked(false);
        st.OnePointPerCell = false;
        st.OnePointPerPattern = false;
    }
    st.ShapeEdgeCorrection.clear();
    if (form.CheckBoxSPat1Shape.Checked() || form.CheckBoxSPat2Shape.Checked()) {
        st.PatchNeighbourhood = 8;
        if (form.RadioButton4cell.Checked()) st.PatchNeighbourhood = 4;
        if (form.RadioButton8cell.Checked()) st.PatchNeighbourhood = 8;
        if (form.RadioButton12cell.Checked()) st.PatchNeighbourhood = 12;
        if (form.RadioButtonNEC.Checked()) st.ShapeEdgeCorrection = "none";
        if (form.RadioButtonTEC.Checked()) st.ShapeEdgeCorrection = "torus";
        if (form.RadioButtonBES.Checked()) st.ShapeEdgeCorrection = "smaller";
        st.ObjectMargin = TextToInt(form.EditDistminBuffer.Text());
        st.MaxPatchSize1 = MaxPatchSizeFromField(form.EditMaxPatchSize1);
        st.MaxPatchSize2 = MaxPatchSizeFromField(form.EditMaxPatchSize2);
    }
}

// 34-37: random-labelling panel, fit counter, edge correction of the habitat
// area, inhomogeneous statistics.
void FinishSettings(TForm1& form, State& st) {
    if (st.NullModel != "subsample") form.PanelRandomLabeling.Hide();
    // Each full settings read starts the count again from 0.
    st.FitCounter = 0;
    // For a habitat area this replaces the correction just chosen in ReadObjectSettings, so
    // "torus" or "smaller" becomes "none". It works only while this step runs last.
    if (form.RadioButtonhab.Checked()) {
        form.RadioButtonNEC.SetChecked(true);
        st.ShapeEdgeCorrection = "none";
    }
    // Either tab's box switches the mode on, whichever tab is shown.
    st.InhomogeneousMode = form.CheckBoxMInhomKfunction.Checked() || form.CheckBoxHInhomKfunction.Checked();
}

}  // namespace

int MaxPatchSizeFromField(Edit& field) {
    const int typed = TextToInt(field.Text());
    if (typed <= 2000) return typed;
    field.SetText("2000");
    return 2000;
}

// The order of the steps is a rule, not a convenience. Defaults come before the mode steps that
// replace them, the data mode before the codes, and the null model before the object settings that
// may undo parts of it. The steps write straight into form.st, so an exception in the middle
// leaves the earlier ones applied.
void ReadFormSettings(TForm1& form) {
    State& st = form.st;
    ReadCategories(form, st);
    ApplyScreenLayout(form);
    HideFloatingPanels(form);
    ReadMapOptions(form, st);
    SetDataDefaults(form, st);
    ReadAnalysisMode(form, st);
    ReadDataFile(form, st);
    ReadMethod(form, st);
    ReadModeDataSettings(form, st);
    ReadPatternCodes(form, st);
    ReadAreaScaleRingWidth(form, st);
    RefuseMatrixCombinations(form, st);
    ReadNullModelStep(form, st);
    ShowMethodControls(form, st);
    RequireBorderForPoints(form);
    ReadObjectSettings(form, st);
    FinishSettings(form, st);
}

void ReadNullModelSettings(TForm1& form) {
    State& st = form.st;
    if (!form.CheckBoxConfidence.Checked()) {
        form.PanelNullModel.Hide();
        return;
    }

    // 1-3: flags and the number of simulations.
    st.JoinedRandomLabeling = false;
    form.PanelNullModel.Show();
    st.OnePointPerCell =
        form.CheckBoxMOnePoint.Checked() || form.CheckBoxHOnePoint.Checked() || form.CheckBoxSOnePoint.Checked();
    st.OnePointPerPattern =
        form.CheckBoxMOnePointP.Checked() || form.CheckBoxHOnePointP.Checked() || form.CheckBoxSOnePointP.Checked();
    {
        const std::string text = TrimBlanks(form.EditAnzRep.Text());
        const int count = TextToInt(text);
        // A negative count would size the per-simulation arrays below zero.
        if (count < 0) throw ConversionError(text, "a number of simulations (0 or more)");
        st.SimulationCount = count;
    }
    if (form.CheckBoxCombineReplicates.Checked() && st.SimulationCount > 99) {
        st.MessageResult = form.MessageBox("Combining replicates allows you only 99 simulations of the null model",
                                           kErrorCaption, MB_OK);
        st.SimulationCount = 99;
        form.EditAnzRep.SetText("99");
        if (form.CheckBox999sim.Checked()) form.CheckBox99sim.SetChecked(true);  // the box of the count in force
    }

    // 4-5: objects of real shape, exponent of "ferolt".
    const bool shape1 = form.CheckBoxSPat1Shape.Checked(), shape2 = form.CheckBoxSPat2Shape.Checked();
    if (shape1 && shape2) st.ShapeMode = "12shape";
    else if (shape1) st.ShapeMode = "1shape";
    else if (shape2) st.ShapeMode = "2shape";
    st.FeroltExponent = 0;

    // 6: the tab that serves the study area and data mode, and its keyword.
    const bool habitatTab = form.RadioButtonhab.Checked() && st.DataMode != "standard";
    if (habitatTab) {
        ShowOnly(form.PanelNMHabitat, form.PanelNMStandard, form.PanelNMMultiple);
        st.QuorbelTogether = form.CheckBoxHQuorbel.Checked();
        if (form.RadioButtonH12random.Checked()) form.RadioButtonM12Random.SetChecked(true);
        if (form.RadioButtonH2random.Checked()) form.RadioButtonM2Random.SetChecked(true);
        if (form.RadioButtonHSubsample.Checked()) form.RadioButtonMSubSample.SetChecked(true);
        if (form.RadioButtonH12random.Checked()) st.NullModel = "12random";
        if (form.RadioButtonH2random.Checked()) st.NullModel = "2random";
        if (form.RadioButtonHQuorbel.Checked()) st.NullModel = "quorbel";
        if (form.RadioButtonHSubsample.Checked()) st.NullModel = "subsample";
        if (form.RadioButtonHRandomLabelingSpecial.Checked()) st.NullModel = "2randomlabeling";
    } else if (st.DataMode == "standard") {
        ShowOnly(form.PanelNMStandard, form.PanelNMHabitat, form.PanelNMMultiple);
        if (form.RadioButtonS12Random.Checked()) st.NullModel = "12random";
        if (form.RadioButtonS2Random.Checked()) st.NullModel = "2random";
        if (form.RadioButtonSSubSample.Checked()) st.NullModel = "subsample";
        if (form.RadioButtonSMove.Checked()) st.NullModel = "move";
    } else {
        ShowOnly(form.PanelNMMultiple, form.PanelNMStandard, form.PanelNMHabitat);
        if (form.RadioButtonM12Random.Checked()) form.RadioButtonH12random.SetChecked(true);
        if (form.RadioButtonM2Random.Checked()) form.RadioButtonH2random.SetChecked(true);
        if (form.RadioButtonMSubSample.Checked()) form.RadioButtonHSubsample.SetChecked(true);
        if (form.RadioButtonM12Random.Checked()) st.NullModel = "12random";
        if (form.RadioButtonM2Random.Checked()) st.NullModel = "2random";
        if (form.RadioButtonMSubSample.Checked()) st.NullModel = "subsample";
        if (form.RadioButtonMMove.Checked()) st.NullModel = "move";
        if (form.RadioButtonMFerolt.Checked()) {
            st.NullModel = "ferolt";
            st.FeroltExponent = TextToFloat(form.EditExponentFerolt.Text());
        }
    }

    // 7: the correlation analysis permutes.
    if (st.AnalysisMode == "corr") {
        st.NullModel = "permutation";
        form.PanelNMStandard.Hide();
        form.PanelNMHabitat.Hide();
        form.PanelNMMultiple.Hide();
    }

    // 8: cluster processes take their keyword from the cluster panel.
    if (form.RadioButtonMCluster.Checked() || form.RadioButtonSCluster.Checked() ||
        form.RadioButtonHCluster.Checked()) {
        if (form.RadioButtonCluster1.Checked()) st.NullModel = "cluster1";
        if (form.RadioButtonCluster12.Checked()) st.NullModel = "cluster12";
        if (form.RadioButtonCluster2.Checked()) st.NullModel = "cluster2";
        if (form.RadioButtonCluster21.Checked()) st.NullModel = "cluster21";
        if (form.RadioButtonCluster22.Checked())
            st.NullModel = form.RadioButtonUniDoubleCluster.Checked() ? "cluster11" : "cluster22";
        if (form.RadioButtonClusterP12.Checked()) st.NullModel = "clusterP12";
    }

    // 9: a coded matrix map holds at most one point per cell.
    // The habitat box is kept in step unless the choice left on the habitat or
    // multiple tab refuses it (its handler would say so at every read). The
    // flag is set after the boxes, whose handlers may clear it.
    if (st.DataMode == "standard") {
        form.CheckBoxSOnePoint.SetChecked(true);
        if (!form.RadioButtonHQuorbel.Checked() && !form.RadioButtonMFerolt.Checked())
            form.CheckBoxHOnePoint.SetChecked(true);
        st.OnePointPerCell = true;
        ShowOnly(form.PanelNMStandard, form.PanelNMHabitat, form.PanelNMMultiple);
    }

    // 10: cell permutation places points without that rule; only while the
    // habitat tab is the one in use (a choice left on a hidden tab must not
    // undo the one-point rule of the tab in use).
    if (habitatTab && form.RadioButtonHQuorbel.Checked()) {
        st.OnePointPerCell = false;
        st.OnePointPerPattern = false;
        form.CheckBoxHOnePoint.SetChecked(false);
        form.CheckBoxHOnePointP.SetChecked(false);
    }
}
