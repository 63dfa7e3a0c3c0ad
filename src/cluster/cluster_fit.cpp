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

// Handles waiting window messages so the window repaints during a long scan. Handlers may run
// inside this call and change controls, which is why the fit works from a model snapshot.
void Turn(TForm1& f) {
    f.ProcessMessages();
}

// Both model curves for r = r0..rmax.
FittedCurves FitCurves(const State& st, const ClusterModelSnapshot& m, double sigma, double roh) {
    FittedCurves c;
    for (int r = st.Fit.FitR0; r <= st.RadMax; ++r) {
        const double g = ClusterModelPairCorrelation(m, r, sigma, roh);
        const double l = ClusterModelL(m, r, st.Fit.FitR0, sigma, roh, st.Fit.KObsR0);
        if (std::isfinite(g)) c.g.push_back({static_cast<double>(r), g});
        if (std::isfinite(l)) c.l.push_back({static_cast<double>(r), l});
    }
    return c;
}

void ShowCurves(TForm1& f, const ClusterModelSnapshot& m, double sigma, double roh) {
    f.app.engine.ShowFittedCurves(f, FitCurves(f.st, m, sigma, roh));
}

// The outputs of one parameter pair.
void ShowOutputs(TForm1& f, double sigma, double roh) {
    const State& st = f.st;
    const double s2r = roh * sigma * sigma;
    FitOutputs o;
    o.sigma = sigma;
    o.roh = roh;
    if (s2r > 0) o.g0 = 1 / (12.566 * s2r);
    o.parents = st.StudyArea * roh;
    o.parentsRectangle = static_cast<double>(st.GridNX) * st.GridNY * roh;
    o.clusterSize = 2 * sigma;
    if (s2r + 0.0795775 != 0) o.percentClustered = 100 * s2r / (s2r + 0.0795775);
    f.app.engine.ShowFitOutputs(f, o);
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
            pending_ = g0Pending_ = false;
            Show(sigma, roh);
            return;
        }
        pending_ = true;
        sigma_ = sigma;
        roh_ = roh;
        // g0 is shown only where roh sigma^2 > 0: the window keeps the last such best.
        if (roh * sigma * sigma > 0) {
            g0Pending_ = true;
            g0Sigma_ = sigma;
            g0Roh_ = roh;
        }
    }

    void Flush() {
        if (!pending_) return;
        pending_ = false;
        if (g0Pending_ && !(roh_ * sigma_ * sigma_ > 0)) ShowOutputs(f_, g0Sigma_, g0Roh_);
        g0Pending_ = false;
        Show(sigma_, roh_);
    }

private:
    void Show(double sigma, double roh) {
        ShowCurves(f_, model_, sigma, roh);
        ShowOutputs(f_, sigma, roh);
    }

    TForm1& f_;
    const ClusterModelSnapshot& model_;
    TurnPacer frame_;
    bool first_ = true, pending_ = false, g0Pending_ = false;
    double sigma_ = 0, roh_ = 0, g0Sigma_ = 0, g0Roh_ = 0;
};

// The count that sets the default roh range of a model.
double ModelCount(const State& st, const FitModelButtons& b) {
    if (b.univariate) return st.CountPattern1;
    if (b.pattern2 || b.linkedDouble || b.sharedDouble) return st.CountPattern2;
    if (b.uniDouble) return b.bivariateDouble ? st.CountPattern2 : st.CountPattern1;
    return std::min(st.CountPattern1, st.CountPattern2);  // shared parents
}

// The roh limits are held per cell here, while the window fields show them times 100.
struct Ranges {
    long double smin = 0, smax = 0, rohmin = 0, rohmax = 0;
};

// Step 3 of the first fit: the defaults from the data, shown in `texts`.
// False for an empty pattern.
bool DefaultRanges(TForm1& f, const FitModelButtons& b, Ranges& rg, FitRangeTexts& texts) {
    const State& st = f.st;
    const double A = st.StudyArea, N1 = st.CountPattern1, N2 = st.CountPattern2;
    double gbar = 0;
    for (int r = 0; r <= 4 && r < static_cast<int>(st.FitDataG.size()); ++r) gbar += st.FitDataG[r];
    gbar *= 0.2;
    if (gbar <= 1) gbar = 2;  // gbar = 1 would divide by zero below
    const double q = st.RadMax / 100.0;
    double rohmax = 0.02 / (12.566 * q * q * (gbar - 1));
    if (!b.sharedParents) rohmax = ModelCount(st, b) / A;
    if (!(rohmax > 0) || !std::isfinite(rohmax)) return false;
    rg.rohmax = rohmax;
    rg.rohmin = rohmax / 100;
    rg.smin = 0;
    rg.smax = 100 * 0.2 * std::sqrt(1 / (12.566 * rohmax * (gbar - 1)));
    texts.sigmaMin = FitText(static_cast<double>(rg.smin), 4);
    texts.sigmaMax = FitText(static_cast<double>(rg.smax), 4);
    if (b.linkedDouble || b.sharedParents) {
        const double m = b.linkedDouble ? N2 : std::min(N1, N2);
        rg.rohmin = 0.02 * m / A;
        rg.rohmax = 2 * m / A;
        if (!(rg.rohmax > 0)) {
            f.app.engine.ShowSearchRanges(f, texts);  // the sigma range is shown all the same
            return false;
        }
    }
    texts.rohMin = FitText(static_cast<double>(100 * rg.rohmin), 5);
    texts.rohMax = FitText(static_cast<double>(100 * rg.rohmax), 5);
    f.app.engine.ShowSearchRanges(f, texts);
    return true;
}

// A fit refused with its message; a refused first fit before its defaults
// were shown leaves the next one to derive them.
bool Refuse(TForm1& f, const std::string& text, bool defaultsShown) {
    Warn(f, text);
    if (!defaultsShown) f.st.FitCounter = 0;
    return false;
}

// The search ranges of the fit and the tests that they allow one: false, with
// its message, where they do not.
bool SearchRanges(TForm1& f, const ClusterFitSettings& s, int r0, Ranges& rg) {
    State& st = f.st;
    const int R = st.RadMax;
    bool defaultsShown = st.FitCounter != 1;
    const auto refuse = [&](const std::string& text) { return Refuse(f, text, defaultsShown); };
    FitRangeTexts texts = s.ranges;
    if (st.FitCounter == 1) {
        if (!DefaultRanges(f, s.buttons, rg, texts))
            return refuse("The pattern to fit has no points in the study area: the cluster process cannot be fitted.");
        defaultsShown = true;
    } else {
        rg.smin = TextToFloat(texts.sigmaMin);
        rg.smax = TextToFloat(texts.sigmaMax);
        rg.rohmin = 0.01L * TextToFloat(texts.rohMin);
        rg.rohmax = 0.01L * TextToFloat(texts.rohMax);
    }
    // The observed curves must give the scores a scale.
    const double Sg = ObservedSumOfSquares(st.FitDataG, r0, R, st.Fit.FitPowerG);
    const double SL = ObservedSumOfSquares(st.FitDataL, r0, R, st.Fit.FitPowerL);
    auto unusable = [](double v) { return !std::isfinite(v) || v == 0; };
    if (s.criterion != 1 && unusable(Sg)) {
        Warn(f, std::isfinite(Sg) ? "The observed g-function is 0 from r0 to rmax: the cluster process cannot be fitted."
                                  : "The power of the observed g-function is not a number: use another power for g.");
        return false;
    }
    if (s.criterion != 2 && unusable(SL)) {
        Warn(f, std::isfinite(SL)
                    ? "The observed L-function is 0 from r0 to rmax: the cluster process cannot be fitted."
                    : "The power of a negative L(r) - r is not a number: use a whole number as the power of L.");
        return false;
    }
    // A typed range that no parent intensity or cluster size can come from.
    const auto typed = [](const std::string& text) { return "\"" + TrimBlanks(text) + "\""; };
    if (rg.smin < 0)
        return refuse("sigma min is " + typed(texts.sigmaMin) +
                      ": sigma cannot be negative; type a sigma range of 0 or more.");
    if (rg.smax < rg.smin)
        return refuse("sigma max " + typed(texts.sigmaMax) + " is below sigma min " + typed(texts.sigmaMin) +
                      ": type the smaller value of the sigma range first.");
    if (!(rg.rohmax > 0))
        return refuse("100*roh max is " + typed(texts.rohMax) + ": the intensity of the parents must be above 0.");
    if (rg.rohmin < 1e-8L) {
        Warn(f, "rohmin is too small, Tessavo set 100*rohmin=0.0001!  ");
        rg.rohmin = 1e-6L;
        texts.rohMin = FitText(static_cast<double>(100 * rg.rohmin), 7);
        f.app.engine.ShowSearchRanges(f, texts);
    }
    if (rg.rohmax < rg.rohmin)
        return refuse("100*roh max " + typed(texts.rohMax) + " is below 100*roh min " + typed(texts.rohMin) +
                      ": type the smaller value of the 100*roh range first.");
    return true;
}

// Moves the fit along the ridge of constant sigma^2 roh to roh = n / A.
void AskParentCorrection(TForm1& f, const std::string& caption, double n) {
    State& st = f.st;
    st.MessageResult =
        f.MessageBox("Should Tessavo corrects sigma and roh under constant sigma*sigma*roh?", caption, MB_OKCANCEL);
    // Any answer but OK leaves the fitted pair as the scan found it.
    if (st.MessageResult != IDOK) return;
    // The product must be taken before BestRoh is overwritten. With sigma = 5, roh = 0.004, n = 25
    // and 10000 cells it is 0.1; roh becomes 0.0025 and sigma sqrt(0.1 / 0.0025) = 6.32.
    const double c = st.Fit.BestRoh * st.Fit.BestSigma * st.Fit.BestSigma;
    st.Fit.BestRoh = n / st.StudyArea;
    st.Fit.BestSigma = std::sqrt(c / st.Fit.BestRoh);
}

const char* kMoreThan1 = "Attention: the fitted no parents > points of pattern 1, there may be many parents without offspring";
const char* kMoreThan2 = "Attention: the fitted no parents > points of pattern 2, there may be many parents without offspring";

// Step 9: the parent counts of the double-cluster models, with the model as
// the scan took it (a click during the scan changes nothing here).
void CheckParentCounts(TForm1& f, const ClusterModelSnapshot& model) {
    State& st = f.st;
    ClusterFitState& fit = st.Fit;
    const double A = st.StudyArea;
    if (model.kind == ClusterModelKind::LinkedDouble) {
        if (A * fit.BestRoh > st.CountPattern1) {
            AskParentCorrection(f, kMoreThan1, st.CountPattern1);
            ShowOutputs(f, fit.BestSigma, fit.BestRoh);
        }
        ShowCurves(f, model, fit.BestSigma, fit.BestRoh);
        Turn(f);
    } else if (model.kind == ClusterModelKind::SharedDouble) {
        ShowOutputs(f, fit.BestSigma, fit.BestRoh);
        ShowCurves(f, model, fit.BestSigma, fit.BestRoh);
    } else if (model.kind == ClusterModelKind::UniDouble) {
        if (A * fit.BestRoh > st.CountPattern2 && model.bivariateDouble)
            AskParentCorrection(f, kMoreThan2, st.CountPattern2);
        if (A * fit.BestRoh > st.CountPattern1 && !model.bivariateDouble)
            AskParentCorrection(f, kMoreThan1, st.CountPattern1);
        ShowOutputs(f, fit.BestSigma, fit.BestRoh);
        ShowCurves(f, model, fit.BestSigma, fit.BestRoh);
    }
}

// Step 10: the parents shared by both patterns, bounded by the parents of each.
void SharedParents(TForm1& f) {
    State& st = f.st;
    if (st.Fit.BestRoh > 0) st.SharedParentRoh = st.ClusterRoh1 * st.ClusterRoh2 / st.Fit.BestRoh;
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
    f.app.engine.ShowSharedParents(f, st.SharedParentRoh * st.StudyArea,
                                   static_cast<double>(st.GridNX) * st.GridNY * st.SharedParentRoh);
}

// Steps 11-12: the size of the clusters and the borders of the ranges.
void SizeAndBorderHints(TForm1& f) {
    const State& st = f.st;
    const ClusterFitState& fit = st.Fit;
    if (4 * fit.BestSigma > 2 * std::max(st.GridNX, st.GridNY))
        Warn(f, "The cluster is > 2 times larger than the study region. This is probably a random pattern  ");
    if (fit.BestSigmaIndex == 100) Warn(f, "increase the maximal value of sigma!  ");
    if (fit.BestSigmaIndex == 1) Warn(f, "decrease the minimal and the maximal value of sigma!  ");
    if (fit.BestRohIndex == 100) Warn(f, "increase the maximal value of roh!  ");
    if (fit.BestRohIndex == 1) Warn(f, "decrease the minimal and maximal value of roh!  ");
}

// The score along the ridge of constant sigma^2 roh; the ridge cells are kept
// for the score map.
void RidgeChart(TForm1& f) {
    State& st = f.st;
    const ClusterFitState& fit = st.Fit;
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
    FitRidgeChart chart;
    chart.acceptance = st.FitErrorFactor * 0.025;
    chart.errorMax = st.FitZoomMode ? chart.acceptance : 0.5;
    chart.sigmaFirst = static_cast<double>(fit.FitSigmaValues[1]);
    chart.sigmaLast = static_cast<double>(fit.FitSigmaValues[100]);
    for (int i = 1; i <= 100; ++i)
        if (e[i] > 0 && std::isfinite(e[i]))  // NaN scores are left out
            chart.ridge.push_back({static_cast<double>(fit.FitSigmaValues[i]), e[i]});
    f.app.engine.ShowRidgeChart(f, chart);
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
    const EngineHooks& e = f.app.engine;
    e.ShowScoreMapFrame(f, st.FitZoomMode, accept);
    // The map is drawn as a grid of 100 x 100 cells.
    const int savedNX = st.GridNX, savedNY = st.GridNY;
    st.GridNX = st.GridNY = 100;
    try {
        if (e.ReadMapOptions) e.ReadMapOptions(f);
        if (e.DrawIndexMap) e.DrawIndexMap(f, st.ColourScheme);
        if (e.DrawColourLegend) e.DrawColourLegend(f, st.ColourScheme);
    } catch (...) {
        st.GridNX = savedNX;
        st.GridNY = savedNY;
        throw;
    }
    e.ShowRadiusSetting(f);
    st.GridNX = savedNX;
    st.GridNY = savedNY;
}

// Adds an entry as the newest of the history (all 20 entries after a reset).
void AddFitHistoryEntry(State& st, const FitHistoryEntry& entry) {
    ClusterFitState& fit = st.Fit;
    // The first entry fills slots 1 to 20, so a reader of the history never meets an unset slot.
    // Later entries shift the list and the oldest drops out.
    if (fit.FitHistoryCount == 0) {
        for (int k = 1; k <= 20; ++k) fit.FitHistory[k] = entry;
    } else {
        // Runs from the back so that each entry is copied before its slot is overwritten.
        for (int k = 20; k >= 2; --k) fit.FitHistory[k] = fit.FitHistory[k - 1];
        fit.FitHistory[1] = entry;
    }
    // Counts all entries added and is not capped at 20, so it is no index into the list.
    ++fit.FitHistoryCount;
}

FitHistoryEntry HistoryEntry(const State& st, const Ranges& rg, int criterion, double score) {
    const ClusterFitState& fit = st.Fit;
    FitHistoryEntry e;
    e.SigmaMin = static_cast<double>(rg.smin);
    e.SigmaMax = static_cast<double>(rg.smax);
    e.RohMin = static_cast<double>(rg.rohmin);
    e.RohMax = static_cast<double>(rg.rohmax);
    e.R0 = fit.FitR0;
    e.RMax = st.RadMax;
    e.PowerG = fit.FitPowerG;
    e.PowerL = fit.FitPowerL;
    e.Sigma = fit.BestSigma;
    e.Roh = fit.BestRoh;
    const double s2r = fit.BestRoh * fit.BestSigma * fit.BestSigma;
    e.G = s2r > 0 ? 1 / (12.566 * s2r) : 0;
    e.Error = score;
    e.Criterion = criterion;
    return e;
}

}  // namespace

void ShowEveryFitBestForTests(bool every) { g_showEveryBest = every; }

std::string FitText(double value, int decimals) { return TrimBlanks(FormatReal(value, 0, decimals)); }

bool FitClusterProcess(TForm1& f, const ClusterFitSettings& s) {
    State& st = f.st;
    ClusterFitState& fit = st.Fit;
    const ClusterModelSnapshot& model = s.model;

    // 1-3. Set up; the interval, the area and the ranges must allow a fit.
    const int r0 = TextToInt(s.r0);
    const int R = st.RadMax;
    const bool defaultsShown = st.FitCounter != 1;
    if (!(st.StudyArea > 0))
        return Refuse(f, "The study area holds no cells: the cluster process cannot be fitted.", defaultsShown);
    if (r0 < 1 || r0 > R || static_cast<int>(std::min(st.FitDataG.size(), st.FitDataL.size())) <= R)
        return Refuse(f, "r0 must lie between 1 and rmax: the cluster process cannot be fitted.", defaultsShown);
    Ranges rg;
    if (!SearchRanges(f, s, r0, rg)) return false;

    f.app.engine.ShowFitResultGroups(f);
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
    in.criterion = s.criterion;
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
    ShowOutputs(f, fit.BestSigma, fit.BestRoh);
    // 9-12. Parent counts, shared parents, size and border hints.
    CheckParentCounts(f, model);
    if (st.NullModel == "cluster12") SharedParents(f);
    SizeAndBorderHints(f);
    // 13. Score map.
    ScoreMap(f);
    // 14. History.
    AddFitHistoryEntry(st, HistoryEntry(st, rg, s.criterion, res.bestScore));
    return true;
}
