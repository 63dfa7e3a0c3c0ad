// Handlers of the null-model panel: they keep the chosen model and its options
// a valid combination, and show the panels that an option needs.
#include "model/app.h"
#include "model/number_entry.h"
#include "ui/result_charts.h"
#include "ui/settings_reader.h"

namespace {
const char* const kERROR = " ERROR ";
const char* const kNotForModel = "This option is not valid for this null model";
const char* const kNotForSubsample = "This option is not valid for the null model subsample";

// Set while a handler clears boxes itself, so that the handlers this fires
// do not refuse (and report) the same choice a second time.
struct Busy {
    // The flag is raised for the life of the object and lowered on each way out of the scope,
    // early returns and exceptions included. The destructor writes false, not the former value, so
    // guards on the same flag do not stack: an inner one would end the cover of the outer one.
    explicit Busy(bool& f) : flag(f) { flag = true; }
    ~Busy() { flag = false; }
    bool& flag;
};

// The one-point check of the M and H tabs against the data mode.
void RefuseOnePointOutsideStandard(TForm1& f, CheckBox& onePoint, CheckBox& onePointP) {
    State& st = f.st;
    if (st.DataMode == "standard") return;
    st.MessageResult = f.MessageBox(
        "Only one point per cell\" is not valid here, use hard core null model instead", kERROR, MB_OK);
    // Both click handlers that call this already hold RefusingOnePoint, so the clicks set off by
    // clearing the boxes do not ask again. The boxes and the two state flags have to change
    // together, or the form and the settings would disagree.
    onePoint.SetChecked(false);
    onePointP.SetChecked(false);
    st.OnePointPerPattern = false;
    st.OnePointPerCell = false;
    st.MessageResult = 0;
}

// One handler per tab: steps shared by the three hard-core boxes.
void HardCoreClick(TForm1& f, CheckBox& own, CheckBox& otherA, CheckBox& otherB, bool excluded) {
    // Unticking the other two boxes fires their handlers, which lead back here. Without this exit
    // they would see their own box unticked, take the branch that closes the panel and clear the
    // box the user has just ticked.
    if (f.st.ClearingOtherHardCores) return;
    {
        // The inner block ends the guard before the remaining steps, so that only the clearing of
        // the other tabs' boxes is silenced.
        Busy busy(f.st.ClearingOtherHardCores);
        otherA.SetChecked(false);
        otherB.SetChecked(false);
    }
    if (own.Checked()) {
        f.PanelHardCore.Show();
    } else {
        f.PanelHardCore.Hide();
        // Unticking one tab's box drops the hard core as a whole: the mode goes to 0, and the
        // pattern boxes and the boxes of all three tabs are cleared, so no tab keeps a leftover
        // choice.
        f.st.HardCoreMode = 0;
        f.CheckBoxHardCore1.SetChecked(false);
        f.CheckBoxHardCore2.SetChecked(false);
        f.CheckBoxSHardCore.SetChecked(false);
        f.CheckBoxMHardCore.SetChecked(false);
        f.CheckBoxHHardCore.SetChecked(false);
    }
    // Comes last because the box is cleared whatever the branch above did. The click this fires
    // finds the box unticked and goes through the closing branch, which hides the panel that was
    // just shown.
    if (excluded) own.SetChecked(false);
}

void HideInhomKBoxes(TForm1& f) {
    f.CheckBoxMInhomKfunction.Hide();
    f.CheckBoxHInhomKfunction.Hide();
}

// A model that excludes an option: message and the box cleared.
void RefuseBox(TForm1& f, CheckBox& box, const char* text) {
    // An unticked box passes without a message, so model handlers can call this unconditionally.
    if (!box.Checked()) return;
    f.st.MessageResult = f.MessageBox(text, kERROR, MB_OK);
    box.SetChecked(false);
}
}  // namespace

void TForm1::CheckBoxConfidenceClick() {
    ReadNullModelSettings(*this);
    // Closes the panel only; the hard-core boxes and HardCoreMode are left as they are.
    if (!CheckBoxConfidence.Checked()) PanelHardCore.Hide();
}

// Number of simulations.
void TForm1::CheckBox999simClick() {
    // The two boxes exclude each other. Clearing the other one fires its handler, which stops at
    // this same test, so the two do not bounce and the count written here is not overwritten.
    if (!CheckBox999sim.Checked()) return;
    CheckBox99sim.SetChecked(false);
    EditAnzRep.SetText("999");
}

void TForm1::CheckBox99simClick() {
    if (!CheckBox99sim.Checked()) return;
    CheckBox999sim.SetChecked(false);
    EditAnzRep.SetText("99");
}

// Basic models.
void TForm1::RadioButtonHQuorbelClick() {
    HideInhomKBoxes(*this);
    if (CheckBoxHOnePoint.Checked()) {
        st.MessageResult = MessageBox("Option \"Only one point per cell\" not valid here", kErrorCaption, MB_OK);
        // Created after the message and released at the end of this block, so it covers both
        // clears but not the hard-core test that follows.
        Busy busy(st.RefusingOnePoint);
        CheckBoxHOnePoint.SetChecked(false);
        CheckBoxHOnePointP.SetChecked(false);
        st.OnePointPerPattern = false;
        st.OnePointPerCell = false;
        st.MessageResult = 0;
    }
    RefuseBox(*this, CheckBoxHHardCore, kNotForModel);
}

void TForm1::RadioButtonMMoveClick() {
    HideInhomKBoxes(*this);
    // The one-point option is dealt with before the hard-core box, so a user with both ticked gets
    // two messages, one after the other.
    if (CheckBoxMOnePoint.Checked()) {
        st.MessageResult = MessageBox(kNotForModel, kERROR, MB_OK);
        Busy busy(st.RefusingOnePoint);
        CheckBoxMOnePoint.SetChecked(false);
        CheckBoxMOnePointP.SetChecked(false);
    }
    RefuseBox(*this, CheckBoxMHardCore, kNotForModel);
}

void TForm1::RadioButtonMFeroltClick() {
    HideInhomKBoxes(*this);
    RefuseBox(*this, CheckBoxMHardCore, kNotForModel);
}

void TForm1::RadioButtonSSubSampleClick() {
    // The state and the radio button are set together so that the panel shows the edge correction
    // actually in force.
    st.ShapeEdgeCorrection = "none";
    RadioButtonNEC.SetChecked(true);
    RefuseBox(*this, CheckBoxSHardCore, kNotForModel);
    // True when exactly one pattern has real shapes. The mismatch is settled by ticking the
    // missing box, not by clearing the other, and two ticked or two unticked boxes pass.
    if (CheckBoxSPat1Shape.Checked() != CheckBoxSPat2Shape.Checked()) {
        st.MessageResult = MessageBox(" Both pattern need to have real shapes ", kERROR, MB_OK);
        if (CheckBoxSPat1Shape.Checked())
            CheckBoxSPat2Shape.SetChecked(true);
        else
            CheckBoxSPat1Shape.SetChecked(true);
    }
}

void TForm1::RadioButtonSMoveClick() {
    // Ticking this box brings in CheckBoxSOnePoint as well, through CheckBoxSOnePointPClick.
    CheckBoxSOnePointP.SetChecked(true);
    CheckBoxSPat1Shape.SetChecked(false);
    CheckBoxSPat2Shape.SetChecked(false);
    // An irregular study region rules this model out, so the choice moves to RadioButtonS2Random.
    // The one-point tick and the cleared shape boxes set above remain.
    if (RadioButtonhab.Checked()) {
        st.MessageResult =
            MessageBox("independence under irregular study region is not possible", kErrorCaption, MB_OK);
        RadioButtonSMove.SetChecked(false);
        RadioButtonS2Random.SetChecked(true);
    }
}

// One point per cell and per pattern.
void TForm1::CheckBoxSOnePointClick() {
    // Coded matrix data always keep one point per cell.
    if (!CheckBoxSOnePoint.Checked()) {
        CheckBoxSOnePoint.SetChecked(true);
        st.OnePointPerCell = true;
    }
}

// A box that is cleared (by the user, or by the program leaving the coded
// maps) asks for nothing that could be refused.
void TForm1::CheckBoxMOnePointClick() {
    if (st.RefusingOnePoint || !CheckBoxMOnePoint.Checked()) return;
    // Held until the handler returns, so it covers both the refusal below and the one made in
    // RefuseOnePointOutsideStandard.
    Busy busy(st.RefusingOnePoint);
    if (RadioButtonMMove.Checked()) {
        st.MessageResult = MessageBox(kNotForModel, kERROR, MB_OK);
        CheckBoxMOnePoint.SetChecked(false);
        CheckBoxMOnePointP.SetChecked(false);
        return;
    }
    RefuseOnePointOutsideStandard(*this, CheckBoxMOnePoint, CheckBoxMOnePointP);
}

void TForm1::CheckBoxHOnePointClick() {
    if (st.RefusingOnePoint || !CheckBoxHOnePoint.Checked()) return;
    Busy busy(st.RefusingOnePoint);
    // A refusal by model returns here, before the data mode is looked at, so the user sees one
    // message and not two.
    if (RadioButtonHQuorbel.Checked() || RadioButtonMFerolt.Checked()) {
        st.MessageResult =
            MessageBox("Option \"Only one point per cell\" is not valid here", kErrorCaption, MB_OK);
        CheckBoxHOnePoint.SetChecked(false);
        CheckBoxHOnePointP.SetChecked(false);
        st.OnePointPerPattern = false;
        st.OnePointPerCell = false;
        st.MessageResult = 0;
        return;
    }
    RefuseOnePointOutsideStandard(*this, CheckBoxHOnePoint, CheckBoxHOnePointP);
}

// One point per pattern implies one point per cell.
void TForm1::CheckBoxSOnePointPClick() {
    if (CheckBoxSOnePointP.Checked() && !CheckBoxSOnePoint.Checked()) CheckBoxSOnePoint.SetChecked(true);
}
void TForm1::CheckBoxMOnePointPClick() {
    // The per-pattern box has no refusal of its own. Ticking the per-cell box runs
    // CheckBoxMOnePointClick, which may refuse and clear both: with RadioButtonMMove ticked, one
    // click here ends with a message and two empty boxes.
    if (CheckBoxMOnePointP.Checked() && !CheckBoxMOnePoint.Checked()) CheckBoxMOnePoint.SetChecked(true);
}
void TForm1::CheckBoxHOnePointPClick() {
    if (CheckBoxHOnePointP.Checked() && !CheckBoxHOnePoint.Checked()) CheckBoxHOnePoint.SetChecked(true);
}

// Heterogeneous Poisson, shared by the boxes of the three tabs.
void TForm1::CheckBoxHHeterogeneityClick() {
    // These three buttons also serve the homogeneity test, where RadioButtonHomClick gives them
    // other hints, so the texts are set anew for this use.
    if (RadioButtonPointPattern.Checked()) {
        RadioButtonHom1.SetHint("The intensity function is estimated using the points of pattern 1");
        RadioButtonHom2.SetHint("The intensity function is estimated using the points of  pattern 2");
        RadioButtonHom12.SetHint("The intensity function is estimated using the joined points of pattern 1 and 2");
    }
    // Withdrawn first and granted again only at the end of the accepted path, so a refusal or an
    // unticked box leaves it false for the clean-up at the bottom.
    st.HeteroRequested = false;
    EditHomConf.Hide();
    Label45.Hide();
    Label46.SetCaption("Settings for hetero. Poisson");

    // The members are references, so the loop can untick the real box through a const row. A new
    // exclusion needs only another row in the table.
    struct Refusal {
        RadioButton& model;
        CheckBox& box;
        const char* text;
    };
    const Refusal refusals[] = {
        {RadioButtonSSubSample, CheckBoxSHeterogeneity, kNotForSubsample},
        {RadioButtonHSubsample, CheckBoxHHeterogeneity, kNotForSubsample},
        {RadioButtonHQuorbel, CheckBoxHHeterogeneity, kNotForModel},
        {RadioButtonMFerolt, CheckBoxMHeterogeneity, kNotForModel},
        {RadioButtonMSubSample, CheckBoxMHeterogeneity, kNotForSubsample},
        {RadioButtonMMove, CheckBoxMHeterogeneity, kNotForModel},
    };
    bool refused = false;
    for (const auto& r : refusals) {
        if (r.model.Checked() && r.box.Checked()) {
            st.MessageResult = MessageBox(r.text, kERROR, MB_OK);
            r.box.SetChecked(false);
            refused = true;
            // Stops at the first match, so this loop shows at most one message per run. The order
            // of the table decides which one.
            break;
        }
    }
    if (!refused) {
        EditHomConf.SetText("0");
        // A box on any of the three tabs counts as the request, whichever tab is in front.
        if (CheckBoxSHeterogeneity.Checked() || CheckBoxMHeterogeneity.Checked() ||
            CheckBoxHHeterogeneity.Checked()) {
            PanelHom.Show();
            CheckBoxIntFile.Show();
            // With CombineReplicates set the prompt is left out, but the panel opens and the
            // request is recorded all the same.
            if (!st.CombineReplicates)
                st.MessageResult = MessageBox(
                    "Provide the settings (radius of moving window, Epanecnikov kernel yes or no, or to select "
                    "intensity from file) (and which pattern to use) in \"Settings for homogeneity test\", and "
                    "press \"Calculate index\"",
                    "  ", MB_OK);
            st.HeteroRequested = true;
        }
    }
    // Reached after a refusal and also when the last box has been unticked. Both put the form back
    // to the ordinary method panel and forget which pattern the intensity was to come from.
    if (!st.HeteroRequested) {
        st.HomPattern12 = false;
        st.HomPattern1 = false;
        st.HomPattern2 = false;
        PanelMethod.Show();
        PanelHom.Hide();
    }
}

// Hard core.
void TForm1::CheckBoxSHardCoreClick() {
    // The last argument lists what rules out hard core on this tab: real shapes for either
    // pattern, or the subsample model. It is worked out before HardCoreClick changes any box.
    HardCoreClick(*this, CheckBoxSHardCore, CheckBoxMHardCore, CheckBoxHHardCore,
                  CheckBoxSPat1Shape.Checked() || CheckBoxSPat2Shape.Checked() || RadioButtonSSubSample.Checked());
}

void TForm1::CheckBoxMHardCoreClick() {
    HardCoreClick(*this, CheckBoxMHardCore, CheckBoxSHardCore, CheckBoxHHardCore,
                  RadioButtonMMove.Checked() || RadioButtonMSubSample.Checked() || RadioButtonMFerolt.Checked());
}

void TForm1::CheckBoxHHardCoreClick() {
    HardCoreClick(*this, CheckBoxHHardCore, CheckBoxSHardCore, CheckBoxMHardCore,
                  RadioButtonHSubsample.Checked() || RadioButtonHRandomLabelingSpecial.Checked() ||
                      RadioButtonHQuorbel.Checked());
}

void TForm1::CheckBoxHardCore1Click() {
    const bool on = CheckBoxHardCore1.Checked();
    LabelHC1.SetVisible(on);
    EditExponentHardCore1.SetVisible(on);
}

void TForm1::CheckBoxHardCore2Click() {
    const bool on = CheckBoxHardCore2.Checked();
    LabelHC2.SetVisible(on);
    EditExponentHardCore2.SetVisible(on);
    // The 21 exponent appears with pattern 2 alone, but ButtonHardCoreClick reads it only when
    // both patterns are ticked.
    LabelHC21.SetVisible(on);
    EditExponentHardCore21.SetVisible(on);
}

void TForm1::ButtonHardCoreClick() {
    const bool one = CheckBoxHardCore1.Checked(), two = CheckBoxHardCore2.Checked();
    // Only the edits of ticked patterns are converted, so text left in the others does no harm.
    // The conversions come before the panel is hidden and the mode set: should one throw, the
    // panel stays open and HardCoreMode keeps its value, though numbers already converted are
    // stored.
    if (one) {
        st.HardCoreRadius1 = TextToFloat(EditRadiusHardCore1.Text());
        st.HardCoreExponent1 = TextToFloat(EditExponentHardCore1.Text());
    }
    if (two) {
        st.HardCoreRadius2 = TextToFloat(EditRadiusHardCore2.Text());
        st.HardCoreExponent2 = TextToFloat(EditExponentHardCore2.Text());
    }
    if (one && two) st.HardCoreExponent12 = TextToFloat(EditExponentHardCore21.Text());
    PanelHardCore.Hide();
    // The case for both patterns is tested first, because either single test would also be true
    // then. The mode is a code, not a count: 12 means patterns 1 and 2 together, and 0, set in
    // HardCoreClick, means no hard core.
    if (one && two)
        st.HardCoreMode = 12;
    else if (one)
        st.HardCoreMode = 1;
    else if (two)
        st.HardCoreMode = 2;
}

void TForm1::Button26Click() {
    PanelHardCore.Hide();
    // HardCoreMode is not touched here. Its reset comes from HardCoreClick, run by the click that
    // unticking a ticked box fires.
    CheckBoxSHardCore.SetChecked(false);
    CheckBoxHHardCore.SetChecked(false);
    CheckBoxMHardCore.SetChecked(false);
}

// Random-labelling panel.
void TForm1::ButtonOKRandomLabelingClick() { ShowResultPlots(*this); }
void TForm1::Button27Click() { PanelRandomLabeling.Hide(); }

// "Save null models": each base-name edit shows with its own box.
void TForm1::CheckBoxSaveClusterPatternsClick() {
    // One handler serves all three boxes and sets every edit from its own box, so it need not know
    // which was clicked. ReadMonteCarloSettings takes the base name from these edits.
    EditSSaveNullModel.SetVisible(CheckBoxSSaveNullModel.Checked());
    EditMSaveNullModel.SetVisible(CheckBoxMSaveNullModel.Checked());
    EditHSaveNullModel.SetVisible(CheckBoxHSaveNullModel.Checked());
}
