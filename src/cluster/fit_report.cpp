/*
 * Builds the text of the fit report in memory and saves it under the report name with the ending
 * .fit. ClusterFitReportText first collects the grid cells below the error limit E for the
 * confidence ranges, then puts the panel's values into the State and appends the settings block,
 * the fit settings, the history, the curves and the score grid. Building the text therefore
 * changes the State as well as reading it. The grid arrays, the best parameters and the history
 * must already hold the results of a fit.
 */
#include "cluster/fit_report.h"

#include <algorithm>
#include <cmath>

#include "cluster/cluster_models.h"
#include "data/result_file.h"
#include "platform/pascal.h"
#include "platform/safe_save.h"
#include "state/state.h"
#include "model/number_entry.h"

namespace {

const std::string kDashes(63, '-');

// A value in the report: never NaN or inf (0 stands for an undefined value).
double Defined(double v) { return std::isfinite(v) ? v : 0.0; }

std::string R(double v, int w, int d) { return FormatReal(Defined(v), w, d); }

// One row per history entry, the newest first, labelled FitHistoryCount - 1 down.
std::string HistoryRows(const ClusterFitState& fit) {
    std::string out;
    // At most the 20 newest entries are printed. With a count of 25 the labels run from 24 down to
    // 5, and with a count of 0 the result is empty.
    const int rows = std::min(fit.FitHistoryCount, 20);
    for (int i = 1; i <= rows; ++i) {
        const FitHistoryEntry& h = fit.FitHistory[i];
        std::string row = FormatInt(fit.FitHistoryCount - i, 2);
        // The order of these calls is the column order of the heading line that
        // ClusterFitReportText writes above the rows, so the two must change together.
        auto field = [&](double v, int w, int d) { row += "   " + R(v, w, d); };
        field(h.SigmaMin, 6, 2);
        field(h.SigmaMax, 6, 2);
        // Intensities are stored per cell and printed times 100, so 0.0005 appears as 0.050000.
        field(100 * h.RohMin, 8, 6);
        field(100 * h.RohMax, 8, 6);
        field(h.R0, 4, 0);
        field(h.RMax, 4, 0);
        field(h.PowerG, 8, 4);
        field(h.PowerL, 8, 4);
        field(h.Sigma, 6, 2);
        field(100 * h.Roh, 8, 6);
        field(h.G, 8, 2);
        field(h.Error, 8, 5);
        field(h.Criterion, 1, 0);
        out += row + "   \n";
    }
    return out;
}

// The observed and the fitted curves for r = 1..rmax, also below r0.
std::string CurveRows(const State& st, const ClusterModelSnapshot& model) {
    const ClusterFitState& fit = st.Fit;
    std::string out;
    for (int r = 1; r <= st.RadMax; ++r) {
        // An observed curve that ends before RadMax is printed as 0 for the remaining distances.
        const double dl = r < static_cast<int>(st.FitDataL.size()) ? st.FitDataL[r] : 0;
        const double dg = r < static_cast<int>(st.FitDataG.size()) ? st.FitDataG[r] : 0;
        // Recomputed from the best parameters with the anchor K of the fit. An undefined model
        // value reaches the row as 0 through R.
        const double lfit = ClusterModelL(model, r, fit.FitR0, fit.BestSigma, fit.BestRoh, fit.KObsR0);
        const double gfit = ClusterModelPairCorrelation(model, r, fit.BestSigma, fit.BestRoh);
        out += FormatInt(r, 3) + "  " + R(dl, 7, 4) + "  " + R(lfit, 7, 4) + " " + R(dg, 7, 4) + "  " +
               R(gfit, 7, 4) + " \n";
    }
    return out;
}

// One row per cell of the score grid, sigma outer: scores of E or more show E.
void AppendScoreGrid(std::string& out, const State& st, double E) {
    const ClusterFitState& fit = st.Fit;
    // Each sigma, each roh and the error E formatted once for the 10,000 rows.
    std::string rohs[101];
    // The grid arrays are used from index 1 to 100, and rohs[0] stays empty.
    for (int j = 1; j <= 100; ++j) rohs[j] = "  " + R(100 * static_cast<double>(fit.FitRohValues[j]), 7, 5) + "  ";
    const std::string atE = R(E, 8, 6) + "\n";
    // The 8 leaves room for the sigma text. An estimate that is too small costs a reallocation but
    // loses no output.
    out.reserve(out.size() + 10000 * (rohs[1].size() + atE.size() + 8));
    for (int i = 1; i <= 100; ++i) {
        const std::string sigma = R(static_cast<double>(fit.FitSigmaValues[i]), 6, 4);
        for (int j = 1; j <= 100; ++j) {
            out += sigma;
            out += rohs[j];
            // A NaN score fails this comparison and is shown as E, like the scores that are too
            // large.
            if (st.ErrorSurface[i][j] < E) {
                out += R(st.ErrorSurface[i][j], 8, 6);
                out += '\n';
            } else {
                out += atE;
            }
        }
    }
}

}  // namespace

std::string ClusterFitReportText(State& st, const FitReportSettings& panel) {
    const ClusterFitState& fit = st.Fit;
    // An error factor of 2 gives a limit of 0.05. Comparisons use the unrounded E, while the
    // sentences of the report show t.
    const double E = st.FitErrorFactor * 0.025;
    const std::string t = FormatReal(E, 6, 5);

    // 1. Confidence region.
    int accepted = 0;
    // Starting values that the first accepted cell replaces. They are printed only if accepted is
    // above 0, so they don't reach the report when no cell qualifies.
    double smin = 100000, smax = 0, rmin = 100000, rmax = 0;
    for (int i = 1; i <= 100; ++i)
        for (int j = 1; j <= 100; ++j) {
            // Written as a negated "less than" so that a NaN score is skipped too. A score equal
            // to E is not accepted.
            if (!(st.ErrorSurface[i][j] < E)) continue;
            ++accepted;
            const double s = static_cast<double>(fit.FitSigmaValues[i]), r = static_cast<double>(fit.FitRohValues[j]);
            if (s < smin) smin = s;
            if (s > smax) smax = s;
            if (r < rmin) rmin = r;
            if (r > rmax) rmax = r;
        }

    // 2. Lines 1-5.
    std::string out;
    auto line = [&](const std::string& s) { out += s + "\n"; };
    line("This file contains settings and results of fitting your data to a " + st.NullModel +
         " Thomas cluster process ---------");
    line(kDashes);
    line("");
    line("Your settings for the point-pattern analysis were:");
    line("");

    // 3. The fitted values in force, then the settings block.
    st.ClusterSigma = TextToFloat(panel.sigma);
    // The panel shows 100 * roh, so a text of 0.05 becomes an intensity of 0.0005. Both cluster
    // values come from the panel texts, not from BestSigma and BestRoh, and stay in the State
    // afterwards.
    st.ClusterRoh = 0.01 * TextToFloat(panel.roh);
    // Set before ResultFileText receives the State, and not restored after the report.
    st.OutputBaseName = st.Fit.FitReportName;
    out += ResultFileText(st, ResultFileMode::FitSettings);

    // 4. The rest.
    line(kDashes);
    line("");
    line(" Your settings for the fit of the L-and g-function with a Thomas cluster process were:");
    line("");
    line(" Interval (r0, rmax)  = (" + panel.r0 + "," + panel.rmax + ")");
    line(" Interval for sigma   = (" + panel.sigmaMin + "," + panel.sigmaMax + ")");
    line(" Interval for 100*roh = (" + panel.rohMin + "," + panel.rohMax + ")");
    line(" The power transformations:");
    line("   c = " + panel.powerL + "  for L");
    line("   c = " + panel.powerG + "  for g");
    line(" The fitted parameters are: ");
    line("   sigma   = " + panel.sigma);
    line("   100*roh = " + panel.roh + " which corresponds to " + panel.parents +
         " parents in the study region and to " + panel.parentsRectangle + " parents in the rectangle");
    if (panel.criterion == 3)
        line(" You optimezed the L- and g-function simultaneously");
    else if (panel.criterion == 1)
        line(" You optimezed only the L-function");
    else if (panel.criterion == 2)
        line(" You optimezed only the g-function");
    line(" Only fits with an error <" + t + " are accepted for the estimation of the confidence interval");
    line(" The error for the best fit was: " + R(fit.ErrorSurfaceMin, 6, 5));
    if (accepted > 0) {
        // The two ranges are taken separately over the accepted cells and span a rectangle around
        // them. If only (sigma 2, roh 0.01) and (sigma 4, roh 0.03) pass, the ranges are 2 to 4
        // and 0.01 to 0.03, although the pair (2, 0.03) was not accepted.
        line(" The confidence interval for sigma was:     (" + R(smin, 7, 4) + "," + R(smax, 7, 4) +
             "). This is the interval where the error is <" + t);
        line(" The confidence interval for 100*roh was:   (" + R(100 * rmin, 7, 4) + "," + R(100 * rmax, 7, 4) +
             "). This is the interval where the error is <" + t);
    } else {
        line("No parameters with an error < " + t + " were found, no confidence interval");
    }
    line("");
    line(kDashes);
    line(" Here is the setting history of your fit ");
    line("step sigmin   sigmax   100romin   100romax     R0   rmax    power_g    power_L    sigma     100roh     g"
         "          error   L_g_Lg");
    out += HistoryRows(fit);
    line("");
    line("");
    line("");
    line(kDashes);
    line("");
    line("Here are the data and the fits: ");
    line("  r  Ldata   Lfit   gdata   gfit ");
    // The curves use the model snapshot handed in with the settings, so the buttons are not read
    // again here.
    out += CurveRows(st, panel.model);
    line(kDashes);
    line("  Here are the best parameters together with the error: (Note that all errors > " + t +
         " are set to the value " + t + ")");
    line(" sigma  100*roh     error");
    AppendScoreGrid(out, st, E);
    line("");
    line(kDashes);
    return out;
}

void WriteClusterFitReport(State& st, const FitReportSettings& settings) {
    // The text is complete before the save starts, so an exception while it is built leaves the
    // file of an earlier report untouched.
    const std::string text = ClusterFitReportText(st, settings);
    SaveWholeFile(st.Fit.FitReportName + ".fit", text, st.DataFileName);
}
