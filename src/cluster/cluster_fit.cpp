#include "cluster/cluster_fit.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "cluster/cluster_models.h"
#include "cluster/grid_search.h"
#include "platform/pascal.h"
#include "platform/turn_pacer.h"
#include "state/state.h"
#include "model/app.h"
#include "model/number_entry.h"

namespace {

bool g_showEveryBest = false;

int Warn(TForm1& f, const std::string& text) {
    f.st.MessageResult = f.MessageBox(text, kErrorCaption, MB_OK);
    return f.st.MessageResult;
}

void Turn(TForm1& f) {
    f.ProcessMessages();
}

// Both fitted curves for r = r0..rmax in red.
void DrawFittedCurves(TForm1& f, const ClusterModelSnapshot& m, double sigma, double roh) {
    State& st = f.st;
    f.Series11.Clear();
    f.Series12.Clear();
    for (int r = st.Fit.FitR0; r <= st.RadMax; ++r) {
        const double g = ClusterModelPairCorrelation(m, r, sigma, roh);
        const double l = ClusterModelL(m, r, st.Fit.FitR0, sigma, roh, st.Fit.KObsR0);
        if (std::isfinite(g)) f.Series11.AddXY(r, g, colors::Red);
        if (std::isfinite(l)) f.Series12.AddXY(r, l, colors::Red);
    }
}

// The seven outputs of one parameter pair.
void WriteOutputs(TForm1& f, double sigma, double roh) {
    State& st = f.st;
    const double s2r = roh * sigma * sigma;
    f.EditSigma.SetText(FitText(sigma, 3));
    f.EditRoh.SetText(FitText(100 * roh, 5));
    if (s2r > 0) f.Editssr.SetText(FitText(1 / (12.566 * s2r), 1));
    f.EditParents.SetText(FitText(st.StudyArea * roh, 2));
    f.EditParentsRectangle.SetText(FitText(static_cast<double>(st.GridNX) * st.GridNY * roh, 2));
    f.EditClusterSize.SetText(FitText(2 * sigma, 2));
    if (s2r + 0.0795775 != 0) f.EditPropCluster.SetText(FitText(100 * s2r / (s2r + 0.0795775), 0));
}

// The best pair of a running scan as the window shows it: its curves and
// outputs at most once a frame (the first at once) and the last one always,
// so that the window ends as if every new best had been shown.
class BestOnScreen {
public:
    BestOnScreen(TForm1& f, const ClusterModelSnapshot& m) : f_(f), model_(m) {}

    void NewBest(double sigma, double roh) {
        if (first_ || g_showEveryBest || frame_.Due()) {
            first_ = false;
            pending_ = ssrPending_ = false;
            Show(sigma, roh);
            return;
        }
        pending_ = true;
        sigma_ = sigma;
        roh_ = roh;
        // Editssr is written only where roh sigma^2 > 0: it keeps the last such best.
        if (roh * sigma * sigma > 0) {
            ssrPending_ = true;
            ssrSigma_ = sigma;
            ssrRoh_ = roh;
        }
    }

    void Flush() {
        if (!pending_) return;
        pending_ = false;
        if (ssrPending_ && !(roh_ * sigma_ * sigma_ > 0)) WriteOutputs(f_, ssrSigma_, ssrRoh_);
        ssrPending_ = false;
        Show(sigma_, roh_);
    }

private:
    void Show(double sigma, double roh) {
        DrawFittedCurves(f_, model_, sigma, roh);
        WriteOutputs(f_, sigma, roh);
    }

    TForm1& f_;
    const ClusterModelSnapshot& model_;
    TurnPacer frame_;
    bool first_ = true, pending_ = false, ssrPending_ = false;
    double sigma_ = 0, roh_ = 0, ssrSigma_ = 0, ssrRoh_ = 0;
};

// The count that sets the default roh range of a model.
double ModelCount(const TForm1& f) {
    const State& st = f.st;
    if (f.RadioButtonCluster1.Checked()) return st.CountPattern1;
    if (f.RadioButtonCluster2.Checked() || f.RadioButtonCluster21.Checked() || f.RadioButtonClusterP12.Checked())
        return st.CountPattern2;
    if (f.RadioButtonCluster22.Checked())
        return f.RadioButtonBiDoubleCluster.Checked() ? st.CountPattern2 : st.CountPattern1;
    return std::min(st.CountPattern1, st.CountPattern2);  // shared parents
}

struct Ranges {
    long double smin = 0, smax = 0, rohmin = 0, rohmax = 0;
};

// Step 3 of the first fit: the defaults from the data. False for an empty pattern.
bool DefaultRanges(TForm1& f, Ranges& rg) {
    State& st = f.st;
    const double A = st.StudyArea, N1 = st.CountPattern1, N2 = st.CountPattern2;
    double gbar = 0;
    for (int r = 0; r <= 4 && r < static_cast<int>(st.FitDataG.size()); ++r) gbar += st.FitDataG[r];
    gbar *= 0.2;
    if (gbar <= 1) gbar = 2;  // gbar = 1 would divide by zero below
    const double q = st.RadMax / 100.0;
    double rohmax = 0.02 / (12.566 * q * q * (gbar - 1));
    if (!f.RadioButtonCluster12.Checked()) rohmax = ModelCount(f) / A;
    if (!(rohmax > 0) || !std::isfinite(rohmax)) return false;
    rg.rohmax = rohmax;
    rg.rohmin = rohmax / 100;
    rg.smin = 0;
    rg.smax = 100 * 0.2 * std::sqrt(1 / (12.566 * rohmax * (gbar - 1)));
    f.EditSigmaMin.SetText(FitText(static_cast<double>(rg.smin), 4));
    f.EditSigmaMax.SetText(FitText(static_cast<double>(rg.smax), 4));
    const bool c21 = f.RadioButtonCluster21.Checked(), c12 = f.RadioButtonCluster12.Checked();
    if (c21 || c12) {
        const double m = c21 ? N2 : std::min(N1, N2);
        rg.rohmin = 0.02 * m / A;
        rg.rohmax = 2 * m / A;
        if (!(rg.rohmax > 0)) return false;
    }
    f.EditRohMin.SetText(FitText(static_cast<double>(100 * rg.rohmin), 5));
    f.EditRohMax.SetText(FitText(static_cast<double>(100 * rg.rohmax), 5));
    return true;
}

// Moves the fit along the ridge of constant sigma^2 roh to roh = n / A.
void AskParentCorrection(TForm1& f, const std::string& caption, double n) {
    State& st = f.st;
    st.MessageResult =
        f.MessageBox("Should Tessavo corrects sigma and roh under constant sigma*sigma*roh?", caption, MB_OKCANCEL);
    if (st.MessageResult != IDOK) return;
    const double c = st.Fit.BestRoh * st.Fit.BestSigma * st.Fit.BestSigma;
    st.Fit.BestRoh = n / st.StudyArea;
    st.Fit.BestSigma = std::sqrt(c / st.Fit.BestRoh);
}

const char* kMoreThan1 = "Attention: the fitted no parents > points of pattern 1, there may be many parents without offspring";
const char* kMoreThan2 = "Attention: the fitted no parents > points of pattern 2, there may be many parents without offspring";

// The acceptance error: a reference line, light red beneath the ridge.
constexpr Color kAcceptanceLineColor{255, 150, 150};

void RidgeChart(TForm1& f) {
    State& st = f.st;
    ClusterFitState& fit = st.Fit;
    f.Panel6.Show();  // where the layout puts it, clear of the null-model panel
    const double c = fit.BestSigma * fit.BestSigma * fit.BestRoh;
    double e[101] = {};
    for (int i = 1; i <= 100; ++i) {
        st.FitRidgeRow[i] = -1;
        st.FitRidgeColumn[i] = -1;
        const double si = static_cast<double>(fit.FitSigmaValues[i]);
        if (!(si > 0 && c > 0)) continue;
        for (int j = 1; j <= 100; ++j) {
            const double q = static_cast<double>(fit.FitRohValues[j]) * si * si / c;
            if (q > 0.95 && q < 1.05) {
                e[i] = st.ErrorSurface[i][j];
                st.FitRidgeRow[i] = static_cast<std::int8_t>(i);
                st.FitRidgeColumn[i] = static_cast<std::int8_t>(j);
                break;
            }
        }
    }
    const double accept = st.FitErrorFactor * 0.025;
    Chart& ch = f.Chart1;
    ch.LeftAxis.minimum = 0;
    ch.LeftAxis.maximum = st.FitZoomMode ? accept : 0.5;
    ch.LeftAxis.automatic = false;
    ch.BottomAxis.minimum = static_cast<double>(fit.FitSigmaValues[1]);
    ch.BottomAxis.maximum = static_cast<double>(fit.FitSigmaValues[100]);
    ch.BottomAxis.automatic = false;
    ch.BottomAxis.title = "σ (cells)";
    ch.LeftAxis.title = "Error";
    ch.AxesChanged();
    f.LineSeries5.Clear();
    f.Series16.Clear();
    for (int i = 1; i <= 100; ++i) {
        if (!(e[i] > 0) || !std::isfinite(e[i])) continue;  // NaN scores are left out
        const double si = static_cast<double>(fit.FitSigmaValues[i]);
        f.LineSeries5.AddXY(si, e[i], colors::Black);
        f.Series16.AddXY(si, accept, kAcceptanceLineColor);
    }
}

void ScoreMap(TForm1& f) {
    State& st = f.st;
    st.AnalysisMode = "map";
    // At least 101 x 101, never smaller than the grid that other readers index.
    const std::size_t nx = std::max<std::size_t>(101, static_cast<std::size_t>(std::max(0, st.GridNX)) + 1);
    const std::size_t ny = std::max<std::size_t>(101, static_cast<std::size_t>(std::max(0, st.GridNY)) + 1);
    SetLength(st.CellValue, std::max(nx, st.CellValue.size()),
              std::max(ny, st.CellValue.empty() ? 0 : st.CellValue[0].size()));
    const std::size_t dx = st.CellData.empty() ? 0 : st.CellData[0].size();
    const std::size_t dy = dx == 0 ? 0 : st.CellData[0][0].size();
    SetLength(st.CellData, 2, std::max(nx, dx), std::max(ny, dy));
    double lo = 1e15, hi = -1e13;
    for (int i = 1; i <= 100; ++i)
        for (int j = 1; j <= 100; ++j) {
            const double v = st.ErrorSurface[i][j];
            st.CellValue[i][j] = v;
            st.CellData[0][i][j] = 0;
            if (v < lo) lo = v;
            if (v > hi) hi = v;
        }
    st.Fit.ErrorSurfaceMin = lo;
    st.CellValueMin = 0;
    const double accept = st.FitErrorFactor * 0.025;
    st.CellValueMax = st.FitZoomMode ? accept : 0.5;
    for (int i = 1; i <= 100; ++i)
        for (int j = 1; j <= 100; ++j) {
            double& v = st.CellValue[i][j];
            if (!(v <= st.CellValueMax)) v = st.CellValueMax;  // NaN shows as the worst score
            if (v < st.CellValueMin) v = st.CellValueMin;
        }
    f.Label10.SetCaption("0");
    f.Label9.SetCaption(st.FitZoomMode ? FormatReal(accept, 4, 3) : "0.5");
    f.RadioButtonPointPattern.SetChecked(false);
    f.RadioButtonHom.SetChecked(false);
    const int savedNX = st.GridNX, savedNY = st.GridNY;
    st.GridNX = st.GridNY = 100;
    f.PlotCorrelation.Hide();
    f.PlotCrossCorr.Hide();
    f.PanelMethodHomTest.Hide();
    f.MapIndex.SetShowHint(true);
    const std::string t = FormatReal(accept, 4, 3);
    f.MapIndex.SetHint(st.FitZoomMode ? "Confidence limits: only errors < " + t +
                                            " in the sigma - roh parameter space. Black: error > " + t
                                      : "Plot shows the Sum of squares between fit and data in the sigma - roh "
                                        "parameter space");
    try {
        const EngineHooks& e = f.app.engine;
        if (e.ReadMapOptions) e.ReadMapOptions(f);
        if (e.DrawIndexMap) e.DrawIndexMap(f, st.ColourScheme);
        if (e.DrawColourLegend) e.DrawColourLegend(f, st.ColourScheme);
    } catch (...) {
        st.GridNX = savedNX;
        st.GridNY = savedNY;
        throw;
    }
    f.ButtonRadMax.Show();
    f.Label38.Show();
    f.Button5.Show();
    f.Label39.Show();
    st.GridNX = savedNX;
    st.GridNY = savedNY;
}

}  // namespace

void ShowEveryFitBestForTests(bool every) { g_showEveryBest = every; }

std::string FitText(double value, int decimals) { return TrimBlanks(FormatReal(value, 0, decimals)); }

void AddFitHistoryEntry(State& st, const FitHistoryEntry& entry) {
    ClusterFitState& fit = st.Fit;
    if (fit.FitHistoryCount == 0) {
        for (int k = 1; k <= 20; ++k) fit.FitHistory[k] = entry;
    } else {
        for (int k = 20; k >= 2; --k) fit.FitHistory[k] = fit.FitHistory[k - 1];
        fit.FitHistory[1] = entry;
    }
    ++fit.FitHistoryCount;
}

bool FitClusterProcess(TForm1& f) {
    State& st = f.st;
    ClusterFitState& fit = st.Fit;
    const ClusterModelSnapshot model = TakeClusterModelSnapshot(f, st);

    // 1. Set up; the interval and the area must allow a fit.
    const int r0 = TextToInt(f.EditClusterR0.Text());
    const int R = st.RadMax;
    // A refused first fit leaves the next one to derive the default ranges.
    bool defaultsShown = st.FitCounter != 1;
    auto refuse = [&](const std::string& text) {
        Warn(f, text);
        if (!defaultsShown) st.FitCounter = 0;
        return false;
    };
    if (!(st.StudyArea > 0)) return refuse("The study area holds no cells: the cluster process cannot be fitted.");
    if (r0 < 1 || r0 > R || static_cast<int>(std::min(st.FitDataG.size(), st.FitDataL.size())) <= R)
        return refuse("r0 must lie between 1 and rmax: the cluster process cannot be fitted.");
    // 2. Criterion, the last checked button counts.
    int criterion = 3;
    if (f.RadioButtonClusterL.Checked()) criterion = 1;
    if (f.RadioButtonClusterg.Checked()) criterion = 2;
    if (f.RadioButtonClusterLg.Checked()) criterion = 3;

    // 3. Ranges.
    Ranges rg;
    if (st.FitCounter == 1) {
        if (!DefaultRanges(f, rg))
            return refuse("The pattern to fit has no points in the study area: the cluster process cannot be fitted.");
        defaultsShown = true;
    } else {
        rg.smin = TextToFloat(f.EditSigmaMin.Text());
        rg.smax = TextToFloat(f.EditSigmaMax.Text());
        rg.rohmin = 0.01L * TextToFloat(f.EditRohMin.Text());
        rg.rohmax = 0.01L * TextToFloat(f.EditRohMax.Text());
    }
    // The observed curves must give the scores a scale.
    const double Sg = ObservedSumOfSquares(st.FitDataG, r0, R, fit.FitPowerG);
    const double SL = ObservedSumOfSquares(st.FitDataL, r0, R, fit.FitPowerL);
    auto unusable = [](double s) { return !std::isfinite(s) || s == 0; };
    if (criterion != 1 && unusable(Sg)) {
        Warn(f, std::isfinite(Sg) ? "The observed g-function is 0 from r0 to rmax: the cluster process cannot be fitted."
                                  : "The power of the observed g-function is not a number: use another power for g.");
        return false;
    }
    if (criterion != 2 && unusable(SL)) {
        Warn(f, std::isfinite(SL)
                    ? "The observed L-function is 0 from r0 to rmax: the cluster process cannot be fitted."
                    : "The power of a negative L(r) - r is not a number: use a whole number as the power of L.");
        return false;
    }
    // A typed range that no parent intensity or cluster size can come from.
    const auto typed = [](const Edit& e) { return "\"" + TrimBlanks(e.Text()) + "\""; };
    if (rg.smin < 0)
        return refuse("sigma min is " + typed(f.EditSigmaMin) +
                      ": sigma cannot be negative; type a sigma range of 0 or more.");
    if (rg.smax < rg.smin)
        return refuse("sigma max " + typed(f.EditSigmaMax) + " is below sigma min " + typed(f.EditSigmaMin) +
                      ": type the smaller value of the sigma range first.");
    if (!(rg.rohmax > 0))
        return refuse("100*roh max is " + typed(f.EditRohMax) + ": the intensity of the parents must be above 0.");
    if (rg.rohmin < 1e-8L) {
        Warn(f, "rohmin is too small, Tessavo set 100*rohmin=0.0001!  ");
        rg.rohmin = 1e-6L;
        f.EditRohMin.SetText(FitText(static_cast<double>(100 * rg.rohmin), 7));
    }
    if (rg.rohmax < rg.rohmin)
        return refuse("100*roh max " + typed(f.EditRohMax) + " is below 100*roh min " + typed(f.EditRohMin) +
                      ": type the smaller value of the 100*roh range first.");

    f.GroupBoxFittedParameters.Show();
    f.GroupBoxInterpretation.Show();
    fit.FitR0 = r0;
    const double lr0 = r0 + st.FitDataL[r0];
    fit.KObsR0 = 3.1415 * lr0 * lr0;

    // 4-6. The scan; the best curves and outputs follow each new best.
    FitScanInput in;
    in.model = model;
    in.dataG = &st.FitDataG;
    in.dataL = &st.FitDataL;
    in.r0 = r0;
    in.rmax = R;
    in.kObsR0 = fit.KObsR0;
    in.powerG = fit.FitPowerG;
    in.powerL = fit.FitPowerL;
    in.criterion = criterion;
    in.smin = rg.smin;
    in.smax = rg.smax;
    in.rohmin = rg.rohmin;
    in.rohmax = rg.rohmax;
    // A scan of a large rmax also gives the message loop a turn every 40 ms.
    TurnPacer pacer;
    BestOnScreen shown(f, model);
    const FitScanResult res = ScanClusterGrid(
        in, st.ErrorSurface, fit.FitSigmaValues, fit.FitRohValues,
        [&](int, int, double sigma, double roh) {
            shown.NewBest(sigma, roh);
            Turn(f);
        },
        [&] {
            if (pacer.Due()) Turn(f);
        });
    shown.Flush();
    if (!res.found) {
        Warn(f, "No pair of sigma and roh in the search ranges gives a defined fit: change the ranges.");
        return false;
    }
    fit.BestSigma = res.bestSigma;
    fit.BestRoh = res.bestRoh;
    fit.BestSigmaIndex = res.bestI;
    fit.BestRohIndex = res.bestJ;

    // 7. Ridge chart (large screen only).
    if (st.ScreenSize == "large") RidgeChart(f);

    // 8. Outputs once more.
    WriteOutputs(f, fit.BestSigma, fit.BestRoh);

    // 9. Parent counts.
    const double A = st.StudyArea;
    // The model as the scan took it: a click during the scan changes nothing here.
    if (model.kind == ClusterModelKind::LinkedDouble) {
        if (A * fit.BestRoh > st.CountPattern1) {
            AskParentCorrection(f, kMoreThan1, st.CountPattern1);
            WriteOutputs(f, fit.BestSigma, fit.BestRoh);
        }
        DrawFittedCurves(f, model, fit.BestSigma, fit.BestRoh);
        Turn(f);
    } else if (model.kind == ClusterModelKind::SharedDouble) {
        WriteOutputs(f, fit.BestSigma, fit.BestRoh);
        DrawFittedCurves(f, model, fit.BestSigma, fit.BestRoh);
    } else if (model.kind == ClusterModelKind::UniDouble) {
        if (A * fit.BestRoh > st.CountPattern2 && model.bivariateDouble)
            AskParentCorrection(f, kMoreThan2, st.CountPattern2);
        if (A * fit.BestRoh > st.CountPattern1 && !model.bivariateDouble)
            AskParentCorrection(f, kMoreThan1, st.CountPattern1);
        WriteOutputs(f, fit.BestSigma, fit.BestRoh);
        DrawFittedCurves(f, model, fit.BestSigma, fit.BestRoh);
    }

    // 10. Shared parents.
    if (st.NullModel == "cluster12") {
        if (fit.BestRoh > 0) st.SharedParentRoh = st.ClusterRoh1 * st.ClusterRoh2 / fit.BestRoh;
        if (st.SharedParentRoh > st.ClusterRoh1) {
            Warn(f, "Attention, their are less type 1 parents than shared parents!");
            st.SharedParentRoh = st.ClusterRoh1;
        }
        if (st.SharedParentRoh > st.ClusterRoh2) {
            Warn(f, "Attention, their are less type 2 parents than shared parents!");
            st.SharedParentRoh = st.ClusterRoh2;
        }
        if (st.ClusterRoh1 + st.ClusterRoh2 < st.SharedParentRoh)
            Warn(f, "Attention, their are more shared parents than the sum of parents of pattern 1 and 2!");
        f.Label87.SetLeft(3);
        f.Label87.SetCaption("# shared parents");
        f.EditParents.SetText(FitText(st.SharedParentRoh * A, 1));
        f.EditParentsRectangle.SetText(FitText(static_cast<double>(st.GridNX) * st.GridNY * st.SharedParentRoh, 2));
    }

    // 11-12. Size and border hints.
    if (4 * fit.BestSigma > 2 * std::max(st.GridNX, st.GridNY))
        Warn(f, "The cluster is > 2 times larger than the study region. This is probably a random pattern  ");
    if (fit.BestSigmaIndex == 100) Warn(f, "increase the maximal value of sigma!  ");
    if (fit.BestSigmaIndex == 1) Warn(f, "decrease the minimal and the maximal value of sigma!  ");
    if (fit.BestRohIndex == 100) Warn(f, "increase the maximal value of roh!  ");
    if (fit.BestRohIndex == 1) Warn(f, "decrease the minimal and maximal value of roh!  ");

    // 13. Score map.
    ScoreMap(f);

    // 14. History.
    FitHistoryEntry e;
    e.SigmaMin = static_cast<double>(rg.smin);
    e.SigmaMax = static_cast<double>(rg.smax);
    e.RohMin = static_cast<double>(rg.rohmin);
    e.RohMax = static_cast<double>(rg.rohmax);
    e.R0 = fit.FitR0;
    e.RMax = R;
    e.PowerG = fit.FitPowerG;
    e.PowerL = fit.FitPowerL;
    e.Sigma = fit.BestSigma;
    e.Roh = fit.BestRoh;
    const double s2r = fit.BestRoh * fit.BestSigma * fit.BestSigma;
    e.G = s2r > 0 ? 1 / (12.566 * s2r) : 0;
    e.Error = res.bestScore;
    e.Criterion = criterion;
    AddFitHistoryEntry(st, e);
    return true;
}
