/*
 * Counts the points in a disc around each study cell and thins the study mask by these counts. The
 * test finds the mean density, derives a lower Poisson limit from it and fills CellValue; then it
 * either removes the cells at or below the limit or opens a panel for a range given by hand.
 * Applying that range is a second stage that relies on the CellValue and StudyMask left by the
 * first, and ends by redrawing the maps and the histogram. Outside homogeneity mode the same disc
 * loop estimates an intensity, optionally weighted by a kernel.
 */
#include "grid/homogeneity.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "data/temp_files.h"
#include "platform/errors.h"
#include "platform/pascal.h"
#include "model/app.h"
#include "model/number_entry.h"


namespace {

void Turn(TForm1& form) {
    form.ProcessMessages();
}

void RepaintControl(TForm1& form, Control& c) {
    if (form.GetHooks().Repaint) form.GetHooks().Repaint(c);
}

// Grows only, and looks at each row separately because rows may differ in length.
template <class G> void AtLeast(Grid2<G>& g, int nx, int ny) {
    const std::size_t n1 = static_cast<std::size_t>(std::max(0, nx + 1));
    const std::size_t n2 = static_cast<std::size_t>(std::max(0, ny + 1));
    if (g.size() < n1) g.resize(n1);
    for (auto& row : g)
        if (row.size() < n2) row.resize(n2);
}

void ShowDistributionWindow(TForm1& form, double lambda) {
    form.app.FormDensityDistribution->Show();
    form.app.engine.ShowDistribution(*form.app.FormDensityDistribution, form.st.CountHistogram, lambda);
}

// Widens the value range by one study cell.
void TakeRange(State& st, double v) {
    if (v <= st.CellValueMin) st.CellValueMin = v;
    if (v >= st.CellValueMax) st.CellValueMax = v;
}

}  // namespace

long double StirlingLnFactorial(int n, long double twoPi) {
    if (n < 13) {
        long long p = 1;
        for (int i = 2; i <= n; ++i) p *= i;
        return std::log(static_cast<long double>(p));
    }
    const long double x = n;
    return (x + 0.5L) * std::log(x) - x + 0.5L * std::log(twoPi);
}

long double LnFactorial(int n) { return StirlingLnFactorial(n, 6.283L); }

// Returns the largest k whose cumulative Poisson probability does not exceed level. With lambda =
// 5 and level = 0.05 the sums are 0.0067, 0.0404 and 0.1247, so kmin is 1. It is -1 when the
// chance of zero points already exceeds level, and 200 when no sum does or a is not positive.
int ComputePoissonKmin(TForm1& form, int n, double a, double level) {
    const double lambda = n * a;
    double p[201] = {};
    int kmin = 200;
    auto term = [&](int k) {
        // Computed as the exponential of a sum of logarithms, since the power and the factorial
        // alone would overflow for large k. This needs lambda > 0, which the test on a ensures.
        return static_cast<double>(std::exp(k * std::log(static_cast<long double>(lambda)) - LnFactorial(k) - lambda));
    };
    if (a > 0) {
        double sum = 0;
        for (int k = 0; k <= 199; ++k) {
            p[k] = term(k);
            sum += p[k];
            if (sum > level) {
                kmin = k - 1;
                break;
            }
        }
        // The loop above may stop after the first term, while the panel shows p[0] to p[3].
        for (int k = 0; k <= 5; ++k) p[k] = term(k);
    }
    form.PanelPoisson.Show();
    form.EditLambda.SetText(TrimBlanks(FormatReal(lambda, 6, 4)));
    form.EditP0.SetText(TrimBlanks(FormatReal(p[0], 6, 4)));
    form.EditP1.SetText(TrimBlanks(FormatReal(p[1], 6, 4)));
    form.EditP2.SetText(TrimBlanks(FormatReal(p[2], 6, 4)));
    form.EditP3.SetText(TrimBlanks(FormatReal(p[3], 6, 4)));
    form.Editk0.SetText(TrimBlanks(FormatInt(kmin, 2)));
    RepaintControl(form, form.PanelPoisson);
    return kmin;
}

// Falls from 3 / (4R) at the centre to 0 at d = R; R = 4 and d = 2 give 0.1875 * 0.75 = 0.140625.
// Beyond R it would turn negative, so callers have to leave out d > R. With R = 0 only the cell
// itself has weight.
double EpanechnikovKernel(double R, double d) {
    if (R <= 0) return d <= 0 ? 1.0 : 0.0;
    return 3.0 / (4.0 * R) * (1.0 - d * d / (R * R));
}

void BuildCountHistogram(State& st) {
    std::fill(std::begin(st.CountHistogram), std::end(st.CountHistogram), 0);
    const int nodes = std::max(1, st.HomNodes);
    for (int x = 1; x <= st.GridNX; ++x)
        for (int y = 1; y <= st.GridNY; ++y) {
            // Only cells with both coordinates divisible by nodes count, which reduces the overlap
            // between discs: a 100 x 100 grid with nodes = 5 leaves at most 400 cells.
            if (st.StudyMask[x][y] != 1 || y % nodes != 0 || x % nodes != 0) continue;
            // Corrected counts are fractions and are cut to whole numbers; class 600 also collects
            // everything larger.
            const long long k = std::clamp<long long>(Trunc(st.CellValue[x][y]), 0, 600);
            st.CountHistogram[k] += 1;
        }
}

void HomogeneityTest(TForm1& form, int radius, double level) {
    State& st = form.st;
    const bool homMode = form.RadioButtonHom.Checked();
    // The test compares CellValue with a number of points, so it must be a count and not a kernel
    // mean. This has to precede the reading of the box further down.
    if (homMode) form.CheckBoxKernel.SetChecked(false);
    st.HomNodes = 1;
    form.EditNode.SetText("1");
    std::fill(std::begin(st.CountHistogram), std::end(st.CountHistogram), 0);

    form.Progress.Show();
    form.ProgressBar.SetRange(0, 100);
    form.ProgressBar.SetStep(1);
    form.ProgressBar.SetPosition(0);
    form.ProgressBar.Show();

    form.app.engine.ReadFormSettings(form);
    form.app.engine.ReadMapOptions(form);

    const int nx = std::max(0, st.GridNX), ny = std::max(0, st.GridNY);
    const int R = std::max(0, radius);
    SetLength(st.PatternGridCopy, 2, nx + 6, ny + 6);
    AtLeast(st.StudyMask, nx, ny);
    AtLeast(st.CellValue, nx, ny);
    if (st.PatternGrid.size() < 2) SetLength(st.PatternGrid, 2, nx + 1, ny + 1);
    for (auto& layer : st.PatternGrid) AtLeast(layer, nx, ny);
    form.PanelHom.Show();
    if (st.AnalysisMode == "pp") {
        form.Label45.Hide();
        form.EditHomConf.Hide();
        form.ButtonHelpHomP.Hide();
    }
    Turn(form);

    auto& copy = st.PatternGridCopy;
    const bool all = form.RadioButtonall.Checked();
    for (int x = 1; x <= nx; ++x)
        for (int y = 1; y <= ny; ++y) {
            copy[0][x][y] = st.PatternGrid[0][x][y];
            copy[1][x][y] = st.PatternGrid[1][x][y];
            // Starts again from the full grid, undoing cells removed by an earlier run.
            if (all) st.StudyMask[x][y] = 1;
        }

    st.StudyArea = 0;
    st.CountPattern1 = 0;
    st.CountPattern2 = 0;
    for (int x = 1; x <= nx; ++x)
        for (int y = 1; y <= ny; ++y) {
            if (st.StudyMask[x][y] != 1) continue;
            st.StudyArea += 1;
            // Entries of 0 or less add nothing, so a negative entry cannot lower the number of
            // points.
            if (copy[0][x][y] > 0) st.CountPattern1 += copy[0][x][y];
            if (copy[1][x][y] > 0) st.CountPattern2 += copy[1][x][y];
        }
    form.ProgressBar.SetRange(0, nx);

    // With one point per cell, the cells holding pattern 2 are closed to pattern 1, so they leave
    // the area its density refers to.
    if (!homMode && st.OnePointPerCell && form.RadioButtonHom1.Checked()) st.StudyArea -= st.CountPattern2;
    // An empty study area has density 0.
    double a1 = 0, a2 = 0, a12 = 0;
    if (st.StudyArea > 0) {
        a1 = st.CountPattern1 / st.StudyArea;
        a2 = st.CountPattern2 / st.StudyArea;
        a12 = (st.CountPattern1 + st.CountPattern2) / st.StudyArea;
    }

    // The number of cells in a full disc, 5 for R = 1 and 13 for R = 2. It scales both the Poisson
    // mean and the edge correction, so its distance rule must match the one in the counting loop.
    int ncirc = 0;
    for (int dx = -R; dx <= R; ++dx)
        for (int dy = -R; dy <= R; ++dy)
            if (std::sqrt(static_cast<double>(dx * dx + dy * dy)) <= R) ++ncirc;

    double a = a1;
    if (form.RadioButtonHom12.Checked()) a = a12;
    if (form.RadioButtonHom2.Checked()) {
        a = a2;
        if (a2 == 0) {
            st.MessageResult = form.MessageBox("Pattern 2 has no points in study region ", kErrorCaption, MB_OK);
            a = a12;
            st.HomPattern12 = true;
            // The buttons are read again before the counting, so the choice has to move along with
            // the density a.
            form.RadioButtonHom12.SetChecked(true);
        }
    }

    // An empty tested pattern has nothing improbable to delineate: kmin
    // would stay 200 and option B take every cell out.
    if (homMode && !(a > 0)) {
        // Pattern 2 needs no text of its own: when it is empty, the test has already changed to
        // both patterns.
        const std::string which = form.RadioButtonHom1.Checked() ? "Pattern 1 has" : "Pattern 1 and 2 have";
        st.MessageResult = form.MessageBox(which + " no points in study region ", kErrorCaption, MB_OK);
        form.ProgressBar.Hide();
        form.Progress.Hide();
        throw ActionStopped();
    }

    st.PoissonKmin = homMode ? ComputePoissonKmin(form, ncirc, a, level) : -1;
    st.PoissonMean = ncirc * a;

    const bool kernel = form.CheckBoxKernel.Checked();
    // One point per cell is a rule of the null model: it applies on the
    // intensity road, whose run has just read the null-model settings, and
    // not to the test itself, whatever an earlier run left in the state.
    const bool one = !homMode && st.OnePointPerCell;
    const bool hom1 = form.RadioButtonHom1.Checked(), hom2 = form.RadioButtonHom2.Checked();
    for (int x = 1; x <= nx; ++x) {
        for (int y = 1; y <= ny; ++y) {
            st.CellValue[x][y] = 0;
            if (st.StudyMask[x][y] != 1) continue;
            long long count = 0, visited = 0;
            double weighted = 0, weights = 0;
            // Row and column 0 are never in the study area (the point reader
            // marks them in its mask).
            for (int i = std::max(1, x - R); i <= std::min(x + R, nx); ++i)
                for (int j = std::max(1, y - R); j <= std::min(y + R, ny); ++j) {
                    if (st.StudyMask[i][j] != 1) continue;
                    const double d = std::sqrt(static_cast<double>((x - i) * (x - i) + (y - j) * (y - j)));
                    if (d > R) continue;
                    const int c1 = copy[0][i][j], c2 = copy[1][i][j];
                    // Closed cells are left out of visited and weights as well, so the mean covers
                    // only cells where a point could lie.
                    if (one && ((hom1 && c2 > 0) || (hom2 && c1 > 0))) continue;
                    const int c = hom1 ? c1 : hom2 ? c2 : c1 + c2;
                    const double e = EpanechnikovKernel(R, d);
                    count += c;
                    weighted += e * c;
                    visited += 1;
                    weights += e;
                }
            if (!kernel) {
                // Edge correction: the count is scaled up to a full disc. In a grid corner with R
                // = 1, 3 of 5 cells are visited, so 3 points count as 5 * 3 / 3 = 5.
                if (visited > 0) st.CellValue[x][y] = static_cast<double>(ncirc * count) / visited;
            } else if (weights > 0) {
                // Dividing by the weights actually met corrects for the edge and cancels the
                // kernel's constant factor.
                st.CellValue[x][y] = weighted / weights;
            }
            if (one && ((hom1 && copy[1][x][y] > 0) || (hom2 && copy[0][x][y] > 0))) st.CellValue[x][y] = 0;
        }
        form.ProgressBar.StepIt();
    }

    // Built before any removal, so it shows all study cells of this run.
    BuildCountHistogram(form.st);
    form.ProgressBar.Hide();
    form.Progress.Hide();

    if (form.CheckBoxShowDistribution.Checked() && homMode) ShowDistributionWindow(form, ncirc * a);

    st.CellValueMax = 0;
    st.CellValueMin = 1e19;
    // The intensity road needs the range whatever removal option is chosen;
    // it removes no cell (PoissonKmin is -1 there).
    if (form.RadiuButtonGap.Checked() || !homMode) {
        for (int x = 1; x <= nx; ++x)
            for (int y = 1; y <= ny; ++y) {
                if (st.StudyMask[x][y] != 1) continue;
                TakeRange(st, st.CellValue[x][y]);
                // Removal waits until every value is known, because the disc loop reads the mask
                // of neighbouring cells. With a limit of 1, values 0 and 1 go and 1.3 stays.
                if (st.CellValue[x][y] <= st.PoissonKmin) st.StudyMask[x][y] = 0;
            }
    } else {
        form.PanelHomGiveRange.Show();
    }
    st.KernelUsed = form.CheckBoxKernel.Checked();
}

void RemoveCellsOutsideCountRange(State& st) {
    st.CellValueMax = 0;
    st.CellValueMin = 1e19;
    for (int x = 1; x <= st.GridNX; ++x)
        for (int y = 1; y <= st.GridNY; ++y) {
            if (st.StudyMask[x][y] != 1) continue;
            const double v = st.CellValue[x][y];
            // Taken before the removal, so the range also covers the cells that are about to go.
            TakeRange(st, v);
            if (v <= st.HomKmin || v >= st.HomKmax) st.StudyMask[x][y] = 0;
        }
}

void ApplyCountRange(TForm1& form, int kmin, int kmax, int nodes) {
    State& st = form.st;
    // The removal test includes its limits, so moving them out by one keeps kmin and kmax
    // themselves. For 2 to 10 the limits are 1 and 11: a value of 1 goes, while 1.5 stays.
    st.HomKmin = kmin - 1.0;
    st.HomKmax = kmax + 1.0;
    st.HomNodes = nodes;
    form.PanelHomGiveRange.Hide();
    RemoveCellsOutsideCountRange(form.st);
    WriteGridTempFiles(st);
    if (form.RadioButtonStandard.Checked() && !st.PointsData)
        form.app.engine.DrawGridMap(form, st.ColourScheme);
    else
        form.app.engine.DrawPatternMap(form, st.ColourScheme, st.DataFileName);
    form.app.engine.DrawColourLegend(form, st.ColourScheme);
    form.app.engine.DrawIndexMap(form, st.ColourScheme);
    // Counted again after the removal and with the new node spacing, while the Poisson mean
    // remains that of the test.
    BuildCountHistogram(form.st);
    ShowDistributionWindow(form, st.PoissonMean);
}
