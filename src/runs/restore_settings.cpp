// The settings of a saved result file put back into the window: the file is
// parsed whole first (data/result_file_reader), the files it names are looked
// up in the working folder, and only then are the controls set, in the order
// of the file's lines, so that their click handlers turn them into settings.
#include "runs/restore_settings.h"

#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "data/border_polygon.h"
#include "data/objects.h"
#include "data/readers.h"
#include "data/result_file_reader.h"
#include "data/temp_files.h"
#include "grid/intensity_file.h"
#include "model/number_entry.h"
#include "platform/errors.h"
#include "platform/pascal.h"
#include "state/state.h"
#include "model/form1.h"
#include "runs/work_files.h"

namespace {


// Formats with d decimals and drops the blanks that pad to width w, so an edit field gets bare
// text: Fmt(2.5, 7, 2) gives "2.50".
std::string Fmt(double v, int w, int d) { return TrimBlanks(FormatReal(v, w, d)); }

// Lets waiting window events run, so that whatever they change is changed before the next step
// sets its own values.
void Turn(TForm1& f) {
    f.ProcessMessages();
}

// Keywords whose sigma and roh are restored. "clusterP12" is not among them: it gets its buttons
// in steps 10 and 12, but no parameters and no interpretation fields.
bool IsCluster(const std::string& k) {
    return k == "cluster1" || k == "cluster2" || k == "cluster12" || k == "cluster21" || k == "cluster22" ||
           k == "cluster11";
}

// Chooses `name` in a file list from code (no change handler runs); a name
// that the list's mask hides is shown by widening the mask to it.
bool SelectFile(FileListBox& list, const std::string& name) {
    // The list is read anew first, so that a file written since it was last filled can be found.
    list.Refresh();
    // Pass 0 searches under the present mask, pass 1 after it was widened: the mask "*.dat" and
    // the name plot7.asc become "*.dat;plot7.asc". An empty mask is replaced by the name alone.
    for (int pass = 0; pass < 2; ++pass) {
        const auto& items = list.Items();
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i] == name) {
                list.SetItemIndex(static_cast<int>(i));
                return true;
            }
        if (pass == 0) list.SetMask(list.Mask().empty() ? name : list.Mask() + ";" + name);
    }
    // Reached when the name is missing in both passes; the widened mask stays. The restore does
    // not test this result, because RestoreProblem has looked for the files beforehand.
    return false;
}

// The name is relative, so the lookup goes to the current folder. A folder of that name does not
// count, and the error_code form turns a failing lookup into false instead of an exception.
bool InWorkingFolder(const std::string& name) {
    std::error_code ec;
    return IsPlainFileName(name) && std::filesystem::is_regular_file(name, ec);
}

// The null-model tab of the study area and data mode, with its buttons and keywords.
struct TabButton {
    // A pointer to member, so that the tables of step 10 can list buttons without a form; SetTab
    // applies it to f.
    RadioButton TForm1::*button;
    // The button is ticked when the file's keyword equals one of these, which lets one cluster
    // button stand for several keywords.
    std::vector<std::string> keywords;
};

struct NullModelTab {
    Panel TForm1::*panel;
    CheckBox TForm1::*onePoint;
    CheckBox TForm1::*onePointP;
    CheckBox TForm1::*hetero;
    std::vector<TabButton> buttons;

    bool Offers(const std::string& keyword) const {
        for (const TabButton& b : buttons)
            for (const std::string& k : b.keywords)
                if (k == keyword) return true;
        return false;
    }
};

// The tab of the study area and data mode; none for another data mode.
const NullModelTab* TabFor(bool habitat, const std::string& dataMode) {
    using F = TForm1;
    static const NullModelTab standard{
        &F::PanelNMStandard, &F::CheckBoxSOnePoint, &F::CheckBoxSOnePointP, &F::CheckBoxSHeterogeneity,
        {{&F::RadioButtonS12Random, {"12random"}},
         {&F::RadioButtonS2Random, {"2random"}},
         {&F::RadioButtonSSubSample, {"subsample"}},
         {&F::RadioButtonSMove, {"move"}},
         {&F::RadioButtonSCluster, {"cluster1", "cluster2", "cluster12", "cluster21", "clusterP12"}}}};
    static const NullModelTab multiple{
        &F::PanelNMMultiple, &F::CheckBoxMOnePoint, &F::CheckBoxMOnePointP, &F::CheckBoxMHeterogeneity,
        {{&F::RadioButtonM12Random, {"12random"}},
         {&F::RadioButtonM2Random, {"2random"}},
         {&F::RadioButtonMSubSample, {"subsample"}},
         {&F::RadioButtonMMove, {"move"}},
         {&F::RadioButtonMFerolt, {"ferolt"}},
         {&F::RadioButtonMCluster,
          {"cluster1", "cluster2", "cluster12", "cluster21", "cluster22", "cluster11", "clusterP12"}}}};
    static const NullModelTab standardHabitat{
        &F::PanelNMStandard, &F::CheckBoxSOnePoint, &F::CheckBoxSOnePointP, &F::CheckBoxSHeterogeneity,
        {{&F::RadioButtonS12Random, {"12random"}},
         {&F::RadioButtonS2Random, {"2random"}},
         {&F::RadioButtonSSubSample, {"subsample"}},
         {&F::RadioButtonSCluster,
          {"cluster1", "cluster2", "cluster12", "cluster21", "cluster22", "cluster11", "clusterP12"}}}};
    static const NullModelTab habitatTab{
        &F::PanelNMHabitat, &F::CheckBoxHOnePoint, &F::CheckBoxHOnePointP, &F::CheckBoxHHeterogeneity,
        {{&F::RadioButtonH12random, {"12random"}},
         {&F::RadioButtonH2random, {"2random"}},
         {&F::RadioButtonHQuorbel, {"quorbel"}},
         {&F::RadioButtonHSubsample, {"subsample"}},
         {&F::RadioButtonHRandomLabelingSpecial, {"2randomlabeling"}},
         {&F::RadioButtonHCluster,
          {"cluster1", "cluster2", "cluster12", "cluster21", "cluster22", "cluster11", "clusterP12"}}}};
    const bool standardData = dataMode == "standard";
    if (!habitat && standardData) return &standard;
    if (!habitat && (dataMode == "multiple" || dataMode == "points")) return &multiple;
    if (habitat && standardData) return &standardHabitat;
    if (habitat) return &habitatTab;
    return nullptr;
}

// The buttons follow the keyword when the tab offers it; a keyword that no
// button takes (none after a run without confidence limits) leaves them as
// they are, so that the panel keeps a model to choose.
void SetTab(TForm1& f, const ResultFileSettings& s, const NullModelTab& tab) {
    State& st = f.st;
    (f.*tab.panel).Show();
    (f.*tab.onePoint).SetChecked(st.OnePointPerCell);
    (f.*tab.onePointP).SetChecked(st.OnePointPerPattern);
    if (st.HomPattern1 || st.HomPattern2 || st.HomPattern12) (f.*tab.hetero).SetChecked(true);
    if (!tab.Offers(s.keyword)) return;
    for (const TabButton& b : tab.buttons) {
        bool match = false;
        for (const std::string& k : b.keywords) match = match || s.keyword == k;
        (f.*b.button).SetChecked(match);
    }
}

// A result that joined replicate plots (its trailer lists them): the pooled
// curves of several data files, with the settings of the first plot.
bool IsPooledResult(const ResultFileSettings& s) { return s.joinedPlots; }

// A result of a run with confidence limits: a point-pattern run without them
// writes no simulations.
bool Simulated(const ResultFileSettings& s) { return s.analysisMode != "pp" || s.simulationCount > 0; }

// A sigma shown with the four decimals that the result file holds; the
// parameters of the file are then put in force as read back from their field
// by the panel's "ok", so that pressing it changes nothing.
void SigmaField(Edit& e, double& sigma, bool fromFile) {
    e.SetText(Fmt(sigma, 7, 4));
    if (fromFile) sigma = TextToFloat(e.Text());
}

// 100 * roh shown, and roh read back as "ok" reads it.
void RohField(Edit& e, double& roh, bool fromFile) {
    e.SetText(Fmt(100 * roh, 10, 8));
    if (fromFile) roh = 0.01 * TextToFloat(e.Text());
}

void RestoreCluster(TForm1& f, const ResultFileSettings& s) {
    State& st = f.st;
    const std::string& k = s.keyword;
    const bool shared = k == "cluster12", linked = k == "cluster21", uniDouble = k == "cluster22" || k == "cluster11";
    st.NullModel = k;
    st.ClusterSigma = s.clusterSigma;
    st.ClusterRoh = s.clusterRoh;
    if (shared) {
        st.ClusterSigma1 = s.clusterSigma1, st.ClusterSigma2 = s.clusterSigma2;
        st.ClusterRoh1 = s.clusterRoh1, st.ClusterRoh2 = s.clusterRoh2;
    } else if (linked) {
        st.DoubleClusterSigma = s.doubleClusterSigma, st.Cluster21Sigma3 = s.cluster21Sigma3;
        st.DoubleClusterRoh = s.doubleClusterRoh, st.Cluster21Roh3 = s.cluster21Roh3;
    } else if (uniDouble) {
        st.UniDoubleSigma1 = s.uniDoubleSigma1;
        st.UniDoubleRoh1 = s.uniDoubleRoh1;
    }
    SigmaField(f.EditSigma, st.ClusterSigma, true);
    RohField(f.EditRoh, st.ClusterRoh, true);
    const double g = st.ClusterRoh * st.ClusterSigma * st.ClusterSigma;
    if (g > 0) f.Editssr.SetText(Fmt(1 / (12.566 * g), 5, 1));
    if (shared || linked) {
        SigmaField(f.EditSigma1, st.ClusterSigma1, shared);
        SigmaField(f.EditSigma2, st.ClusterSigma2, shared);
        RohField(f.Editroh1, st.ClusterRoh1, shared);
        RohField(f.Editroh2, st.ClusterRoh2, shared);
        SigmaField(f.EditSigma1D, st.DoubleClusterSigma, linked);
        RohField(f.EditRoh1D, st.DoubleClusterRoh, linked);
    }
    if (shared) {
        if (st.ClusterRoh > 0) st.SharedParentRoh = st.ClusterRoh1 * st.ClusterRoh2 / st.ClusterRoh;
        if (st.SharedParentRoh > st.ClusterRoh1) {
            st.MessageResult = f.MessageBox("Attention, their are less type 1 parents than shared parents!",
                                            kErrorCaption, MB_OK);
            st.SharedParentRoh = st.ClusterRoh1;
        }
        if (st.SharedParentRoh > st.ClusterRoh2) {
            st.MessageResult = f.MessageBox("Attention, their are less type 2 parents than shared parents!",
                                            kErrorCaption, MB_OK);
            st.SharedParentRoh = st.ClusterRoh2;
        }
        if (st.ClusterRoh1 + st.ClusterRoh2 < st.SharedParentRoh)
            st.MessageResult = f.MessageBox(
                "Attention, their are more shared parents than the sum of parents of pattern 1 and 2!",
                kErrorCaption, MB_OK);
    }
    if (shared || linked) {
        f.EditSigmat.SetText(
            Fmt(std::sqrt((st.ClusterSigma1 * st.ClusterSigma1 + st.ClusterSigma2 * st.ClusterSigma2) / 2), 5, 2));
        if (!st.CombineReplicates) {
            f.EditSigmat.Show();
            f.Button40.Show();
            f.GroupBoxBiCluster.Show();
            f.ButtonOKBivariateSharedNS.Hide();
        }
    }
    if (uniDouble) {
        // Both pairs: the group's "ok" reads the pair of "Bivariate" or of "Univariate".
        SigmaField(f.EditSigma1D2, st.UniDoubleSigma1, true);
        RohField(f.EditRoh1D2, st.UniDoubleRoh1, true);
        SigmaField(f.EditSigma1D1, st.UniDoubleSigma1, true);
        RohField(f.EditRoh1D1, st.UniDoubleRoh1, true);
        if (!st.CombineReplicates) {
            for (Control* c : std::initializer_list<Control*>{&f.GroupBoxUniDoubleNS, &f.EditSigma1D2, &f.Image23,
                                                               &f.EditRoh1D2, &f.Image25, &f.Button40,
                                                               &f.GroupBoxBiCluster})
                c->Show();
            f.ButtonOKBivariateSharedNS.Hide();
        }
    }
}

void RestoreObjects(TForm1& f, const ResultFileSettings& s) {
    State& st = f.st;
    st.ShapeEdgeCorrection.clear();
    if (!s.hasShape) {
        f.CheckBoxSPat1Shape.SetChecked(false);
        f.CheckBoxSPat2Shape.SetChecked(false);
        return;
    }
    st.UseCategories = s.useCategories;
    f.CheckBoxUseCat.SetChecked(s.useCategories);
    // The sizes in force, at most 2000 cells.
    f.EditMaxPatchSize1.SetText(std::to_string(s.maxPatch1));
    f.EditMaxPatchSize2.SetText(std::to_string(s.maxPatch2));
    st.ShapeApproximation = static_cast<std::uint8_t>(s.approximation);
    if (s.approximation == 1) f.CheckBoxApproxCircle.SetChecked(true);
    if (s.approximation == 2) f.CheckBoxApproxPoint.SetChecked(true);
    if (s.edgeCorrection == "none") f.RadioButtonNEC.SetChecked(true);
    if (s.edgeCorrection == "torus") f.RadioButtonTEC.SetChecked(true);
    if (s.edgeCorrection == "smaller") {
        f.RadioButtonBES.SetChecked(true);
        f.EditDistminBuffer.SetText(TrimBlanks(s.objectMarginText));
    }
    if (s.neighbourhood == 4) f.RadioButton4cell.SetChecked(true);
    if (s.neighbourhood == 8) f.RadioButton8cell.SetChecked(true);
    if (s.neighbourhood == 12) f.RadioButton12cell.SetChecked(true);
    st.PatchNeighbourhood = 8;
    if (f.RadioButton4cell.Checked()) st.PatchNeighbourhood = 4;
    if (f.RadioButton8cell.Checked()) st.PatchNeighbourhood = 8;
    if (f.RadioButton12cell.Checked()) st.PatchNeighbourhood = 12;
    if (f.RadioButtonNEC.Checked()) st.ShapeEdgeCorrection = "none";
    if (f.RadioButtonTEC.Checked()) st.ShapeEdgeCorrection = "torus";
    if (f.RadioButtonBES.Checked()) st.ShapeEdgeCorrection = "smaller";
    if (!f.RadioButtonhab.Checked()) st.ShapeEdgeCorrection = "none";
    // The margin's field shows with "Smaller study area", also when that button was ticked already.
    f.EditDistminBuffer.SetVisible(f.RadioButtonBES.Checked());
    st.MaxPatchSize1 = s.maxPatch1;
    st.MaxPatchSize2 = s.maxPatch2;
    st.ShapeMode = s.shapeMode;
    f.CheckBoxSPat1Shape.SetChecked(s.shapeMode == "12shape" || s.shapeMode == "1shape");
    f.CheckBoxSPat2Shape.SetChecked(s.shapeMode == "12shape" || s.shapeMode == "2shape");
    st.ShapeFile1 = s.shapeFile1;
    st.ShapeFile2 = s.shapeFile2;
}

// The five entries of hardCoreText are radius 1, exponent 1, radius 2, exponent 2 and the joint
// exponent. They go into the fields as the reader delivered them, while the numbers go into the
// state, so a field shows the text without reformatting.
void RestoreHardCore(TForm1& f, const ResultFileSettings& s) {
    State& st = f.st;
    st.HardCoreMode = static_cast<std::uint8_t>(s.hardCoreMode);
    // The part of pattern 1, used by modes 1 and 12; the next lambda does the same for pattern 2
    // in modes 2 and 12.
    const auto one = [&] {
        st.HardCoreRadius1 = s.hardCoreRadius1;
        st.HardCoreExponent1 = s.hardCoreExponent1;
        f.EditRadiusHardCore1.SetText(s.hardCoreText[0]);
        f.EditExponentHardCore1.SetText(s.hardCoreText[1]);
    };
    const auto two = [&] {
        st.HardCoreRadius2 = s.hardCoreRadius2;
        st.HardCoreExponent2 = s.hardCoreExponent2;
        f.EditRadiusHardCore2.SetText(s.hardCoreText[2]);
        f.EditExponentHardCore2.SetText(s.hardCoreText[3]);
    };
    switch (s.hardCoreMode) {
    case 12:
        f.CheckBoxHardCore1.SetChecked(true);
        f.CheckBoxHardCore2.SetChecked(true);
        one();
        two();
        // The joint exponent belongs to mode 12; modes 1 and 2 leave the one in the state and its
        // field untouched.
        st.HardCoreExponent12 = s.hardCoreExponent12;
        f.EditExponentHardCore21.SetText(s.hardCoreText[4]);
        break;
    case 1:
        f.CheckBoxHardCore1.SetChecked(true);
        // The other pattern's box is cleared, but its radius and exponent are kept.
        f.CheckBoxHardCore2.SetChecked(false);
        one();
        break;
    case 2:
        f.CheckBoxHardCore2.SetChecked(true);
        f.CheckBoxHardCore1.SetChecked(false);
        two();
        break;
    // Mode 0, or a number without a case: the boxes on the three null-model tabs go off too, and
    // radius 2 and exponent 1 return to both the state and the fields, so that the values of an
    // earlier setting do not carry over.
    default:
        for (CheckBox* c : {&f.CheckBoxHardCore1, &f.CheckBoxHardCore2, &f.CheckBoxMHardCore, &f.CheckBoxHHardCore,
                            &f.CheckBoxSHardCore})
            c->SetChecked(false);
        st.HardCoreRadius1 = st.HardCoreRadius2 = 2.0;
        f.EditRadiusHardCore1.SetText("2");
        f.EditRadiusHardCore2.SetText("2");
        st.HardCoreExponent1 = st.HardCoreExponent2 = st.HardCoreExponent12 = 1.0;
        f.EditExponentHardCore1.SetText("1");
        f.EditExponentHardCore2.SetText("1");
        f.EditExponentHardCore21.SetText("1");
        break;
    }
}

// At most one flag is true afterwards: 12 sets HomPattern12 alone and not the other two with it,
// and a number other than 1, 2 or 12 clears all three.
void SetPatternFlag(State& st, int pattern) {
    st.HomPattern1 = pattern == 1;
    st.HomPattern2 = pattern == 2;
    st.HomPattern12 = pattern == 12;
}

// The counts of the observed data inside the study mask, for the inhomogeneous statistics.
void CopyObservedGrid(State& st) {
    // Two layers filled with 0 and larger than the grid: a GridNX of 50 gives 56 places, x from 0
    // to 55. Cells that are not copied below keep their 0.
    st.PatternGridCopy.assign(2, Grid2<int>(st.GridNX + 6, std::vector<int>(st.GridNY + 6, 0)));
    // The loops are bounded by the grid size and by the stored size as well, so a PatternGrid
    // smaller than the grid is not read past its end.
    for (int k = 0; k < 2 && k < static_cast<int>(st.PatternGrid.size()); ++k)
        for (int x = 0; x <= st.GridNX && x < static_cast<int>(st.PatternGrid[k].size()); ++x)
            for (int y = 0; y <= st.GridNY && y < static_cast<int>(st.PatternGrid[k][x].size()); ++y) {
                // The bounds of the mask are tested before its value; a cell that the mask does
                // not reach counts as outside and stays 0.
                const bool inside = x < static_cast<int>(st.StudyMask.size()) &&
                                    y < static_cast<int>(st.StudyMask[x].size()) && st.StudyMask[x][y] == 1;
                if (inside) st.PatternGridCopy[k][x][y] = st.PatternGrid[k][x][y];
            }
}

// Before the file's lines: the options that only some files set are cleared.
void ClearRestoredOptions(TForm1& f, bool replicates) {
    State& st = f.st;
    if (!replicates) f.PanelNullModel.Show();
    st.OnePointPerCell = st.OnePointPerPattern = false;
    for (CheckBox* c : {&f.CheckBoxMOnePoint, &f.CheckBoxHOnePoint, &f.CheckBoxSOnePoint, &f.CheckBoxMOnePointP,
                        &f.CheckBoxHOnePointP, &f.CheckBoxSOnePointP})
        c->SetChecked(false);
    f.RadioButtonhab.SetChecked(false);
    f.RadioButtonall.SetChecked(true);
    for (CheckBox* c : {&f.CheckBoxSHeterogeneity, &f.CheckBoxMHeterogeneity, &f.CheckBoxHHeterogeneity})
        c->SetChecked(false);
    f.PanelCellSize.Hide();
    st.HomPattern1 = st.HomPattern2 = st.HomPattern12 = false;
    st.HeteroRequested = false;
    st.DataMode.clear();
}

// Line 1: the analysis and the data file.
void RestoreAnalysisAndDataFile(TForm1& f, const ResultFileSettings& s) {
    f.st.AnalysisMode = s.analysisMode;
    SelectFile(f.FileListBox1, s.dataFileName);
}

// Line 2: method and simulations.
void RestoreMethodAndSimulations(TForm1& f, const ResultFileSettings& s) {
    State& st = f.st;
    st.SimulationCount = s.simulationCount;
    if (s.analysisMode != "pp") {
        f.RadioButtonAutocorrelation.SetChecked(true);
    } else {
        f.RadioButtonPointPattern.SetChecked(true);
        st.MethodName = s.methodName;
        if (s.methodName == "V-B") f.RadioButtonRing.SetChecked(true);
        else f.RadioButtonCircle.SetChecked(true);
        if (s.methodName == "V-B") {
            st.RingWidth = s.hasRingWidth ? s.ringWidth : 0;
            f.EditRingWidth.SetText(st.RingWidth == 0 ? "1" : std::to_string(st.RingWidth));
        }
    }
    // The envelopes of the 5th lowest and highest values come from the " 99"
    // or "999" box, which writes its own count: the file's count follows it.
    // A run without confidence limits wrote no count of the user's.
    if (Simulated(s)) {
        if (s.fifthEnvelopes) {
            (s.simulationCount == 999 ? f.CheckBox999sim : f.CheckBox99sim).SetChecked(true);
        } else {
            f.CheckBox999sim.SetChecked(false);
            f.CheckBox99sim.SetChecked(false);
        }
        f.EditAnzRep.SetText(s.simulationText);
    }
}

// Line 3: null model, its parameters, objects, hard core. The keyword is in
// force at once (the buttons give it again when the confidence box is
// ticked), also after a run without confidence limits.
void RestoreNullModel(TForm1& f, const ResultFileSettings& s, bool replicates) {
    State& st = f.st;
    if (s.analysisMode == "pp") st.NullModel = s.keyword;
    if (s.keyword == "ferolt") {
        st.FeroltExponent = s.feroltExponent;
        f.EditExponentFerolt.SetText(s.feroltText);
    }
    st.QuorbelTogether = false;
    f.CheckBoxHQuorbel.SetChecked(false);
    if (s.quorbelTogether) {
        st.QuorbelTogether = true;
        f.CheckBoxHQuorbel.SetChecked(true);
    }
    if (IsCluster(s.keyword)) RestoreCluster(f, s);
    RestoreObjects(f, s);
    RestoreHardCore(f, s);
    if (!replicates) f.PanelNullModel.Show();
}

// Line 4: the intensity ("pp" only). The data are read later, once.
void RestoreIntensity(TForm1& f, const ResultFileSettings& s) {
    State& st = f.st;
    switch (s.intensity) {
    case ResultFileSettings::kInhomogeneous:
        st.IntensityFileName = s.intensityFileName;
        st.InhomogeneousMode = true;
        f.CheckBoxMInhomKfunction.SetChecked(true);
        f.CheckBoxHInhomKfunction.SetChecked(true);
        Turn(f);
        SelectFile(f.FileListBox4, s.intensityFileName);
        f.PanelInhomogK.Show();
        break;
    case ResultFileSettings::kFromFile:
        SetPatternFlag(st, s.intensityPattern);
        f.EditHomConf.SetText("0");
        st.IntensityFileName = s.intensityFileName;
        Turn(f);
        SelectFile(f.FileListBox4, s.intensityFileName);
        f.CheckBoxIntFile.SetChecked(true);
        st.IntensityFromFile = true;
        break;
    case ResultFileSettings::kAtRadius:
        SetPatternFlag(st, s.intensityPattern);
        st.KernelUsed = s.kernel;
        f.CheckBoxKernel.SetChecked(s.kernel);
        f.EditHomConf.SetText("0");
        st.HomRadius = s.homRadius;
        f.EditHomRadius.SetText(s.homRadiusText);
        break;
    case ResultFileSettings::kHomogeneous: break;
    }
    // An intensity that the file does not name is not kept from before.
    if (s.intensity != ResultFileSettings::kInhomogeneous) {
        st.InhomogeneousMode = false;
        f.CheckBoxMInhomKfunction.SetChecked(false);
        f.CheckBoxHInhomKfunction.SetChecked(false);
    }
    if (s.intensity != ResultFileSettings::kFromFile) {
        st.IntensityFromFile = false;
        f.CheckBoxIntFile.SetChecked(false);
    }
}

// Line 5: data mode and format, and the null-model tab of the data mode.
void RestoreDataModeAndFormat(TForm1& f, const ResultFileSettings& s, bool replicates) {
    State& st = f.st;
    if (s.analysisMode == "pp") {
        st.DataMode = s.dataMode;
        if (s.dataMode == "standard") {
            f.RadioButtonStandard.SetChecked(true);
            f.RadioButtonMatrix.SetChecked(true);
            st.DataFormat = "matrix";
        } else {
            f.RadioButtonStandard.SetChecked(false);
            f.RadioButtonMatrix.SetChecked(false);
            f.RadioButtonList.SetChecked(true);
            st.DataFormat = "list";
            if (s.dataMode == "multiple") f.RadioButtonMultiple.SetChecked(true);
            else f.RadioButtonMultiple.SetChecked(false);
            if (s.dataMode == "points") f.RadioButtonPunkte.SetChecked(true);
            else f.RadioButtonPunkte.SetChecked(false);
        }
    } else {
        st.DataFormat = s.dataFormat;
        f.RadioButtonList.SetChecked(s.dataFormat == "list");
        f.RadioButtonMatrix.SetChecked(s.dataFormat == "matrix");
    }
    if (!replicates) {
        f.PanelNullModel.Show();
        if (s.dataMode == "points" || s.dataMode == "multiple") {
            f.PanelNMMultiple.Show();
            f.PanelNMStandard.Hide();
            f.PanelNMHabitat.Hide();
        } else if (s.dataMode == "standard") {
            f.PanelNMStandard.Show();
            f.PanelNMMultiple.Hide();
            f.PanelNMHabitat.Hide();
        }
        if (st.AreaMode == "habitat") {
            f.PanelNMHabitat.Show();
            f.PanelNMStandard.Hide();
            f.PanelNMMultiple.Hide();
        }
    }
}

// Line 6: one point per cell or per pattern.
void RestoreOccupancyRule(State& st, const ResultFileSettings& s) {
    st.OnePointPerCell = s.onePointPerCell;
    st.OnePointPerPattern = s.onePointPerPattern;
}

// Line 7: the study area, with the border line of point data.
void RestoreStudyArea(TForm1& f, const ResultFileSettings& s) {
    State& st = f.st;
    if (s.areaMode == "all") {
        st.AreaMode = "all";
        f.RadioButtonall.SetChecked(true);
    } else {
        st.AreaMode = "habitat";
        f.RadioButtonhab.SetChecked(true);
        if (!s.borderFileName.empty()) {
            st.ShapeFileName = s.borderFileName;
            if (s.dataMode == "points") {
                SelectFile(f.FileListBoxShape, s.borderFileName);
                f.PanelShape.Hide();
            }
        }
    }
}

// The hard-core box of the null-model tab of the data mode and study area.
void TickHardCoreBoxes(TForm1& f) {
    State& st = f.st;
    if (st.HardCoreMode == 0) return;
    f.CheckBoxHHardCore.SetChecked(false);
    f.CheckBoxSHardCore.SetChecked(false);
    f.CheckBoxMHardCore.SetChecked(false);
    if (st.AreaMode == "habitat") f.CheckBoxHHardCore.SetChecked(true);
    if (st.DataMode == "points" || st.DataMode == "multiple") f.CheckBoxMHardCore.SetChecked(true);
    if (st.DataMode == "standard") f.CheckBoxSHardCore.SetChecked(true);
}

// The cluster panel of a cluster null model, with the button of its model.
void ShowClusterPanel(TForm1& f, const ResultFileSettings& s, bool replicates) {
    State& st = f.st;
    const std::string& k = s.keyword;
    if (!IsCluster(k) && k != "clusterP12") return;
    if (!replicates) {
        f.GroupBoxFittedParameters.Show();
        f.Button39.Show();
        if (k == "cluster12") f.GroupBoxBiCluster.Show();
        if (k == "cluster22" || k == "cluster11") f.GroupBoxUniDoubleNS.Show();
    }
    if (k == "cluster11") f.RadioButtonUniDoubleCluster.SetChecked(true);
    if (k == "cluster1") f.RadioButtonCluster1.SetChecked(true);
    if (k == "cluster2") f.RadioButtonCluster2.SetChecked(true);
    if (k == "cluster21") f.RadioButtonCluster21.SetChecked(true);
    if (k == "cluster12") f.RadioButtonCluster12.SetChecked(true);
    if (k == "cluster22" || k == "cluster11") f.RadioButtonCluster22.SetChecked(true);
    if (k == "clusterP12") f.RadioButtonClusterP12.SetChecked(true);
    // "cluster22" is the bivariate double cluster (its button names the
    // model); whether the file's run had the flag of the bivariate form
    // is told by its column-header line.
    if (k == "cluster22") f.RadioButtonBiDoubleCluster.SetChecked(true);
    if (k == "cluster22") st.DoubleClusterBivariate = s.doubleClusterBivariate;
    if (!replicates) {
        f.ButtonokCluster.Hide();
        f.Button38.Hide();
        f.PanelCluster.Show();
    }
}

// The intensity's pattern, and its panel for a heterogeneous model.
void ShowIntensityPattern(TForm1& f, bool hetero) {
    State& st = f.st;
    f.RadioButtonHom1.SetChecked(st.HomPattern1);
    f.RadioButtonHom2.SetChecked(st.HomPattern2);
    f.RadioButtonHom12.SetChecked(st.HomPattern12);
    if (hetero) {
        f.PanelHom.Show();
        f.CheckBoxIntFile.Show();
    } else {
        f.PanelHom.Hide();
    }
}

// Line 11, first part: the cell size of list data, the circle definition.
void RestoreCellSizeAndCircle(TForm1& f, const ResultFileSettings& s) {
    State& st = f.st;
    if (s.dataFormat == "list") {
        st.CellSize = s.cellSize;
        f.Edit6.SetText(s.cellSizeText);
        f.CheckBoxDefinitionCircle.SetChecked(s.alternativeCircle);
        st.AlternativeCircle = s.alternativeCircle;
    } else {
        st.CellSize = 1.0;
        f.Edit6.SetText("1");
        f.CheckBoxDefinitionCircle.SetChecked(false);
        st.AlternativeCircle = false;
    }
}

// The data, read once now that their format is known.
void ReadRestoredData(TForm1& f, const ResultFileSettings& s) {
    State& st = f.st;
    st.PointsData = s.dataMode == "points";
    st.DataFileName = f.FileListBox1.FileName();
    if (s.analysisMode != "pp") {
        // As the correlation run reads its data: the grid from the list's first line.
        if (st.DataFormat == "list") ReadListFileHeader(f, st.DataFileName);
        if (st.MessageResult != 1) ReadDataFile(f, st.DataFileName, st.DataFormat);
    } else if (!st.PointsData) {
        ReadScaledDataFile(f, st.DataFileName, st.DataFormat);
    } else {
        ReadPointListFile(f, st.DataFileName, true, true);
        if (st.MessageResult != 1) {
            const WorkFileCheck check(f, {"tempp1.dat", "tempp2.dat"}, {{st.DataFileName, "data file"}});
            WriteCountTempFiles(st);
        }
    }
    if (st.MessageResult != 1 &&
        (s.intensity == ResultFileSettings::kInhomogeneous || s.intensity == ResultFileSettings::kFromFile))
        CopyObservedGrid(st);
}

// The interpretation of the cluster parameters for the data read.
void ShowClusterInterpretation(TForm1& f, const ResultFileSettings& s, bool replicates) {
    State& st = f.st;
    if (!IsCluster(s.keyword)) return;
    if (!replicates) f.GroupBoxInterpretation.Show();
    const double roh = s.keyword == "cluster12" ? st.SharedParentRoh : st.ClusterRoh;
    f.EditParents.SetText(Fmt(st.StudyArea * roh, 5, 2));
    f.EditClusterSize.SetText(Fmt(2 * st.ClusterSigma, 5, 2));
    const double p = st.ClusterRoh * st.ClusterSigma * st.ClusterSigma;
    f.EditPropCluster.SetText(Fmt(100 * p / (p + 0.0795775), 3, 0));
    f.EditParentsRectangle.SetText(Fmt(static_cast<double>(st.GridNX) * st.GridNY * roh, 5, 2));
    if (s.keyword == "cluster12") {
        f.Label87.SetLeft(3);
        f.Label87.SetCaption("# shared parents");
    }
}

// Line 11, second part: the codes of a coded matrix map.
void RestoreCodes(TForm1& f, const ResultFileSettings& s) {
    State& st = f.st;
    if (!s.hasCodes) return;
    Edit* edits[2][4] = {{&f.Editpat11, &f.Editpat12, &f.Editpat13, &f.Editpat14},
                         {&f.Editpat21, &f.Editpat22, &f.Editpat23, &f.Editpat24}};
    int* codes[2][4] = {{&st.PatternCode11, &st.PatternCode12, &st.PatternCode13, &st.PatternCode14},
                        {&st.PatternCode21, &st.PatternCode22, &st.PatternCode23, &st.PatternCode24}};
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 4; ++i) {
            edits[k][i]->SetText(s.patternCodeText[k][i]);
            *codes[k][i] = s.patternCode[k][i];
        }
    int* masks[4] = {&st.MaskCode1, &st.MaskCode2, &st.MaskCode3, &st.MaskCode4};
    Edit* maskEdits[4] = {&f.EditMask1, &f.EditMask2, &f.EditMask3, &f.EditMask4};
    for (int i = 0; i < 4; ++i) {
        *masks[i] = s.maskCode[i];
        maskEdits[i]->SetText(std::to_string(s.maskCode[i]));
    }
    st.RegridRequested = false;
}

// The column-header line: the random-labelling pair.
void RestorePairButton(TForm1& f, const ResultFileSettings& s) {
    if (!s.pairButton.empty())
        if (auto* b = dynamic_cast<RadioButton*>(f.Find(s.pairButton))) b->SetChecked(true);
}

// The table rows: their largest distance.
void RestoreLastDistance(TForm1& f, const ResultFileSettings& s) {
    State& st = f.st;
    st.UseUserRadMax = true;
    st.RadMax = st.UserRadMax = s.lastDistance;
    f.EditRadmax.SetText(std::to_string(st.RadMax));
}

// The intensity file that the result names, loaded as its "ok" loads it (not
// while replicates are combined: the pooling takes only the settings of its
// first plot, and the loading would hide its charts).
void LoadRestoredIntensity(TForm1& f, const ResultFileSettings& s, bool replicates) {
    State& st = f.st;
    if (s.analysisMode != "pp" || replicates) return;
    if (s.intensity == ResultFileSettings::kFromFile) {
        RadioButton* layer[] = {&f.RadioButtonInHomk1, &f.RadioButtonInhomk2, &f.RadioButtonInhomk12};
        layer[s.intensityPattern == 2 ? 1 : s.intensityPattern == 12 ? 2 : 0]->SetChecked(true);
        ReadIntensityForNullModel(f);
    }
    if (s.intensity == ResultFileSettings::kInhomogeneous) {
        // Its scale factors come from the observed pattern of the temporary
        // grid files, written for these data unless they are the data.
        bool dataIsWorkFile = false;
        for (const char* work : {"tempp1.dat", "tempp2.dat", "tempp12.dat", "temphab.dat"})
            dataIsWorkFile = dataIsWorkFile || st.DataFileName == work;
        if (!dataIsWorkFile) WriteGridTempFiles(st);
        ReadIntensityForInhomogeneousK(f);
        st.AnalysisMode = "pp";
    }
}

}  // namespace

// What keeps the restore from putting the file's settings in force: a pooled
// result, a null model that no button of its tab chooses, or a file it names
// (data, border, object or intensity file) that is not in the working folder
// or that its reader would refuse. Every named file is read here, before any
// control changes.
std::string RestoreProblem(const ResultFileSettings& s, bool forPlots) {
    const std::string nothing = "; no settings were restored.";
    const auto missing = [&](const std::string& what, const std::string& name) {
        return "The " + what + " " + QuoteShort(name, 200) + " named in the result file is not in the working folder" +
               nothing;
    };
    const auto unreadable = [&](const std::string& what, const TessavoError& e) {
        return std::string(e.what()) + "\nThe " + what + " named in the result file cannot be read" + nothing;
    };
    const bool pp = s.analysisMode == "pp";
    if (IsPooledResult(s) && !forPlots) {
        std::string plots;
        for (const std::string& r : s.replicateFiles) plots += (plots.empty() ? "" : ", ") + QuoteShort(r, 60);
        return "This result file holds the pooled result of the replicate plots" + (plots.empty() ? "" : " " + plots) +
               ", not the analysis of one data file" + nothing +
               " The result file of each plot restores that plot's settings.";
    }
    if (pp && Simulated(s) && !s.keyword.empty()) {
        const NullModelTab* tab = TabFor(s.areaMode == "habitat", s.dataMode);
        if (tab == nullptr || !tab->Offers(s.keyword))
            return "The null model " + QuoteShort(s.keyword) +
                   " of the result file is not one that the window offers for data mode " + QuoteShort(s.dataMode) +
                   (s.areaMode == "habitat" ? " on an irregular study area" : " on the rectangle") + nothing;
    }

    // The data file, read as the restore will read it.
    if (!InWorkingFolder(s.dataFileName)) return missing("data file", s.dataFileName);
    State settings;
    settings.AnalysisMode = s.analysisMode;
    settings.DataMode = s.dataMode;
    settings.DataFormat = s.dataFormat;
    settings.CellSize = s.dataFormat == "list" ? s.cellSize : 1.0;
    if (s.hasCodes) {
        int* codes[2][4] = {
            {&settings.PatternCode11, &settings.PatternCode12, &settings.PatternCode13, &settings.PatternCode14},
            {&settings.PatternCode21, &settings.PatternCode22, &settings.PatternCode23, &settings.PatternCode24}};
        for (int k = 0; k < 2; ++k)
            for (int i = 0; i < 4; ++i) *codes[k][i] = s.patternCode[k][i];
        settings.MaskCode1 = s.maskCode[0], settings.MaskCode2 = s.maskCode[1];
        settings.MaskCode3 = s.maskCode[2], settings.MaskCode4 = s.maskCode[3];
    }
    const DataFileReader reader = !pp ? DataFileReader::Grid
                                  : s.dataMode == "points" ? DataFileReader::Points
                                                           : DataFileReader::Scaled;
    DataFileGrid grid;
    try {
        grid = CheckDataFile(settings, s.dataFileName, s.dataFormat, reader);
    } catch (const TessavoError& e) {
        return unreadable("data file", e);
    }

    if (s.dataMode == "points" && s.areaMode == "habitat" && !s.borderFileName.empty()) {
        if (!InWorkingFolder(s.borderFileName)) return missing("border file", s.borderFileName);
        try {
            CheckBorderFile(s.borderFileName);
        } catch (const TessavoError& e) {
            return unreadable("border file", e);
        }
    }
    for (const std::string* objects : {&s.shapeFile1, &s.shapeFile2}) {
        if (objects->empty()) continue;
        if (!InWorkingFolder(*objects)) return missing("object file", *objects);
        try {
            ReadChosenObjectFile(*objects, grid.nx, grid.ny);
        } catch (const TessavoError& e) {
            return unreadable("object file", e);
        }
    }
    if (pp && (s.intensity == ResultFileSettings::kFromFile || s.intensity == ResultFileSettings::kInhomogeneous)) {
        if (!InWorkingFolder(s.intensityFileName)) return missing("intensity file", s.intensityFileName);
        IntensityRows rows;
        try {
            rows = ReadIntensityRows(s.intensityFileName, grid.nx, grid.ny);
        } catch (const TessavoError& e) {
            return unreadable("intensity file", e);
        }
        if (rows.nx != grid.nx || rows.ny != grid.ny)
            return "The intensity file " + QuoteShort(s.intensityFileName, 200) + " is for a grid of " +
                   std::to_string(rows.nx) + " x " + std::to_string(rows.ny) + " cells, the data file " +
                   QuoteShort(s.dataFileName, 200) + " gives " + std::to_string(grid.nx) + " x " +
                   std::to_string(grid.ny) + " cells" + nothing;
    }
    return "";
}

bool LoadSettingsFromResultsFile(TForm1& form) {
    State& st = form.st;
    ResultFileSettings s;
    try {
        s = ReadResultFileSettings(st.ResultsFileName);
    } catch (const FileError& e) {
        st.MessageResult = form.MessageBox(std::string(e.what()) + "\nNo settings were restored.", kErrorCaption, MB_OK);
        return false;
    }
    return RestoreSettings(form, s);
}

bool RestoreSettings(TForm1& form, const ResultFileSettings& s, bool forPlots) {
    TForm1& f = form;
    State& st = f.st;
    const std::string problem = RestoreProblem(s, forPlots);
    if (!problem.empty()) {
        st.MessageResult = f.MessageBox(problem, kErrorCaption, MB_OK);
        return false;
    }
    const bool replicates = st.CombineReplicates;
    const bool pp = s.analysisMode == "pp";

    // The file's lines in their order, each with what follows from it.
    ClearRestoredOptions(f, replicates);
    RestoreAnalysisAndDataFile(f, s);
    RestoreMethodAndSimulations(f, s);
    RestoreNullModel(f, s, replicates);
    if (pp) RestoreIntensity(f, s);
    RestoreDataModeAndFormat(f, s, replicates);
    RestoreOccupancyRule(st, s);
    RestoreStudyArea(f, s);
    TickHardCoreBoxes(f);
    if (const NullModelTab* tab = TabFor(f.RadioButtonhab.Checked(), st.DataMode)) SetTab(f, s, *tab);
    const bool hetero = st.HomPattern1 || st.HomPattern2 || st.HomPattern12;
    if (hetero && !replicates) {
        f.EditHomConf.Hide();
        f.Label45.Hide();
    }
    Turn(f);
    ShowClusterPanel(f, s, replicates);
    if (!pp) {
        // The correlation analysis permutes.
        st.NullModel = "permutation";
        f.PanelNMStandard.Hide();
        f.PanelNMMultiple.Hide();
        f.PanelNMHabitat.Hide();
    }
    ShowIntensityPattern(f, hetero);
    st.StudyArea = s.studyArea;  // line 10
    RestoreCellSizeAndCircle(f, s);
    ReadRestoredData(f, s);
    ShowClusterInterpretation(f, s, replicates);
    f.EditRadmax.SetText(std::to_string(st.RadMax));
    st.RegridRequested = true;
    if (IsCluster(s.keyword)) {
        st.FitDataG.assign(static_cast<std::size_t>(std::max(0, st.RadMax + 6)), 0.0);
        st.FitDataL.assign(static_cast<std::size_t>(std::max(0, st.RadMax + 6)), 0.0);
    }
    RestoreCodes(f, s);
    RestorePairButton(f, s);
    RestoreLastDistance(f, s);

    if (!st.OnePointPerCell) {
        f.CheckBoxHOnePoint.SetChecked(false);
        f.CheckBoxSOnePoint.SetChecked(false);
        f.CheckBoxMOnePoint.SetChecked(false);
    }
    f.CheckBoxConfidence.SetChecked(Simulated(s));
    if (replicates) f.PanelCluster.Hide();
    LoadRestoredIntensity(f, s, replicates);
    return true;
}
