#include "cluster/cluster_detection.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <sstream>
#include <unordered_map>

#include "data/readers.h"
#include "grid/homogeneity.h"
#include "model/app.h"
#include "platform/errors.h"
#include "platform/pascal.h"
#include "platform/safe_save.h"
#include "platform/turn_pacer.h"
#include "state/state.h"

namespace {

constexpr float kAssigned = -9999.0f;

using Det = ClusterDetectionState;

// Cells count from 1: v = 3.7 with minimum 1 and cell size 1 gives Trunc(2.7) + 1 = 3. The 1e-8
// keeps a quotient that rounding left just under a whole number from falling into the cell below.
int CellOf(double v, double minimum, double cellSize) {
    return static_cast<int>(Trunc((v - minimum) / cellSize + 1e-8)) + 1;
}

bool Unassigned(const Det& d, int i) { return d.WorkX[i] > kAssigned; }

long long Dist2(int ax, int ay, int bx, int by) {
    const long long dx = static_cast<long long>(ax) - bx, dy = static_cast<long long>(ay) - by;
    return dx * dx + dy * dy;
}

// A centre for the world outside detection: coordinates, and (0, 0) kept for
// a cluster that holds no point.
double OutX(const State& st, const Det& d, int c, double v) {
    // The middle of cell v lies half a cell before its upper edge: v = 3 with XMin 1 and CellSize
    // 1 gives 1 + 2.5 = 3.5. Centres already held as coordinates, and the -9999 mark, pass through
    // unchanged.
    if (!d.CentresInCells || d.ClusterSizeAssigned[c] <= 0 || v <= kAssigned) return v;
    return st.XMin + (v - 0.5) * st.CellSize;
}
double OutY(const State& st, const Det& d, int c, double v) {
    if (!d.CentresInCells || d.ClusterSizeAssigned[c] <= 0 || v <= kAssigned) return v;
    return st.YMin + (v - 0.5) * st.CellSize;
}

// Does not return: the throw ends the whole action, so callers need no branch after it.
void Refuse(TForm1& form, const std::string& text) {
    form.MessageBox(text, kErrorCaption, MB_OK);
    throw ActionStopped();
}

// The settings of a run with its cluster radius R.
struct RunSettings : ClusterDetectionSettings {
    int r = 0;
};

// Settings the model cannot use are refused with a message.
RunSettings CheckSettings(TForm1& form, const ClusterDetectionSettings& given) {
    RunSettings s;
    static_cast<ClusterDetectionSettings&>(s) = given;
    if (s.sigma < 1 || s.sigma > 100000) Refuse(form, "Sigma must be a whole number of cells between 1 and 100000.");
    if (s.clusters < 1 || s.clusters > 1000000) Refuse(form, "The number of clusters must lie between 1 and 1000000.");
    if (s.csrPercent < 0 || s.csrPercent > 100)
        Refuse(form, "The relative weight of CSR must be an integer between 0 and 100.");
    s.r = static_cast<int>(Trunc(2.5 * s.sigma));
    return s;
}

// Detection reads a list of point coordinates, whose first line ends with
// the number of points. A map (a matrix or an ArcView grid) has no such
// number there and is refused as what it is, before the window is switched
// to coordinates. A file that does not open or read is left to the reader.
void RequirePointList(TForm1& form, const RunSettings& s, const std::string& file) {
    if (file.empty()) return;
    std::optional<TextReader> in;
    try {
        in.emplace(file);
    } catch (const TessavoError&) {
        return;
    }
    while (!in->Eof() && in->Eoln()) in->ReadLn();
    if (in->Eof()) return;
    const int line = in->Line();
    std::istringstream words(in->ReadLine());
    int values = 0;
    for (std::string w; words >> w;) ++values;
    if (values >= 5) return;
    Refuse(form, "Cluster detection needs a list of point coordinates (\"" + s.pointListOption +
                     "\"): a line xmin xmax ymin ymax n, then a line x y count1 count2 for each of the n points. "
                     "Line " + std::to_string(line) + " of \"" + file + "\" holds " + std::to_string(values) +
                     (values == 1 ? " value" : " values") + ", not the number of points: it is a map, not a list.");
}

// A turn of the message loop every 40 ms while a run detects clusters; Stop
// (or Close) pressed there ends the run before its charts and its file.
struct Heed {
    explicit Heed(TForm1& f) : form(f) { form.st.SimulationIndex = 0; }
    void Turn() {
        if (!pacer.Due()) return;
        form.ProcessMessages();
        const State& st = form.st;
        if (st.CloseRequested) throw ActionStopped();
        if (st.SimulationIndex > st.SimulationCount)
            Refuse(form, "Stopped: the cluster detection is not complete; no cluster file was written.");
    }
    TForm1& form;
    TurnPacer pacer;
};

// Steps 1 to 5 of a run: the window, the reader's checks, the points and
// the extents. Returns N.
int ReadPoints(TForm1& form, const std::string& file, const RunSettings& s, std::size_t extra, Heed& heed) {
    State& st = form.st;
    Det& d = st.Detection;
    form.app.engine.SwitchToPointList(form);
    st.CellSize = 1.0;
    const int before = st.MessageResult;
    st.MessageResult = 0;
    ReadPointListFile(form, file, true, true);
    if (st.MessageResult != 0) throw ActionStopped();  // the reader has said why
    st.MessageResult = before;
    heed.Turn();

    TextReader in(file);
    const double x0 = in.ReadReal(), x1 = in.ReadReal(), y0 = in.ReadReal(), y1 = in.ReadReal();
    const long long nn = in.ReadInt("the number of points");
    in.ReadLn();
    const int n = static_cast<int>(nn);
    const std::size_t sizes = static_cast<std::size_t>(std::max({n, s.clusters, static_cast<int>(extra)})) + 5;
    const std::string parents = d.KnownParentsFile;
    d = Det{};  // the seed of an earlier run is not carried over
    d.KnownParentsFile = parents;
    d.PointX.assign(n + 5, 0);
    d.PointY.assign(n + 5, 0);
    d.PointClusterNr.assign(n + 5, -9999);
    d.PointCentreX.assign(n + 5, kAssigned);
    d.PointCentreY.assign(n + 5, kAssigned);
    d.ClusterSizeGiven.assign(sizes, 0);
    d.ClusterSizeAssigned.assign(sizes, 0);
    d.ClusterCentreX.assign(sizes, 0);
    d.ClusterCentreY.assign(sizes, 0);
    d.NeighbourCount.assign(n + 5, 0);
    st.XMin = x0;
    st.XMax = x1;
    st.YMin = y0;
    st.YMax = y1;
    for (int i = 1; i <= n; ++i) {
        if ((i & 4095) == 0) heed.Turn();
        d.PointX[i] = static_cast<float>(in.ReadReal());
        d.PointY[i] = static_cast<float>(in.ReadReal());
        in.ReadLn();
        st.XMin = std::min<double>(st.XMin, d.PointX[i]);
        st.XMax = std::max<double>(st.XMax, d.PointX[i]);
        st.YMin = std::min<double>(st.YMin, d.PointY[i]);
        st.YMax = std::max<double>(st.YMax, d.PointY[i]);
    }
    d.WorkX = d.PointX;
    d.WorkY = d.PointY;
    st.GridNX = static_cast<int>(Trunc((st.XMax - st.XMin) / st.CellSize + 1e-8));
    st.GridNY = static_cast<int>(Trunc((st.YMax - st.YMin) / st.CellSize + 1e-8));
    if (st.GridNX < 1 || st.GridNY < 1) Refuse(form, "The points span less than one cell.");
    d.ClusterRadius = s.r;
    return n;
}

// The progress of a run, from 1 to N: one step per point that joins a
// cluster; the progress panel closes when the run ends.
struct Progress {
    explicit Progress(TForm1& f, int n) : form(f) { form.app.engine.ProgressStart(form, 1, std::max(1, n), 1); }
    ~Progress() { form.app.engine.ProgressDone(form, true); }
    void Step() { form.app.engine.ProgressStep(form); }
    TForm1& form;
};

// Takes a point out of the free set and gives it a cluster number. The cluster's size, its centre
// and the neighbour index are not touched here; callers keep those in step themselves.
void Assign(Det& d, int i, int cluster) {
    d.WorkX[i] = kAssigned;
    d.WorkY[i] = kAssigned;
    d.PointClusterNr[i] = cluster;
}

// The area of the study rectangle in cells.
double AreaInCells(const State& st) { return static_cast<double>(st.GridNX) * st.GridNY; }

// Step 12: the sizes of the clusters formed in step 1 (hist[s], s = 0..n)
// against the numbers a cluster process and CSR expect. Returns the largest
// size formed (K, 0 when none was).
int ShowClusterSizeChart(TForm1& form, const RunSettings& s, int n, const std::vector<int>& hist, bool knownParents) {
    const int m = s.clusters, r = s.r;
    ClusterSizeCurves curves;
    for (int sz = 0; sz <= n; ++sz) {
        curves.highestCount = std::max(curves.highestCount, hist[sz]);
        if (hist[sz] > 0) curves.largest = sz;
    }
    const int k = curves.largest;
    curves.stepped = knownParents;
    curves.formed.assign(hist.begin(), hist.begin() + k + 1);
    if (s.predefinedSizes) {
        const double meanC = static_cast<double>(n) / m;
        const double meanR = 3.14 * r * r * n / AreaInCells(form.st);
        long double sum = 0;
        for (int j = 1; j <= k; ++j) sum += PoissonProbability(j, meanC);
        // Every term underflowed: the curves stay at 0.
        const long double scale = sum > 0 ? m / sum : 0;
        curves.cluster.assign(static_cast<std::size_t>(k) + 1, 0.0);
        curves.csr.assign(static_cast<std::size_t>(k) + 1, 0.0);
        for (int j = 1; j <= k; ++j) {
            curves.cluster[j] = static_cast<double>(scale * PoissonProbability(j, meanC));
            curves.csr[j] = static_cast<double>(scale * PoissonProbability(j, meanR));
        }
    }
    form.app.engine.ShowClusterSizes(form, curves);
    form.ProcessMessages();
    return k;
}

// Step 13: the size of each cluster, detected, dealt by CSR (a deal without
// a total check) and dealt by the mixture of the settings.
void ShowClusterNumberChart(TForm1& form, const RunSettings& s, int n) {
    const Det& d = form.st.Detection;
    const int r = s.r;
    const double mean3 = 3.14 * r * r * n / AreaInCells(form.st);
    long double total = 0;
    for (int j = 1; j <= n; ++j) total += PoissonProbability(j, mean3);
    std::vector<int> csr(static_cast<std::size_t>(std::max(n, d.ClusterCount)) + 5, 0);
    if (total > 0) {
        long double run = 0;
        std::size_t slot = 1;
        for (int j = n; j >= 1; --j) {
            run += PoissonProbability(j, mean3) * d.ClusterCount / total;
            if (run > 1.0) {
                const long long times = Trunc(static_cast<double>(run + 0.01));
                for (long long t = 0; t < times; ++t) {
                    if (slot >= csr.size()) csr.resize(slot + 1, 0);  // the deal has no total check
                    csr[slot++] = j;
                }
                run -= Trunc(static_cast<double>(run));
            }
        }
    }
    ClusterNumberCurves curves;
    curves.detected.assign(d.ClusterSizeAssigned.begin(), d.ClusterSizeAssigned.begin() + d.ClusterCount + 1);
    curves.csr.assign(csr.begin(), csr.begin() + d.ClusterCount + 1);
    curves.given.assign(d.ClusterSizeGiven.begin(), d.ClusterSizeGiven.begin() + s.clusters + 1);
    form.app.engine.ShowClusterNumbers(form, curves);
}

// Steps 14 and 15: the CSR share (0 to 100 % in steps of 0.1 %) whose dealt
// sizes fit the detected sizes best, ties keeping the smaller share; each
// better deal is shown as the search goes. Returns the text of the share of
// points in CSR.
std::string FitCsrShare(TForm1& form, const RunSettings& s, int n, int k, Heed& heed) {
    const Det& d = form.st.Detection;
    const int m = s.clusters, r = s.r;
    const double area = AreaInCells(form.st);
    double best = 1e16, share = 0;
    int bestQ = 0;
    for (int q = 0; q <= 1000; ++q) {
        heed.Turn();
        const std::vector<float> f = MixtureSizes(n, m, q, r, area, 3.1415);
        const std::vector<int> dealt = DealSizes(f, n, static_cast<std::size_t>(n) + 5);
        double err = 0;
        for (int c = 1; c <= n; ++c) {
            const double e = dealt[c] - d.ClusterSizeAssigned[c];
            err += e * e;
        }
        if (err < best) {
            best = err;
            bestQ = q;
            long long inM = 0;
            for (int c = 1; c <= std::min(m, n); ++c) inM += dealt[c];
            share = 1.0 - static_cast<double>(inM) / n;
            std::vector<int> shown(static_cast<std::size_t>(d.ClusterCount) + 1, 0);
            for (int c = 1; c <= d.ClusterCount; ++c)
                shown[c] = static_cast<std::size_t>(c) < dealt.size() ? dealt[c] : 0;
            form.app.engine.ShowBestMixtureDeal(form, shown);
            form.ProcessMessages();
        }
    }
    const std::vector<float> fBest = MixtureSizes(n, m, bestQ, r, area, 3.1415);
    CsrShareFit fit;
    fit.expected.assign(fBest.begin(), fBest.begin() + k + 1);
    fit.weight = FormatReal(bestQ / 10.0, 4, 1);
    fit.share = FormatReal(100 * share, 4, 1);
    form.app.engine.ShowCsrShareFit(form, fit);
    form.ProcessMessages();
    return fit.share;
}

// Step 16: the cluster file, named after the data file of the run whatever
// the file list shows after its turns.
void WriteClusterFile(TForm1& form, const RunSettings& s, int n, int k, const std::vector<int>& hist, bool knownParents,
                      const std::string& share, const std::string& dataFile) {
    const State& st = form.st;
    Det& d = form.st.Detection;
    d.ClusterBaseName = DataFileBase(dataFile);
    SavedTextFile out(d.ClusterBaseName + ".cls", dataFile);
    const ClusterFileSettings typed = form.app.engine.ReadClusterFileSettings(form);
    if (s.predefinedSizes) {
        out.Str("Cluster  sizes predefined for " + typed.clusters + " clusters");
        if (knownParents) out.Str("  slected from file " + d.KnownParentsFile);
    } else {
        out.Str("No predefined cluster  sizes");
    }
    out.Ln();
    out.Str("sigma= " + typed.sigma + ",  1st step: clustersize 2.5*sigma, 2nd step: clustersize:3.5*sigma").Ln();
    out.Str("VerteilungClustergroesse 0-").Int(k, 5).Str(" ,");
    for (int sz = 0; sz <= k; ++sz) out.Int(hist[sz], 5).Str(" , ");
    out.Ln();
    out.Str("The process is probably a superposition of a cluster process and a CSR process where " + share +
            " % of the points of the pattern belong to the CSR process")
        .Ln();
    out.Str("   This result is probable if the green line at the left plot (= best fit of superposed processes is in good "
            "agreement with the empirical cluster sizes (=black line))")
        .Ln();
    out.Ln();
    out.Str("x,y,nr,clusterNr,Clustersize,xcl,ycl").Ln();
    for (int i = 1; i <= n; ++i) {
        const int nr = d.PointClusterNr[i];
        out.Real(d.PointX[i], 8, 5).Str(" , ").Real(d.PointY[i], 8, 5).Str(" , ").Int(i, 5).Str(" , ").Int(nr, 5).Str(" , ");
        if (nr > 0)
            out.Int(d.ClusterSizeAssigned[nr], 5);
        else
            out.Str("0");
        out.Str(" ,");
        const double cx = nr > 0 ? OutX(st, d, nr, d.PointCentreX[i]) : d.PointCentreX[i];
        const double cy = nr > 0 ? OutY(st, d, nr, d.PointCentreY[i]) : d.PointCentreY[i];
        out.Real(cx, 8, 5).Str(" , ").Real(cy, 8, 5).Str(" , ").Ln();
    }
    out.Ln();
    out.Str("clusterNr,ClustersizeSim,ClusterSizeDet,xcl,ycl").Ln();
    for (int c = 1; c <= d.ClusterCount; ++c) {
        out.Int(c, 5).Str(" , ").Int(d.ClusterSizeAssigned[c], 5).Str(",").Int(d.ClusterSizeGiven[c], 5).Str(",");
        out.Real(OutX(st, d, c, d.ClusterCentreX[c]), 8, 5).Str(" , ");
        out.Real(OutY(st, d, c, d.ClusterCentreY[c]), 8, 5).Str(" , ").Ln();
    }
    out.Close();
}

// Steps 12 to 16, shared by both runs.
void ChartsFitAndFile(TForm1& form, const RunSettings& s, int n, const std::vector<int>& hist, bool knownParents,
                      Heed& heed, const std::string& dataFile) {
    const int k = ShowClusterSizeChart(form, s, n, hist, knownParents);
    ShowClusterNumberChart(form, s, n);
    const std::string share = FitCsrShare(form, s, n, k, heed);
    WriteClusterFile(form, s, n, k, hist, knownParents, share, dataFile);
}

// The clusters on the point map (no orientation, no zoom): a circle of the
// radius around every cluster that holds points, a turn of the message loop,
// then every point in the colour of its cluster and two turns.
void ShowClusterMap(TForm1& form, double radius) {
    const State& st = form.st;
    const Det& d = st.Detection;
    std::vector<ClusterCircle> circles;
    for (int c = 1; c <= d.ClusterCount && static_cast<std::size_t>(c) < d.ClusterCentreX.size(); ++c) {
        if (!(d.ClusterCentreX[c] > kAssigned) || d.ClusterSizeAssigned[c] <= 0) continue;
        circles.push_back({static_cast<double>(Trunc(OutX(st, d, c, d.ClusterCentreX[c]) - st.XMin)),
                           static_cast<double>(Trunc(OutY(st, d, c, d.ClusterCentreY[c]) - st.YMin))});
    }
    form.app.engine.DrawClusterCircles(form, circles, radius);
    form.ProcessMessages();
    std::vector<ClusterPoint> points;
    points.reserve(static_cast<std::size_t>(std::max(0, d.ClusterPointCount)));
    for (int i = 1; i <= d.ClusterPointCount; ++i) {
        const int nr = d.PointClusterNr[i];
        points.push_back({d.PointX[i] - st.XMin, d.PointY[i] - st.YMin,
                          nr > 0 && d.ClusterCount > 0 ? Trunc(11.0 * nr / d.ClusterCount) : 12});
    }
    form.app.engine.DrawClusterPoints(form, points);
    form.ProcessMessages();
    form.ProcessMessages();
}

}  // namespace

void UseLiteralNeighbourCountForTests(State& st, bool literal) { st.LiteralNeighbourCount = literal; }

namespace {
// ln k! for k = 0..n, kept between calls (the fit asks for it 1001 times).
const std::vector<long double>& LnFactorials(int n) {
    // The table only grows: a call for a smaller n gets the longer table back and reads just its
    // first n + 1 entries.
    static std::vector<long double> table;
    for (int k = static_cast<int>(table.size()); k <= n; ++k) table.push_back(LnFactorial(k));
    return table;
}

// exp of an exponent far below the smallest extended real is 0; the library
// reaches it through its slow error path.
long double ExpOrZero(long double e) { return e < -12000.0L ? 0.0L : std::exp(e); }

// P(k; lambda) for k = 0..n, each as PoissonProbability gives it.
std::vector<long double> PoissonTerms(int n, double lambda) {
    std::vector<long double> p(static_cast<std::size_t>(n) + 1, 0.0L);
    // A mean of 0 gives 0 for every k, k = 0 included, just as PoissonProbability does. It also
    // keeps log(0) out of the next step.
    if (lambda == 0) return p;
    const std::vector<long double>& lnf = LnFactorials(n);
    const long double lnLambda = std::log(static_cast<long double>(lambda));
    // Works with logarithms because lambda to the power k and k! overflow long before their
    // quotient does. For lambda 2 and k 3: exp(3 * 0.693 - 1.792 - 2) = 0.180.
    for (int k = 0; k <= n; ++k) p[k] = ExpOrZero(static_cast<long double>(k) * lnLambda - lnf[k] - lambda);
    return p;
}
}  // namespace

long double PoissonProbability(int k, double lambda) {
    if (lambda == 0) return 0;
    return ExpOrZero(static_cast<long double>(k) * std::log(static_cast<long double>(lambda)) - LnFactorial(k) - lambda);
}

// Returns f[k], the expected number of clusters with k points, for a pattern where q thousandths
// of the points are random and the rest sit in m clusters. For n 100, m 5 and q 200 the clusters
// have a mean size of 0.8 * 100 / 5 = 16.
std::vector<float> MixtureSizes(int n, int m, int q, int r, double area, double pi) {
    std::vector<float> f(static_cast<std::size_t>(n) + 1, 0.0f);
    const double meanC = (1000 - q) * 0.001 * n / m;
    const double meanR = q * 0.001 * pi * r * r * n / area;
    const std::vector<long double> pc = PoissonTerms(n, meanC), pr = PoissonTerms(n, meanR);
    long double sc = 0, sr = 0;
    for (int k = 1; k <= n; ++k) {
        // The sums are weighted by k because the shares are shares of points, not of clusters.
        sc += k * pc[k];
        sr += k * pr[k];
    }
    // Scales each part so that its points add up to its share: 1 - q / 1000 for the clusters, q /
    // 1000 for the random part. A part whose terms are all 0, such as the clusters at q = 1000,
    // gets weight 0 instead of a division by 0.
    const long double wc = sc > 0 ? (1000 - q) * 0.001L / sc : 0;
    const long double wr = sr > 0 ? q * 0.001L / sr : 0;
    long double held = 0;
    for (int k = 1; k <= n; ++k) {
        f[k] = static_cast<float>(pc[k] * wc + pr[k] * wr);
        held += static_cast<long double>(k) * f[k];
    }
    // Rescales so that the sizes add up to n points, also when one part dropped out and the other
    // has to stand for all of them. If both are 0, f stays 0 and DealSizes deals nothing.
    if (held > 0)
        for (int k = 1; k <= n; ++k) f[k] = static_cast<float>(f[k] * (n / held));
    return f;
}

// Turns expected numbers into a list of whole cluster sizes, largest first, in slots 1 and up;
// unused slots stay 0. The detection loops depend on this order, since the first cluster formed
// takes the first size.
std::vector<int> DealSizes(const std::vector<float>& f, int n, std::size_t slots) {
    std::vector<int> given(slots, 0);
    long double run = 0;
    long long total = 0;
    std::size_t c = 1;
    for (int k = std::min<long long>(n, static_cast<long long>(f.size()) - 1); k >= 1; --k) {
        run += f[k];
        // Fractions carry over to the next smaller size. With f[5] = 0.7 and f[4] = 0.6 nothing is
        // dealt at 5; at 4 run is 1.3, so one cluster of size 4 is dealt and 0.3 is kept.
        if (run > 1.0) {
            const long long times = Trunc(static_cast<double>(run + 0.01));
            for (long long t = 0; t < times; ++t) {
                // Dealing stops once the sizes reach n points. The check comes before the
                // addition, so the last cluster can take the total past n by up to k - 1.
                if (total < n && c < slots) {
                    given[c] = k;
                    total += k;
                }
                ++c;
            }
            run -= Trunc(static_cast<double>(run));
        }
    }
    return given;
}

// Counts for each free point the free points at a cell distance below r, itself included, by
// comparing all pairs. Fills NeighbourCount, sets BestSeedPoint and returns the highest count; a
// result of 0 leaves BestSeedPoint as it was.
int CountNeighboursWithinRadiusLiteral(State& st, int n, int r) {
    Det& d = st.Detection;
    int best = 0;
    const long long r2 = static_cast<long long>(r) * r;
    for (int i = 1; i <= n; ++i) d.NeighbourCount[i] = 0;
    for (int i = 1; i <= n; ++i) {
        if (!Unassigned(d, i)) continue;
        const int xi = CellOf(d.WorkX[i], st.XMin, st.CellSize), yi = CellOf(d.WorkY[i], st.YMin, st.CellSize);
        int count = 0;
        for (int j = 1; j <= n; ++j) {
            if (!Unassigned(d, j)) continue;
            if (Dist2(xi, yi, CellOf(d.WorkX[j], st.XMin, st.CellSize), CellOf(d.WorkY[j], st.YMin, st.CellSize)) < r2)
                ++count;
        }
        d.NeighbourCount[i] = count;
        // On equal counts the point with the lowest number wins. NeighbourIndex::Count uses the
        // same comparison, so both ways pick the same seed.
        if (count > best) {
            best = count;
            d.BestSeedPoint = i;
        }
    }
    return best;
}

namespace {

// Neighbour counts kept up to date as points join clusters. Only cells that
// hold points matter: each occupied cell knows the occupied cells at cell
// distance < R (itself included) and the unassigned points among them, so
// that a count is one look-up and a joining point costs one pass over its
// cell's neighbours. Counts equal those of the pairwise loop.
class NeighbourIndex {
public:
    // Built from the points that are free at this moment. Later changes to WorkX are not noticed;
    // they have to be reported through Remove.
    NeighbourIndex(const State& st, int n, int r) : n_(n) {
        const Det& d = st.Detection;
        cellOf_.assign(static_cast<std::size_t>(n) + 1, -1);
        std::unordered_map<long long, int> id;
        for (int i = 1; i <= n; ++i) {
            if (!Unassigned(d, i)) continue;
            const long long x = CellOf(d.WorkX[i], st.XMin, st.CellSize), y = CellOf(d.WorkY[i], st.YMin, st.CellSize);
            // One number per cell, for example 2 * 4000000007 + 3 for cell (2, 3). The factor is
            // larger than any gap between two y cells, so different cells cannot share a key, not
            // even the shifted ones looked up below.
            const long long key = x * 4000000007LL + y;
            auto [it, fresh] = id.emplace(key, static_cast<int>(cells_.size()));
            if (fresh) cells_.push_back({static_cast<int>(x), static_cast<int>(y)});
            cellOf_[i] = it->second;
        }
        const std::size_t c = cells_.size();
        near_.assign(c, {});
        held_.assign(c, 0);
        sum_.assign(c, 0);
        for (int i = 1; i <= n; ++i)
            if (cellOf_[i] >= 0) ++held_[cellOf_[i]];
        const long long r2 = static_cast<long long>(r) * r;
        // Picks the cheaper way to find near cells: probing about 4 r * r offsets per cell, or
        // comparing it with all c cells. With r = 7 that is 196, so 500 occupied cells are probed
        // and 100 are compared pairwise.
        const long long disc = 4LL * r * r;
        if (disc <= static_cast<long long>(c)) {
            for (std::size_t k = 0; k < c; ++k)
                for (int a = -r + 1; a < r; ++a)
                    for (int b = -r + 1; b < r; ++b) {
                        if (static_cast<long long>(a) * a + static_cast<long long>(b) * b >= r2) continue;
                        const long long key = (cells_[k].x + a) * 4000000007LL + (cells_[k].y + b);
                        auto it = id.find(key);
                        if (it != id.end()) near_[k].push_back(it->second);
                    }
        } else {
            for (std::size_t k = 0; k < c; ++k)
                for (std::size_t l = 0; l < c; ++l)
                    if (Dist2(cells_[k].x, cells_[k].y, cells_[l].x, cells_[l].y) < r2)
                        near_[k].push_back(static_cast<int>(l));
        }
        // A point's count is the number of free points in all cells near its own, so every point
        // in one cell shares the same sum.
        for (std::size_t k = 0; k < c; ++k)
            for (int l : near_[k]) sum_[k] += held_[l];
    }
    // A point joins a cluster: it no longer counts for its neighbours.
    void Remove(int i) {
        // Nearness works both ways, so the cells whose sums held this point are exactly those near
        // its own cell. A second call for the same point finds -1 and does nothing, which keeps
        // the sums from being lowered twice.
        const int k = cellOf_[i];
        if (k < 0) return;
        cellOf_[i] = -1;
        for (int l : near_[k]) --sum_[l];
    }
    int Count(Det& d) const {
        int best = 0;
        for (int i = 1; i <= n_; ++i) {
            const int count = cellOf_[i] >= 0 ? sum_[cellOf_[i]] : 0;
            d.NeighbourCount[i] = count;
            if (count > best) {
                best = count;
                d.BestSeedPoint = i;
            }
        }
        return best;
    }

private:
    struct Cell {
        int x, y;
    };
    int n_;
    // The index of each point's occupied cell, or -1 once the point is taken or if it was not free
    // at the start.
    std::vector<int> cellOf_;
    std::vector<Cell> cells_;
    std::vector<std::vector<int>> near_;
    // held_ serves only to build sum_ and is not lowered by Remove; sum_ is the array that stays
    // current.
    std::vector<int> held_, sum_;
};

// Cells grouped in square buckets of a side that no searched distance
// reaches across: every cell within it lies in the 3 x 3 buckets around.
class CellBuckets {
public:
    explicit CellBuckets(long long side) : side_(std::max(1LL, side)) {}
    void Add(int x, int y, int item) { buckets_[Key(Bucket(x), Bucket(y))].push_back(item); }
    // Calls f(item) for the items of the 3 x 3 buckets around the cell.
    template <class F> void Around(int x, int y, F f) const {
        const long long bx = Bucket(x), by = Bucket(y);
        for (long long i = bx - 1; i <= bx + 1; ++i)
            for (long long j = by - 1; j <= by + 1; ++j) {
                const auto it = buckets_.find(Key(i, j));
                if (it != buckets_.end())
                    for (const int item : it->second) f(item);
            }
    }

private:
    long long Bucket(long long v) const { return v >= 0 ? v / side_ : -((-v + side_ - 1) / side_); }
    static unsigned long long Key(long long i, long long j) {
        return (static_cast<unsigned long long>(static_cast<std::uint32_t>(i)) << 32) |
               static_cast<std::uint32_t>(j);
    }
    long long side_;
    std::unordered_map<unsigned long long, std::vector<int>> buckets_;
};

// The largest value of 1..n and the first index that holds it.
class FirstMaximum {
public:
    explicit FirstMaximum(int n) {
        while (size_ < std::max(n, 1)) size_ *= 2;
        value_.assign(2 * static_cast<std::size_t>(size_), -1);
        index_.assign(2 * static_cast<std::size_t>(size_), 0);
        for (int i = 0; i < size_; ++i) index_[size_ + i] = i + 1;
        for (int k = size_ - 1; k >= 1; --k) Pull(k);
    }
    void Set(int i, int v) {
        std::size_t k = static_cast<std::size_t>(size_) + i - 1;
        value_[k] = v;
        for (k /= 2; k >= 1; k /= 2) Pull(k);
    }
    int Value() const { return value_[1]; }
    int Index() const { return index_[1]; }

private:
    void Pull(std::size_t k) {
        const std::size_t a = 2 * k, b = 2 * k + 1;
        const std::size_t w = value_[a] >= value_[b] ? a : b;  // ties: the lower index
        value_[k] = value_[w];
        index_[k] = index_[w];
    }
    int size_ = 1;
    std::vector<int> value_, index_;
};

// Step 1 with known parents: per free parent the unassigned points whose
// cells lie at distance < R from its cell, kept up to date as points join,
// and the first parent with the most. Counts, seeds and candidates equal
// those of the pairwise loops.
class ParentSeeds {
public:
    // Points 1..n and parents 1..np; the point cells must outlive the index.
    ParentSeeds(const std::vector<int>& pointX, const std::vector<int>& pointY, const std::vector<char>& unassigned,
                std::vector<int> parentX, std::vector<int> parentY, const std::vector<char>& free, int r)
        : px_(pointX), py_(pointY), qx_(std::move(parentX)), qy_(std::move(parentY)), r2_(static_cast<long long>(r) * r),
          points_(r), parents_(r), count_(qx_.size(), 0), free_(free), seeds_(static_cast<int>(qx_.size()) - 1) {
        const int n = static_cast<int>(px_.size()) - 1, np = static_cast<int>(qx_.size()) - 1;
        for (int i = 1; i <= n; ++i)
            if (unassigned[i]) points_.Add(px_[i], py_[i], i);
        for (int p = 1; p <= np; ++p)
            if (free_[p]) {
                parents_.Add(qx_[p], qy_[p], p);
                points_.Around(qx_[p], qy_[p], [&](int i) { count_[p] += Near(px_[i], py_[i], p); });
                seeds_.Set(p, count_[p]);
            }
    }
    // The first free parent with the most points, and their number; 0 when
    // no free parent has a point.
    int Best(int& count) const {
        count = seeds_.Value();
        return count > 0 ? seeds_.Index() : 0;
    }
    void Use(int p) {
        free_[p] = 0;
        seeds_.Set(p, -1);
    }
    // The unassigned points near parent p in index order.
    std::vector<int> Candidates(int p, const std::vector<char>& unassigned) const {
        std::vector<int> c;
        points_.Around(qx_[p], qy_[p], [&](int i) {
            if (unassigned[i] && Near(px_[i], py_[i], p)) c.push_back(i);
        });
        std::sort(c.begin(), c.end());
        return c;
    }
    // Point i has joined a cluster.
    void Remove(int i) {
        parents_.Around(px_[i], py_[i], [&](int p) {
            if (free_[p] && Near(px_[i], py_[i], p)) seeds_.Set(p, --count_[p]);
        });
    }

private:
    bool Near(int x, int y, int p) const { return Dist2(x, y, qx_[p], qy_[p]) < r2_; }
    const std::vector<int>&px_, &py_;
    std::vector<int> qx_, qy_;
    long long r2_;
    CellBuckets points_, parents_;
    std::vector<int> count_;
    std::vector<char> free_;
    FirstMaximum seeds_;
};

// Step 2 with known parents: the cluster 1..m whose parent cell lies nearest
// to a cell at a distance below `reach`, the lower number on equal distances.
class NearestParent {
public:
    NearestParent(const std::vector<int>& parentX, const std::vector<int>& parentY, int m, double reach)
        : qx_(parentX), qy_(parentY), reach_(reach), parents_(static_cast<long long>(std::ceil(reach))) {
        for (int j = 1; j <= m; ++j) parents_.Add(qx_[j], qy_[j], j);
    }
    int Of(int x, int y) const {
        double bestD = 1e10;
        int found = 0;
        parents_.Around(x, y, [&](int j) {
            const double dist = std::sqrt(static_cast<double>(Dist2(x, y, qx_[j], qy_[j])));
            if (dist < reach_ && (dist < bestD || (dist == bestD && j < found))) {
                bestD = dist;
                found = j;
            }
        });
        return found;
    }

private:
    const std::vector<int>&qx_, &qy_;
    double reach_;
    CellBuckets parents_;
};

// The size each of the n points' clusters may reach: dealt from the mixture of
// the given settings, or n for every point.
void GiveClusterSizes(State& st, const RunSettings& s, int n) {
    Det& d = st.Detection;
    if (s.predefinedSizes) {
        const std::vector<float> f = MixtureSizes(n, s.clusters, 10 * s.csrPercent, s.r, AreaInCells(st), 3.1415);
        d.ClusterSizeGiven = DealSizes(f, n, d.ClusterSizeGiven.size());
    } else {
        std::fill(d.ClusterSizeGiven.begin() + 1, d.ClusterSizeGiven.begin() + n + 1, n);
    }
}

// What a run keeps while it assigns points: N, the points still unassigned,
// the size histogram of step 1 (hist[s], s = 0..N) and the progress.
struct Assignment {
    Assignment(TForm1& f, const RunSettings& settings, int points, Heed& h)
        : st(f.st), d(f.st.Detection), s(settings), n(points), heed(h), progress(f, points),
          hist(static_cast<std::size_t>(points) + 1, 0), remaining(points) {}
    int CellX(int i) const { return CellOf(d.PointX[i], st.XMin, st.CellSize); }
    int CellY(int i) const { return CellOf(d.PointY[i], st.YMin, st.CellSize); }
    State& st;
    Det& d;
    const RunSettings& s;
    const int n;
    Heed& heed;
    Progress progress;
    std::vector<int> hist;
    int remaining;
};

// Step 1: clusters grown one by one around the point with the most
// neighbours within R, filled towards their dealt sizes. Returns the cluster
// counter c.
int GrowClusters(Assignment& a) {
    State& st = a.st;
    Det& d = a.d;
    const int n = a.n, m = a.s.clusters, r = a.s.r;
    const long long r2 = static_cast<long long>(r) * r;
    int iterations = 0, c = 1;
    std::unique_ptr<NeighbourIndex> index;
    if (!st.LiteralNeighbourCount && r > 0) index = std::make_unique<NeighbourIndex>(st, n, r);
    a.heed.Turn();
    for (;;) {
        ++iterations;
        a.heed.Turn();
        const int most = index ? index->Count(d) : CountNeighboursWithinRadiusLiteral(st, n, r);
        if (most <= 0) break;
        const int seed = d.BestSeedPoint;
        const int sx = a.CellX(seed), sy = a.CellY(seed);
        const double ratio = static_cast<double>(d.ClusterSizeGiven[c]) / d.NeighbourCount[seed];
        int members = 0;
        long long sumX = 0, sumY = 0;
        for (int i = 1; i <= n; ++i) {
            if ((i & 1023) == 0) a.heed.Turn();
            if (!Unassigned(d, i)) continue;
            const int x = a.CellX(i), y = a.CellY(i);
            if (Dist2(x, y, sx, sy) >= r2) continue;
            const std::uint32_t u = st.Rand.Draw(1000);
            if (a.s.steer && !(u <= 1000 * ratio)) continue;
            Assign(d, i, c);
            if (index) index->Remove(i);
            ++d.ClusterSizeAssigned[c];
            ++members;
            --a.remaining;
            a.progress.Step();
            sumX += x;
            sumY += y;
        }
        if (members > 0) {
            d.ClusterCentreX[c] = static_cast<float>(static_cast<double>(sumX) / members);
            d.ClusterCentreY[c] = static_cast<float>(static_cast<double>(sumY) / members);
            ++a.hist[members];
            ++c;
        }
        if (ratio == 0) break;
        if (c == m + 1) {
            c = m;
            break;
        }
        if (iterations > 10LL * n) break;
    }
    return c;
}

// Step 2 and the final pass: the points left join the nearest cluster
// within 1.4 R, first with a draw that steers the sizes (one more attempt
// after a rejection), then without it; centres move as running means.
void JoinNearestClusters(Assignment& a) {
    State& st = a.st;
    Det& d = a.d;
    const int n = a.n, m = a.s.clusters;
    const double reach = 1.4 * a.s.r;
    auto join = [&](int i, int j) {
        const int held = d.ClusterSizeAssigned[j];
        d.ClusterCentreX[j] =
            static_cast<float>((held * static_cast<double>(d.ClusterCentreX[j]) + a.CellX(i)) / (held + 1));
        d.ClusterCentreY[j] =
            static_cast<float>((held * static_cast<double>(d.ClusterCentreY[j]) + a.CellY(i)) / (held + 1));
        ++d.ClusterSizeAssigned[j];
        Assign(d, i, j);
        --a.remaining;
        a.progress.Step();
    };
    auto nearest = [&](int i, const std::vector<char>* active) {
        double bestD = 1e10;
        int found = 0;
        for (int j = 1; j <= m; ++j) {
            if (active && !(*active)[j]) continue;
            const double dx = d.ClusterCentreX[j] - a.CellX(i), dy = d.ClusterCentreY[j] - a.CellY(i);
            const double dist = std::sqrt(dx * dx + dy * dy);
            if (dist < reach && dist < bestD) {
                bestD = dist;
                found = j;
            }
        }
        return found;
    };
    std::vector<char> active(static_cast<std::size_t>(m) + 1, 1);
    int rest = 0;
    for (int i = 1; i <= n; ++i) {
        a.heed.Turn();
        if (!Unassigned(d, i)) continue;
        for (;;) {
            const int j = nearest(i, &active);
            if (j == 0) {
                rest = 0;
                std::fill(active.begin(), active.end(), 1);
                break;
            }
            const int g = d.ClusterSizeGiven[j], held = d.ClusterSizeAssigned[j];
            const double p = g > held + 1 ? 1.0 : 1.0 - static_cast<double>(g) / (held + 1);
            const bool accept = !a.s.steer || st.Rand.Draw(1000) <= 1000 * p;
            if (accept) {
                join(i, j);
                rest = 0;
                std::fill(active.begin(), active.end(), 1);
                break;
            }
            active[j] = 0;
            const bool again = rest == 0;
            ++rest;
            if (!again) break;
        }
    }
    for (int i = 1; i <= n; ++i) {
        a.heed.Turn();
        if (!Unassigned(d, i)) continue;
        const int j = nearest(i, nullptr);
        if (j > 0) join(i, j);
    }
}

// Every assigned point takes the centre of its cluster.
void GiveCentresToPoints(Det& d, int n) {
    for (int i = 1; i <= n; ++i)
        if (d.PointClusterNr[i] > 0) {
            d.PointCentreX[i] = d.ClusterCentreX[d.PointClusterNr[i]];
            d.PointCentreY[i] = d.ClusterCentreY[d.PointClusterNr[i]];
        }
}

// The parents of a parents file as read, 1..P (entry 0 unused). A parent
// farther from the box of the points' header than any grid of theirs
// reaches would get a cell beyond the integers; it is refused at its line.
// A header that does not read is left to the point reader.
struct ParentList {
    std::vector<float> x, y;
};
ParentList ReadParents(const std::string& parentsFile, const std::string& dataFile, Heed& heed) {
    constexpr double kReach = 1e9;
    double box[4] = {0, 0, 0, 0};
    bool boxed = false;
    try {
        TextReader head(dataFile);
        for (double& b : box) b = head.ReadReal();
        boxed = true;
    } catch (const TessavoError&) {
    }
    const auto shortly = [](double v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.10g", v);
        return std::string(buf);
    };
    const auto near = [&](double v, double a, double b) {
        return !boxed || (v >= std::min(a, b) - kReach && v <= std::max(a, b) + kReach);
    };
    ParentList parents{std::vector<float>(1), std::vector<float>(1)};
    TextReader in(parentsFile);
    for (int h = 0; h < 4; ++h) in.ReadReal("a number of the header");
    const long long np = in.ReadInt("the number of parents");
    in.ReadLn();
    if (np < 0 || np > 10000000)
        throw FileError(parentsFile, 1, "the number of parents must lie between 0 and 10000000");
    for (long long p = 1; p <= np; ++p) {
        if ((p & 4095) == 0) heed.Turn();
        const double x = in.ReadReal("the x of a parent"), y = in.ReadReal("the y of a parent");
        if (!near(x, box[0], box[1]) || !near(y, box[2], box[3]))
            throw FileError(parentsFile, in.Line(),
                            "parent " + std::to_string(p) + " at (" + shortly(x) + ", " + shortly(y) +
                                ") lies more than 1000000000 beyond the extent of the points in \"" + dataFile + "\"");
        parents.x.push_back(static_cast<float>(x));
        parents.y.push_back(static_cast<float>(y));
        in.ReadLn();
    }
    return parents;
}

// The cells of the points 1..N and of the parents 1..max(P, M) of a run with
// known parents, and which points are still unassigned.
struct RunCells {
    RunCells(const Assignment& a, int np) {
        const Det& d = a.d;
        const int n = a.n;
        pointX.assign(static_cast<std::size_t>(n) + 1, 0);
        pointY.assign(pointX.size(), 0);
        unassigned.assign(pointX.size(), 0);
        for (int i = 1; i <= n; ++i) {
            pointX[i] = a.CellX(i);
            pointY[i] = a.CellY(i);
            unassigned[i] = Unassigned(d, i);
        }
        const std::size_t parentCells = static_cast<std::size_t>(std::max(np, a.s.clusters)) + 1;
        parentX.assign(parentCells, 0);
        parentY.assign(parentCells, 0);
        for (std::size_t j = 1; j < parentCells; ++j) {
            parentX[j] = CellOf(d.ClusterCentreX[j], a.st.XMin, a.st.CellSize);
            parentY[j] = CellOf(d.ClusterCentreY[j], a.st.YMin, a.st.CellSize);
        }
    }
    std::vector<int> pointX, pointY, parentX, parentY;
    std::vector<char> unassigned;
};

// Step 1 with known parents: each cluster seeded at the free parent with the
// most unassigned points within R; clusters take the number of their
// parent. `work` is the parents' working copy, used up as they seed.
// Returns the cluster counter c.
int GrowAtParents(Assignment& a, RunCells& cells, ParentList work) {
    State& st = a.st;
    Det& d = a.d;
    const int n = a.n, m = a.s.clusters, r = a.s.r;
    const int np = static_cast<int>(work.x.size()) - 1;
    auto parentCellX = [&](double x) { return CellOf(x, st.XMin, st.CellSize); };
    auto parentCellY = [&](double y) { return CellOf(y, st.YMin, st.CellSize); };
    const long long r2 = static_cast<long long>(r) * r;
    std::vector<int> parentCount(static_cast<std::size_t>(np) + 5, 0);
    int iterations = 0, c = 1;
    std::unique_ptr<ParentSeeds> seeds;
    if (!st.LiteralNeighbourCount) {
        std::vector<char> free(static_cast<std::size_t>(np) + 1, 0);
        for (int p = 1; p <= np; ++p) free[p] = work.x[p] > kAssigned;
        seeds = std::make_unique<ParentSeeds>(
            cells.pointX, cells.pointY, cells.unassigned,
            std::vector<int>(cells.parentX.begin(), cells.parentX.begin() + np + 1),
            std::vector<int>(cells.parentY.begin(), cells.parentY.begin() + np + 1), free, r);
        a.heed.Turn();
    }
    int previous = 0;  // the parent that seeded the iteration before
    for (;;) {
        ++iterations;
        a.heed.Turn();
        int best = 0, seed = 0;
        if (seeds) {
            seed = seeds->Best(best);
            if (seed > 0) parentCount[seed] = best;
        } else {
            std::fill(parentCount.begin(), parentCount.end(), 0);
            for (int p = 1; p <= np; ++p) {
                if (!(work.x[p] > kAssigned)) continue;
                const int qx = parentCellX(work.x[p]), qy = parentCellY(work.y[p]);
                int count = 0;
                for (int i = 1; i <= n; ++i)
                    if (Unassigned(d, i) && Dist2(a.CellX(i), a.CellY(i), qx, qy) < r2) ++count;
                parentCount[p] = count;
                if (count > best) {
                    best = count;
                    seed = p;
                }
            }
        }
        // No free parent near a free point: the parent of the iteration
        // before serves once more, with a count (and a ratio) of 0, so that
        // its remaining candidates draw once more; then step 1 ends. The
        // first iteration has no such parent.
        const bool again = best <= 0;
        if (again) {
            if (previous == 0) break;
            seed = previous;
            parentCount[seed] = 0;
        }
        d.BestSeedPoint = seed;
        previous = seed;
        work.x[seed] = kAssigned;
        work.y[seed] = kAssigned;
        const int sx = parentCellX(d.ClusterCentreX[seed]), sy = parentCellY(d.ClusterCentreY[seed]);
        const double ratio =
            parentCount[seed] > 0 ? static_cast<double>(d.ClusterSizeGiven[c]) / parentCount[seed] : 0.0;
        std::vector<int> candidates;
        if (seeds) {
            candidates = seeds->Candidates(seed, cells.unassigned);
            seeds->Use(seed);
        } else {
            for (int i = 1; i <= n; ++i)
                if (Unassigned(d, i) && Dist2(a.CellX(i), a.CellY(i), sx, sy) < r2) candidates.push_back(i);
        }
        int members = 0;
        for (const int i : candidates) {
            const std::uint32_t u = st.Rand.Draw(1000);
            if (a.s.steer && !(u <= 1000 * ratio)) continue;
            Assign(d, i, seed);
            cells.unassigned[i] = 0;
            if (seeds) seeds->Remove(i);
            --a.remaining;
            a.progress.Step();
            a.heed.Turn();
            ++members;
        }
        // The points join the cluster of their parent: a parent that serves
        // once more adds them to the cluster it formed before, if any.
        const int held = d.ClusterSizeAssigned[seed];
        if (members > 0) {
            if (held > 0) --a.hist[held];
            ++a.hist[held + members];
            d.ClusterSizeAssigned[seed] = held + members;
            if (held == 0) ++c;
        }
        if (ratio == 0) break;
        if (c == m + 1) {
            c = m;
            break;
        }
        if (iterations > 10LL * n) break;
    }
    return c;
}

// Step 2 with known parents: the points left join the nearest parent 1..M
// within 1.4 R, without a draw.
void JoinNearestParents(Assignment& a, RunCells& cells) {
    Det& d = a.d;
    const int n = a.n, m = a.s.clusters;
    const double reach = 1.4 * a.s.r;
    std::unique_ptr<NearestParent> nearest;
    if (!a.st.LiteralNeighbourCount) nearest = std::make_unique<NearestParent>(cells.parentX, cells.parentY, m, reach);
    for (int i = 1; i <= n; ++i) {
        if (!Unassigned(d, i)) continue;
        int found = 0;
        if (nearest) {
            found = nearest->Of(cells.pointX[i], cells.pointY[i]);
        } else {
            double bestD = 1e10;
            for (int j = 1; j <= m; ++j) {
                const double dist = std::sqrt(static_cast<double>(
                    Dist2(a.CellX(i), a.CellY(i), CellOf(d.ClusterCentreX[j], a.st.XMin, a.st.CellSize),
                          CellOf(d.ClusterCentreY[j], a.st.YMin, a.st.CellSize))));
                if (dist < reach && dist < bestD) {
                    bestD = dist;
                    found = j;
                }
            }
        }
        if (found == 0) {
            if (i % 256 == 0) a.heed.Turn();
            continue;
        }
        ++d.ClusterSizeAssigned[found];
        Assign(d, i, found);
        cells.unassigned[i] = 0;
        --a.remaining;
        a.progress.Step();
        a.heed.Turn();
    }
}

}  // namespace

void DetectClusters(TForm1& form, const ClusterDetectionSettings& settings, const std::string dataFile) {
    const RunSettings s = CheckSettings(form, settings);
    RequirePointList(form, s, dataFile);
    Heed heed(form);
    const int n = ReadPoints(form, dataFile, s, 0, heed);
    Det& d = form.st.Detection;
    d.CentresInCells = true;
    Assignment a(form, s, n, heed);
    GiveClusterSizes(form.st, s, n);
    heed.Turn();
    const int c = GrowClusters(a);
    JoinNearestClusters(a);
    GiveCentresToPoints(d, n);

    form.app.engine.ShowUnassignedPoints(form, std::to_string(a.remaining));
    d.ClusterCount = c;
    d.ClusterPointCount = n;
    ShowClusterMap(form, s.r);
    ChartsFitAndFile(form, s, n, a.hist, false, heed, dataFile);
}

void DetectClustersWithKnownParents(TForm1& form, const ClusterDetectionSettings& settings,
                                    const std::string dataFile) {
    State& st = form.st;
    const RunSettings s = CheckSettings(form, settings);
    RequirePointList(form, s, dataFile);
    const std::string parentsFile = st.Detection.KnownParentsFile;
    if (parentsFile.empty()) Refuse(form, "No parents file selected!");
    Heed heed(form);

    // The parents are read before the points are set up, so that a bad
    // parents file leaves the last detection whole.
    form.app.engine.RefreshParentsFiles(form);
    const ParentList parents = ReadParents(parentsFile, dataFile, heed);
    const int np = static_cast<int>(parents.x.size()) - 1;
    const int n = ReadPoints(form, dataFile, s, static_cast<std::size_t>(np), heed);
    Det& d = st.Detection;
    d.KnownParentsFile = parentsFile;
    d.CentresInCells = false;
    for (int p = 1; p <= np; ++p) {
        d.ClusterCentreX[p] = parents.x[p];
        d.ClusterCentreY[p] = parents.y[p];
    }
    d.ClusterCount = np;
    Assignment a(form, s, n, heed);
    GiveClusterSizes(st, s, n);
    heed.Turn();

    RunCells cells(a, np);
    const int c = GrowAtParents(a, cells, parents);
    JoinNearestParents(a, cells);
    int highest = 0;
    for (int i = 1; i <= n; ++i) highest = std::max(highest, d.PointClusterNr[i]);
    GiveCentresToPoints(d, n);
    form.app.engine.ShowUnassignedPoints(form, FormatInt(a.remaining, 3));
    form.app.engine.ShowClusterNumber(form, c);
    // Every cluster that holds points is listed and drawn.
    d.ClusterCount = std::max(c, highest);
    d.ClusterPointCount = n;
    ShowClusterMap(form, s.r);
    ChartsFitAndFile(form, s, n, a.hist, true, heed, dataFile);
}

void SaveParentsFile(TForm1& form) {
    State& st = form.st;
    const Det& d = st.Detection;
    if (d.ClusterBaseName.empty()) throw TessavoError(kNoParentsToSave);
    SavedTextFile out(d.ClusterBaseName + ".par", st.DataFileName);
    out.Real(st.XMin, 5, 2).Str("   ").Real(st.XMax, 5, 2).Str("  ");
    out.Real(st.YMin, 5, 2).Str("   ").Real(st.YMax, 5, 2).Str("  ").Int(d.ClusterCount, 6).Ln();
    for (int c = 1; c <= d.ClusterCount && static_cast<std::size_t>(c) < d.ClusterCentreX.size(); ++c) {
        out.Real(OutX(st, d, c, d.ClusterCentreX[c]), 8, 5).Str("  ");
        out.Real(OutY(st, d, c, d.ClusterCentreY[c]), 8, 5).Str("  1   0").Ln();
    }
    out.Close();
}

