// The cluster panel: choice of the cluster null model, the fit with its zoom
// and history, the parameter groups of the double-cluster and shared-parents
// models, and the fit report. The work is done in src/cluster/.
//
// While a scan runs (it gives the message loop a turn at each new best) the
// buttons that would start, change or end a fit do nothing, as a second
// "Calculate Index" does nothing during a run.
#include <algorithm>
#include <cmath>

#include "cluster/cluster_fit.h"
#include "cluster/fit_report.h"
#include "cluster/observed_curves.h"
#include "platform/pascal.h"
#include "data/readers.h"
#include "runs/restore_settings.h"
#include "runs/work_files.h"
#include "engine/saved_realisations.h"
#include "platform/errors.h"
#include "platform/file_guards.h"
#include "model/app.h"
#include "model/number_entry.h"
#include "ui/cluster_fit_view.h"
#include "ui/result_charts.h"
#include "ui/ring_statistics_view.h"
#include "ui/score_map_notes.h"

namespace {


// The observed curves of the fit; their evaluation also saves the observed
// pattern when "Save null models" is on, which is asked about first.
void ObservedCurves(TForm1& f) {
    if (!ConfirmReplace(f, SavedRealisationFiles(f, 0), f.st.DataFileName, &f.st.MessageResult))
        throw ActionStopped();
    ComputeObservedClusterCurves(f, ObservedCurveSettingsNow(f));
}

// Marks a fit (or a run) as going on for its lifetime.
struct BusyGuard {
    // The flag is set without looking at its old value, and the destructor clears it outright.
    // Guards therefore must not be nested: the end of an inner one would mark the outer run as
    // finished. Callers test RunInProgress before they create one.
    explicit BusyGuard(State& s) : st(s) { st.RunInProgress = true; }
    ~BusyGuard() { st.RunInProgress = false; }
    // A copy would clear the flag at its own end, while the first guard's work still goes on.
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;
    State& st;
};

// Shared opening step of the two cluster null-model buttons. When the patterns are exchanged it
// shows the message, clears the exchange box and returns before the panel is shown; with the box
// cleared, the next call passes that test.
void OpenClusterPanel(TForm1& f, bool ownButtonChecked) {
    State& st = f.st;
    f.CheckBoxMInhomKfunction.SetVisible(ownButtonChecked);
    f.CheckBoxHInhomKfunction.SetVisible(ownButtonChecked);
    f.GroupBoxBiCluster.Hide();
    f.Button38.Show();
    f.ButtonokCluster.Show();
    if (f.CheckBoxExchangePattern.Checked()) {
        st.MessageResult = f.MessageBox("This null model is not valid if the patterns are exchanged!", kErrorCaption);
        f.CheckBoxExchangePattern.SetChecked(false);
        return;
    }
    // The fit starts from the general rmax. Button25Click later writes the fit's own rmax back to
    // EditRadmax.
    f.EditClusterRmax.SetText(f.EditRadmax.Text());
    f.PanelCluster.Show();
    f.GroupBoxNullmodels.Show();
    // The null-model group opens alone: it lies over the fit charts, which the
    // observed curves of its "ok" show again.
    f.ChartCluster_g.Hide();
    f.ChartCluster_L.Hide();
    f.GroupBoxParameterRanges.Hide();
    f.GroupBoxFittedParameters.Hide();
    f.GroupBoxInterpretation.Hide();
    f.Button34.Hide();
    f.Button36.Hide();
    f.Button39.Hide();
}

// A whole number of an edit for the fit's rmax: 1 to kMaxRadMax, as the
// largest distance of the analysis.
bool ReadFitRmax(TForm1& f, int& rmax) {
    rmax = TextToInt(f.EditClusterRmax.Text());
    if (rmax >= 1 && rmax <= kMaxRadMax) return true;
    f.st.MessageResult = f.MessageBox(
        "rmax of the fit must be a largest distance of 1 to " + std::to_string(kMaxRadMax) + " cells.", kErrorCaption);
    return false;
}

void SetCheckedIfNot(RadioButton& b) {
    if (!b.Checked()) b.SetChecked(true);
}

// Before the first fit of the program the history holds no settings to go
// back to (its zeros would leave rmax 0); a reset by "ok" keeps the entries.
bool HistoryHoldsAFit(const ClusterFitState& fit) { return fit.FitHistory[1].Criterion != 0; }

// Puts one stored fit back into the edits so that it can be repeated or changed. FitHistoryPos is
// used as an index unchecked, so the callers clamp it first. Roh is kept as a fraction and edited
// times 100: 0.002 appears as 0.2. Criterion 1, 2 or 3 checks the L, g or Lg button, and another
// value leaves the choice as it is.
void ShowHistoryEntry(TForm1& f) {
    const ClusterFitState& fit = f.st.Fit;
    const FitHistoryEntry& e = fit.FitHistory[fit.FitHistoryPos];
    f.EditBack.Show();
    f.EditBack.SetText(std::to_string(fit.FitHistoryPos));
    f.EditSigmaMin.SetText(FitText(e.SigmaMin, 4));
    f.EditSigmaMax.SetText(FitText(e.SigmaMax, 4));
    f.EditRohMin.SetText(FitText(100 * e.RohMin, 5));
    f.EditRohMax.SetText(FitText(100 * e.RohMax, 5));
    f.EditClusterR0.SetText(FitText(e.R0, 0));
    f.EditClusterRmax.SetText(FitText(e.RMax, 0));
    f.EditPower_g.SetText(FitText(e.PowerG, 4));
    f.EditPower_L.SetText(FitText(e.PowerL, 4));
    if (e.Criterion == 1) SetCheckedIfNot(f.RadioButtonClusterL);
    if (e.Criterion == 2) SetCheckedIfNot(f.RadioButtonClusterg);
    if (e.Criterion == 3) SetCheckedIfNot(f.RadioButtonClusterLg);
}

// Cells of the last score grid below E: their sigma and roh extremes.
struct Accepted {
    // The minima start high and the maxima at 0 so that the first accepted cell replaces them.
    // While count is 0 the extremes are just these start values and must not be used.
    int count = 0;
    double smin = 100000, smax = 0, rmin = 100000, rmax = 0;
};
// Scans the 100 by 100 score grid, in which the first index selects sigma and the second roh. The
// result is the bounding box of the accepted cells, so it can also span cells that were not
// accepted.
Accepted AcceptedCells(const State& st, double E) {
    Accepted a;
    for (int i = 1; i <= 100; ++i)
        for (int j = 1; j <= 100; ++j) {
            // The negated comparison also skips a score that is not a number; a score equal to E
            // is not accepted either.
            if (!(st.ErrorSurface[i][j] < E)) continue;
            ++a.count;
            const double s = static_cast<double>(st.Fit.FitSigmaValues[i]);
            const double r = static_cast<double>(st.Fit.FitRohValues[j]);
            if (s < a.smin) a.smin = s;
            if (s > a.smax) a.smax = s;
            if (r < a.rmin) a.rmin = r;
            if (r > a.rmax) a.rmax = r;
        }
    return a;
}

}  // namespace

void TForm1::RadioButtonMClusterClick() {
    OpenClusterPanel(*this, RadioButtonMCluster.Checked());
}

void TForm1::RadioButtonHClusterClick() {
    OpenClusterPanel(*this, RadioButtonHCluster.Checked());
}

void TForm1::ButtonokClusterClick() {
    if (st.RunInProgress) return;
    int rmax = 0;
    if (!ReadFitRmax(*this, rmax)) return;
    const WorkFileCheck check(*this, FitWorkFiles(*this, false), FitInputFiles(*this));
    st.Fit.FitHistoryCount = 0;
    st.Fit.FitHistoryPos = 0;
    if (!RadioButtonLargeScreen.Checked()) GroupBoxNullmodels.Hide();
    {
        BusyGuard busy(st);
        ObservedCurves(*this);
    }
    GroupBoxParameterRanges.Show();
    GroupBoxNullmodels.Hide();
    if (RadioButtonCluster12.Checked()) {
        GroupBoxBiCluster.Show();
        ButtonOKBivariateSharedNS.Show();
    }
}

void TForm1::Button38Click() {
    if (st.RunInProgress) return;
    // Closes the panel without taking over any edits. DrawIndexMap then draws no error surface,
    // since it does so just while this panel is visible.
    PanelCluster.Hide();
}

void TForm1::Button25Click() {
    if (st.RunInProgress) return;
    const WorkFileCheck check(*this, FitWorkFiles(*this, true), FitInputFiles(*this));
    BusyGuard busy(st);
    // 1-3. Rmax and the observed curves for it (the layout places the ridge chart).
    EditBack.Hide();
    ButtonConfCluster.Show();
    ButtonParameterCluster.Hide();
    int rmax = 0;
    if (!ReadFitRmax(*this, rmax)) return;
    st.RadMax = rmax;
    EditRadmax.SetText(std::to_string(st.RadMax));
    PanelMethod.Show();
    st.RadMax = TextToInt(EditRadmax.Text());
    if (st.RadMax > st.Fit.FitRmaxComputed) ObservedCurves(*this);
    // 4-5. The fit.
    EditSigmaMin.Show();
    EditSigmaMax.Show();
    EditRohMin.Show();
    EditRohMax.Show();
    const double powerG = TextToFloat(TrimBlanks(EditPower_g.Text()));
    const double powerL = TextToFloat(TrimBlanks(EditPower_L.Text()));
    ++st.FitCounter;
    st.Fit.FitPowerG = powerG;
    st.Fit.FitPowerL = powerL;
    bool fitted = false;
    try {
        fitted = FitClusterProcess(*this, ReadClusterFitSettings(*this));
    } catch (...) {
        // A number that could not be read: the next fit starts where this one would have.
        --st.FitCounter;
        throw;
    }
    // 6-7. The groups of the model and the buttons.
    if (RadioButtonCluster12.Checked()) {
        const double s = std::sqrt((st.ClusterSigma1 * st.ClusterSigma1 + st.ClusterSigma2 * st.ClusterSigma2) / 2);
        EditSigmat.SetText(FitText(s, 2));
        EditSigmat.Show();
        Button40.Show();
        GroupBoxBiCluster.Show();
        ButtonOKBivariateSharedNS.Hide();
    }
    if (RadioButtonCluster21.Checked()) GroupBoxDoubleNS.Show();
    if (RadioButtonCluster22.Checked()) GroupBoxUniDoubleNS.Show();
    if (RadioButtonClusterP12.Checked()) GroupBoxBiDoubleShared.Show();
    Button34.Show();
    Button36.Show();
    Button39.Show();
    st.AnalysisMode = "pp";
    if (st.FitCounter != 0)
        Button25.SetHint("Fit sigma and roh of the cluster process to the L- and g-function, using the given ranges "
                         "for sigma and roh");
    st.FitZoomMode = false;
    // 8. Every fit leaves its report in "temp.fit".
    if (!fitted) return;
    st.Fit.FitReportName = "temp";
    WriteClusterFitReport(st, ReadFitReportSettings(*this));
}

// Narrows the search ranges to the well-fitting part of the last score grid. It fills the edits
// and starts no fit; Button25Click does that. The threshold is 1 * 0.025 at first and 2 * 0.025 =
// 0.05 if no cell lies below it. If that fails too, zoom mode ends and the ranges stay as they
// were.
void TForm1::ButtonConfClusterClick() {
    if (st.RunInProgress) return;
    st.FitErrorFactor = 1;
    st.FitZoomMode = true;
    Accepted a = AcceptedCells(st, st.FitErrorFactor * 0.025);
    if (a.count == 0) {
        st.MessageResult = MessageBox(" no good fit found, new search with double error ", kErrorCaption);
        // The factor is kept in the state because DrawIndexMap multiplies it by the same 0.025;
        // map and ranges thus use one threshold.
        st.FitErrorFactor = 2;
        a = AcceptedCells(st, st.FitErrorFactor * 0.025);
        if (a.count == 0) {
            st.MessageResult = MessageBox(" no good fit found, change settings ", kErrorCaption);
            st.FitZoomMode = false;
            return;
        }
    }
    // A margin of 20 percent is added on both sides, so even a single accepted cell gives a range
    // with some width. Accepted sigmas from 10 to 20 become 8 to 24; rohs from 0.001 to 0.002
    // become 0.08 to 0.24 in the edits, which hold roh times 100.
    EditSigmaMin.SetText(FitText(0.8 * a.smin, 4));
    EditSigmaMax.SetText(FitText(1.2 * a.smax, 4));
    EditRohMin.SetText(FitText(100 * 0.8 * a.rmin, 5));
    EditRohMax.SetText(FitText(100 * 1.2 * a.rmax, 5));
}

void TForm1::Button46Click() {
    if (!HistoryHoldsAFit(st.Fit)) return;
    st.Fit.FitHistoryPos = std::min(st.Fit.FitHistoryPos + 1, 20);
    ShowHistoryEntry(*this);
}

void TForm1::Button45Click() {
    if (!HistoryHoldsAFit(st.Fit)) return;
    st.Fit.FitHistoryPos = std::max(st.Fit.FitHistoryPos - 1, 1);
    ShowHistoryEntry(*this);
}

void TForm1::Button39Click() {
    if (st.RunInProgress) return;
    st.FitZoomMode = false;
    ButtonConfCluster.Hide();
    Panel6.Hide();
    Label9.SetCaption("Max");
    Label10.SetCaption("Min");
    PanelCluster.Hide();
    st.ClusterSigma = TextToFloat(EditSigma.Text());
    st.ClusterRoh = 0.01 * TextToFloat(EditRoh.Text());
    ButtonParameterCluster.Show();
    if (RadioButtonCluster12.Checked()) {
        st.ClusterSigma1 = TextToFloat(EditSigma1.Text());
        st.ClusterSigma2 = TextToFloat(EditSigma2.Text());
        st.ClusterRoh1 = 0.01 * TextToFloat(Editroh1.Text());
        st.ClusterRoh2 = 0.01 * TextToFloat(Editroh2.Text());
        if (st.ClusterSigma1 == 0 || st.ClusterSigma2 == 0) {
            st.MessageResult = MessageBox("Provide values for sigma1 and sigma2!", kErrorCaption);
            ButtonConfCluster.Show();
            Panel6.Show();
            PanelCluster.Show();
        }
    }
    // The score map's notes and legend belong to the fit.
    if (!PanelCluster.Visible()) HideScoreMapNotes(*this);
}

void TForm1::Button36Click() {
    if (st.RunInProgress) return;
    st.FitZoomMode = false;
    ButtonConfCluster.Hide();
    PanelCluster.Hide();
    Panel6.Hide();  // the ridge chart goes with the panel
    HideScoreMapNotes(*this);
    SetCheckedIfNot(RadioButtonPointPattern);
    // The settings of the last result file; the cell size as it was.
    const double cell = st.CellSize;
    if (!st.ResultsFileName.empty()) LoadSettingsFromResultsFile(*this);
    if (st.CellSize != cell) {
        Edit6.SetText(FitText(cell, 1));
        st.CellSize = cell;
        if (!st.PointsData)
            ReadScaledDataFile(*this, st.DataFileName, st.DataFormat);
        else
            ReadPointListFile(*this, st.DataFileName, true, true);
        EditRadmax.SetText(std::to_string(st.RadMax));
    }
}

void TForm1::Button34Click() { PanelSaveResultsFitNS.Show(); }

void TForm1::Button16Click() {
    if (st.RunInProgress) return;
    const std::string name = EditClusterFitName.Text();
    if (TrimBlanks(name).empty() || !IsPlainFileName(name)) {
        st.MessageResult = MessageBox("Type a file name without folders for the report.", kErrorCaption);
        return;
    }
    if (!ConfirmReplace(*this, {name + ".fit"}, st.DataFileName, &st.MessageResult)) return;
    st.Fit.FitReportName = name;
    WriteClusterFitReport(st, ReadFitReportSettings(*this));
    PanelSaveResultsFitNS.Hide();
}

void TForm1::Button43Click() { PanelSaveResultsFitNS.Hide(); }

// Parameter groups.
void TForm1::RadioButtonCluster12Click() { GroupBoxBiCluster.Show(); }
void TForm1::RadioButtonCluster21Click() { GroupBoxDoubleNS.Show(); }
void TForm1::RadioButtonCluster22Click() { GroupBoxUniDoubleNS.Show(); }

void TForm1::RadioButtonClusterP12Click() {
    st.MessageResult = MessageBox(
        "You can fit the parameters, but the simulation of the double-cluster null model is not yet implemented ",
        kErrorCaption);
    GroupBoxBiDoubleShared.Show();
}

// Stores the values of the shared-parents group before a fit. Button25Click hides this button
// afterwards, and Button39Click then reads the same four edits.
void TForm1::ButtonOKBivariateSharedNSClick() {
    if (st.RunInProgress) return;
    st.ClusterSigma1 = TextToFloat(EditSigma1.Text());
    st.ClusterSigma2 = TextToFloat(EditSigma2.Text());
    st.ClusterRoh1 = 0.01 * TextToFloat(Editroh1.Text());
    st.ClusterRoh2 = 0.01 * TextToFloat(Editroh2.Text());
    GroupBoxBiCluster.Hide();
}

void TForm1::ButtonOKDoubleNSClick() {
    if (st.RunInProgress) return;
    st.DoubleClusterSigma = TextToFloat(EditSigma1D.Text());
    st.DoubleClusterRoh = 0.01 * TextToFloat(EditRoh1D.Text());
    GroupBoxDoubleNS.Hide();
}

void TForm1::ButtonOKUniDoubleNSClick() {
    if (st.RunInProgress) return;
    // Each variant has its own pair of edits, but both end in the same two fields. The pair read
    // here is the one that the two radio-button handlers below leave visible.
    if (RadioButtonBiDoubleCluster.Checked()) {
        st.UniDoubleSigma1 = TextToFloat(EditSigma1D1.Text());
        st.UniDoubleRoh1 = 0.01 * TextToFloat(EditRoh1D1.Text());
    } else {
        st.UniDoubleSigma1 = TextToFloat(EditSigma1D2.Text());
        st.UniDoubleRoh1 = 0.01 * TextToFloat(EditRoh1D2.Text());
    }
    GroupBoxUniDoubleNS.Hide();
}

void TForm1::ButtonOkBiDoubleSharedClick() {
    if (st.RunInProgress) return;
    st.Fit.BiDoubleSharedSigma = TextToFloat(EditSigmaP.Text());
    st.Fit.BiDoubleSharedRoh = 0.01 * TextToFloat(EditRohP.Text());
    GroupBoxBiDoubleShared.Hide();
}

// Stores the two sigmas and renews their mean; the rohs are left alone. Equal sigmas give that
// same value back.
void TForm1::Button40Click() {
    if (st.RunInProgress) return;
    st.ClusterSigma1 = TextToFloat(EditSigma1.Text());
    st.ClusterSigma2 = TextToFloat(EditSigma2.Text());
    const double s = std::sqrt((st.ClusterSigma1 * st.ClusterSigma1 + st.ClusterSigma2 * st.ClusterSigma2) / 2);
    EditSigmat.SetText(FitText(s, 2));
}

// Counterpart of RadioButtonUniDoubleClusterClick: the two switch the same controls in opposite
// directions, so a control added to one needs its reverse in the other.
void TForm1::RadioButtonBiDoubleClusterClick() {
    st.DoubleClusterBivariate = true;
    PanelKnownParents.Hide();
    PanelParentsUnknown.Show();
    EditSigma1D1.Show();
    EditRoh1D1.Show();
    Image20.Show();
    Image22.Show();
    EditSigma1D2.Hide();
    EditRoh1D2.Hide();
    Image23.Hide();
    Image25.Hide();
}

void TForm1::RadioButtonUniDoubleClusterClick() {
    st.DoubleClusterBivariate = false;
    PanelKnownParents.Show();
    PanelParentsUnknown.Hide();
    EditSigma1D1.Hide();
    EditRoh1D1.Hide();
    Image20.Hide();
    Image22.Hide();
    EditSigma1D2.SetHint("Provide the parameter sigmaL from the large scale analysis for r > r0");
    EditRoh1D2.SetHint("Provide the parameter rohL from the large scale analysis for r > r0");
    EditSigma1D2.Show();
    EditRoh1D2.Show();
    Image23.Show();
    Image25.Show();
}

void TForm1::ButtonParameterClusterClick() {
    PanelCluster.Show();
    // The group follows the null model in the state, not the radio buttons, which may have been
    // changed since. Another model opens the panel without a group.
    if (st.NullModel == "cluster22") GroupBoxUniDoubleNS.Show();
    if (st.NullModel == "cluster21") GroupBoxDoubleNS.Show();
    if (st.NullModel == "cluster12") GroupBoxBiCluster.Show();
}
