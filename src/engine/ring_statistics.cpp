#include "engine/ring_statistics.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "engine/mask_from_pattern.h"
#include "engine/saved_realisations.h"
#include "engine/worker_pool.h"
#include "platform/pascal.h"
#include "platform/work_file.h"
#include "platform/work_turns.h"
#include "data/result_file.h"
#include "state/state.h"
#include "model/app.h"

void CountCellsPerRing(State& st) {
    const int R = st.RadMax;
    SetLength(st.CellsPerRing, static_cast<std::size_t>(std::max(0, R + 3)));
    if (R < 0) return;
    // Every offset within R counts in its class Trunc(d) and in every class
    // above it: the offsets per class over one quadrant, each with its mirror
    // images, then the running sum.
    std::vector<long long> inClass(static_cast<std::size_t>(R) + 1, 0);
    for (long long dx = 0; dx <= R; ++dx)
        for (long long dy = 0; dy <= R; ++dy) {
            const double d = std::sqrt(static_cast<double>(dx * dx + dy * dy));
            if (d > R) break;  // d grows with dy
            inClass[static_cast<std::size_t>(Trunc(d))] += (dx == 0 ? 1 : 2) * (dy == 0 ? 1 : 2);
        }
    long long within = 0;
    for (int k = 0; k <= R; ++k) {
        within += inClass[k];
        st.CellsPerRing[k] = static_cast<int>(within);
    }
}

void ComputeRingCircleStatistics(TForm1& form, const std::string& method) {
    EvaluateRingCircleStatistics(form, method, true);
}

// Evaluates with EvaluatingExchanged set, which stops the evaluation from writing its point file
// and its pattern file. The flag and DataFileName are put back on both ways out, also when an
// exception passes through, because later evaluations read the same State.
void ComputeExchangedStatistics(TForm1& form) {
    State& st = form.st;
    const std::string dataFile = st.DataFileName;
    st.EvaluatingExchanged = true;
    try {
        EvaluateRingCircleStatistics(form, st.MethodName, true);
    } catch (...) {
        st.EvaluatingExchanged = false;
        st.DataFileName = dataFile;
        throw;
    }
    st.EvaluatingExchanged = false;
    st.DataFileName = dataFile;
}

namespace {


// Only lengthens: an array that is already longer keeps its size, so loops over classes must stop
// at RadMax and not at size().
template <class V> void AtLeast(V& v, std::size_t n) {
    if (v.size() < n) SetLength(v, n);
}

// Cells are numbered from 1, so a grid of nx by ny cells needs nx + 1 columns of ny + 1 entries.
// Larger grids pass too. Rows are checked one by one since they may differ in length.
bool GridCovers(const Grid3<int>& g, int layers, int nx, int ny) {
    if (static_cast<int>(g.size()) < layers) return false;
    for (int l = 0; l < layers; ++l) {
        if (static_cast<int>(g[l].size()) < nx + 1) return false;
        for (int x = 0; x <= nx; ++x)
            if (static_cast<int>(g[l][x].size()) < ny + 1) return false;
    }
    return true;
}

template <class T> bool GridCovers(const Grid2<T>& g, int nx, int ny) {
    if (static_cast<int>(g.size()) < nx + 1) return false;
    for (int x = 0; x <= nx; ++x)
        if (static_cast<int>(g[x].size()) < ny + 1) return false;
    return true;
}

// Checks its layers with the two-dimensional overload; layers beyond the number asked for may be
// missing or short.
bool GridCovers(const Grid3<double>& g, int layers, int nx, int ny) {
    if (static_cast<int>(g.size()) < layers) return false;
    for (int l = 0; l < layers; ++l)
        if (!GridCovers(g[l], nx, ny)) return false;
    return true;
}

void WriteHeaderLine(WorkFile& f, int radMax, bool circle) {
    const std::string a = circle ? "K11(" : "O11(", b = circle ? "K12(" : "O12(";
    f.Str("x,y,");
    for (int r = 0; r <= radMax; ++r) f.Str(a + std::to_string(r) + "),");
    f.Str("  NNdist11,");
    for (int r = 0; r <= radMax; ++r) f.Str(b + std::to_string(r) + "),");
    f.Str("  NNdist12").Ln();
}

// Nearest-neighbour class: the first class holding a point, else RadMax + 1.
int NearestClass(const std::vector<double>& count, int radMax) {
    for (int r = 0; r <= radMax; ++r)
        if (count[r] > 0) return r;
    // This extra class is why the histograms of nearest classes need RadMax + 2 entries: with
    // RadMax 10, a point that sees no neighbour falls into class 11.
    return radMax + 1;
}

// The nearest classes travel with the text so that the threads only format, and the histograms are
// filled afterwards in one sequential loop.
struct PointLine {
    std::string text;
    int nn1 = 0, nn2 = 0;
};

// Formats one focal cell without a line end, which the caller adds for each copy. cellsPerRing is
// read for circles only, so for rings it may be empty; for circles it needs RadMax + 1 entries.
PointLine FormatPointLine(const RingLocalSums& s, int radMax, bool circle, const std::vector<int>& cellsPerRing) {
    PointLine p;
    p.nn1 = NearestClass(s.count1, radMax);
    p.nn2 = NearestClass(s.count2, radMax);
    std::string& t = p.text;
    // Per class there are two values of width 8 with a comma each, hence 18 characters. This is
    // only a reservation; longer text still fits.
    t.reserve(static_cast<std::size_t>(radMax + 1) * 18 + 40);
    t += FormatInt(s.x, 10) + ",";
    t += FormatInt(s.y, 10) + ",";
    auto values = [&](const std::vector<double>& count) {
        for (int r = 0; r <= radMax; ++r) {
            // A class without any visible study-area cell gives 0 instead of a division by zero.
            // For circles the density is scaled up to the full circle: 4 points in 10 visible
            // cells of a 13-cell circle give 0.4 * 13 = 5.2.
            double v = s.area[r] == 0 ? 0.0 : count[r] / s.area[r];
            if (circle) v = v * cellsPerRing[r];
            t += FormatReal(v, 8, 6);
            t += ",";
        }
    };
    values(s.count1);
    t += FormatInt(p.nn1, 3) + ",";
    values(s.count2);
    t += FormatInt(p.nn2, 3);
    return p;
}

// The result has the order of `local` whatever the number of threads, so the caller can pair
// lines[i] with local[i].
std::vector<PointLine> FormatPointLines(const std::vector<RingLocalSums>& local, int radMax, bool circle,
                                        const std::vector<int>& cellsPerRing) {
    std::vector<PointLine> lines(local.size());
    // At most one thread per 64 cells, so short lists are not split: 200 cells give no more than 3
    // threads, and fewer than 128 give one.
    const int threads =
        static_cast<int>(std::max<std::size_t>(1, std::min<std::size_t>(HardwareThreads(), local.size() / 64)));
    auto run = [&](int t) {
        // Thread t takes the cells t, t + threads, t + 2 * threads and so on. No two threads write
        // the same element and the vector keeps its size, so no lock is needed.
        for (std::size_t i = t; i < local.size(); i += threads) lines[i] = FormatPointLine(local[i], radMax, circle, cellsPerRing);
    };
    RunInParallel(threads, run);
    return lines;
}

void WriteTail(WorkFile& f, const Grid2<int>& hist, int radMax) {
    f.Ln().Ln();
    f.Str("distance, ");
    for (int r = 0; r <= radMax + 1; ++r) f.Int(r, 4).Str(",");
    f.Ln();
    f.Str(" NNdist distribution 11, ");
    for (int r = 0; r <= radMax + 1; ++r) f.Int(hist[0][r], 4).Str(",");
    f.Ln();
    f.Str(" NNdist distribution 12, ");
    for (int r = 0; r <= radMax + 1; ++r) f.Int(hist[1][r], 4).Str(",");
    f.Ln();
    for (int p = 0; p < 2; ++p) {
        f.Str(p == 0 ? " cum NNdist 11, " : " cum NNdist 12, ");
        long long sum = 0;
        for (int r = 0; r <= radMax + 1; ++r) {
            sum += hist[p][r];
            f.Int(sum, 4).Str(",");
        }
        f.Ln();
    }
    f.Ln();
}

constexpr const char* kPointFile = "temp_indO.dat";

constexpr const char* kNoData = "There are no pattern data to analyse: read a data file first.";

// The statistics of the first `classes` distance classes set to 0.
void ZeroStatistics(State& st, std::size_t classes) {
    // Grows the arrays if needed but clears just the first `classes` entries; whatever a longer
    // array holds behind them stays.
    for (auto* a : {&st.Stat11, &st.Stat12, &st.ResultArrayA, &st.ResultArrayB}) {
        AtLeast(*a, classes);
        std::fill(a->begin(), a->begin() + classes, 0.0);
    }
}

// The copy of the patterns, the per-simulation arrays and the progress bar.
void PrepareRunArrays(TForm1& form) {
    State& st = form.st;
    SetLength(st.PatternGridCopy, 2, static_cast<std::size_t>(std::max(0, st.GridNX + 1)),
              static_cast<std::size_t>(std::max(0, st.GridNY + 1)));
    const std::size_t sims = static_cast<std::size_t>(std::max(0, st.SimulationCount + 2));
    SetLength(st.SimAreaCells, sims);
    SetLength(st.SimPoints1, sims);
    SetLength(st.SimPoints2, sims);
    form.app.engine.ProgressStart(form, 0, 100, 0);
}

// The progress bar over the points of pattern 1, at its start.
void ProgressOverPoints(TForm1& form, double countPattern1) {
    form.app.engine.ProgressStart(form, 0, static_cast<int>(Trunc(countPattern1)), 0);
}

// One step of the progress bar per point of the focal cells.
void StepOverFocalPoints(TForm1& form, const RingSnapshot& snap) {
    long long points = 0;
    for (const RingFocalCell& f : snap.focal) points += std::max(0, f.points);
    form.app.engine.ProgressSteps(form, points);
}

// Ring areas and counts from zero, the statistics sized for `classes`.
void ClearRingSums(State& st, std::size_t classes) {
    AtLeast(st.RingArea, classes);
    // RingCount is never made shorter: the larger of its present length and `classes` is used for
    // both layers.
    SetLength(st.RingCount, 2, std::max(st.RingCount.empty() ? 0 : st.RingCount[0].size(), classes));
    for (auto* a : {&st.Stat11, &st.Stat12, &st.ResultArrayA, &st.ResultArrayB}) AtLeast(*a, classes);
    // The ring sums are cleared over their whole length, including classes beyond the present
    // RadMax. The statistics are only lengthened here and get their values in ComputeStatistics.
    std::fill(st.RingArea.begin(), st.RingArea.end(), 0.0);
    for (auto& layer : st.RingCount) std::fill(layer.begin(), layer.end(), 0.0);
}

// The precondition of all loops over cells: a usable RadMax, a grid of at least one cell, and both
// pattern layers and the mask large enough to be indexed up to [nx][ny].
bool HasPatternData(const State& st) {
    const int nx = st.GridNX, ny = st.GridNY;
    return st.RadMax >= 0 && nx >= 1 && ny >= 1 && GridCovers(st.PatternGrid, 2, nx, ny) &&
           GridCovers(st.StudyMask, nx, ny);
}

constexpr const char* kNoFocalPoint =
    "There is no point of pattern 1 in the analysed study area, so K(r) and L(r) cannot be computed.";

// Statistics from RingArea and RingCount: O11 and O12 of the rings, K and
// L - r of the circles. False when the circles have no focal point.
bool ComputeStatistics(State& st, bool circle) {
    const int radMax = st.RadMax;
    if (!circle) {
        for (int r = 0; r <= radMax; ++r) {
            // The ring statistic is a density, points seen divided by cells seen over all
            // evaluated focal points: 30 points in 600 cells give 0.05. A class that saw no cell
            // gives 0.
            st.Stat11[r] = st.RingArea[r] == 0 ? 0 : st.RingCount[0][r] / st.RingArea[r];
            st.Stat12[r] = st.RingArea[r] == 0 ? 0 : st.RingCount[1][r] / st.RingArea[r];
            st.ResultArrayA[r] = st.Stat11[r];
            st.ResultArrayB[r] = st.Stat12[r];
        }
        // The 1 goes to the result array alone; Stat11[0] keeps the plain density.
        if (st.OnePointPerCell) st.ResultArrayA[0] = st.ResultArrayA[0] + 1;
    }
    // One point is taken off because a focal point never sees itself: 101 points in 1000 cells
    // give 0.1. A positive count implies at least one study-area cell, so the tests also keep
    // StudyArea = 0 out of the division.
    st.Lambda1 = st.CountPattern1 > 1 ? (st.CountPattern1 - 1) / st.StudyArea : 0;
    st.Lambda2 = st.CountPattern2 > 0 ? st.CountPattern2 / st.StudyArea : 0;
    if (circle) {
        // Has to come before the divisions by n below. The false return makes the caller report
        // the failure and set the statistics to 0.
        if (st.DataCellCounter == 0) return false;
        const double n = st.DataCellCounter;
        // Circles start at class 1; the entries of class 0 are not written here.
        for (int r = 1; r <= radMax; ++r) {
            if (st.RingArea[r] == 0) {
                st.Stat11[r] = st.Stat12[r] = st.ResultArrayA[r] = st.ResultArrayB[r] = 0;
                continue;
            }
            st.Stat11[r] = st.Lambda1 == 0 ? 0 : (st.RingCount[0][r] / n) / st.Lambda1;
            st.Stat12[r] = st.Lambda2 == 0 ? 0 : (st.RingCount[1][r] / n) / st.Lambda2;
            // The mean visible area per focal point takes the place of the full circle area, which
            // allows for circles cut by the border. For r = 2, a mean of 2.6 points, Lambda1 = 0.1
            // and a = 13: K is 26, and the result is 2 * (sqrt(26 / 13) - 1), about 0.83. It is 0
            // where K equals the area.
            const double a = st.RingArea[r] / n;
            st.ResultArrayA[r] = r * (std::sqrt(st.Stat11[r] / a) - 1);
            st.ResultArrayB[r] = r * (std::sqrt(st.Stat12[r] / a) - 1);
        }
    }
    return true;
}

// The first cell, if any, whose intensity would divide by zero or flip a sign.
bool FindBadIntensity(const State& st, int lo, int hiX, int hiY, bool weight2, int& bx, int& by) {
    for (int x = lo; x <= hiX; ++x)
        for (int y = lo; y <= hiY; ++y) {
            if (st.StudyMask[x][y] != 1) continue;
            const int c1 = st.PatternGridCopy[0][x][y], c2 = st.PatternGridCopy[1][x][y];
            // Written as "not above 0" so that a NaN is caught as well. Pattern 1 is checked even
            // when only pattern 2 is weighted; pattern 2 is checked only when it is weighted and
            // the cell has no negative pattern-1 count.
            const bool bad = (c1 > 0 && !(st.Intensity[0][x][y] > 0)) ||
                             (weight2 && c1 >= 0 && c2 > 0 && !(st.Intensity[1][x][y] > 0));
            if (bad) {
                bx = x;
                by = y;
                return true;
            }
        }
    return false;
}

// The copy of the patterns (every cell of the rectangle in the study area
// when wholeRectangle) with the range of pattern 1 over all cells; in the
// analysed rectangle the study area and the points of both patterns.
void CopyPatternsAndCount(State& st, bool wholeRectangle, int margin) {
    const int nx = st.GridNX, ny = st.GridNY;
    for (int x = 1; x <= nx; ++x)
        for (int y = 1; y <= ny; ++y) {
            st.PatternGridCopy[0][x][y] = st.PatternGrid[0][x][y];
            st.PatternGridCopy[1][x][y] = st.PatternGrid[1][x][y];
            if (wholeRectangle) st.StudyMask[x][y] = 1;
            const int v = st.PatternGridCopy[0][x][y];
            if (v != -1 && v < st.DataMin) st.DataMin = v;
            if (v > st.DataMax) st.DataMax = v;
        }
    const int lo = margin + 1, hiX = nx - margin, hiY = ny - margin;
    for (int x = lo; x <= hiX; ++x)
        for (int y = lo; y <= hiY; ++y) {
            if (st.StudyMask[x][y] != 1) continue;
            st.StudyArea += 1;
            if (st.PatternGridCopy[0][x][y] > 0) st.CountPattern1 += st.PatternGridCopy[0][x][y];
            if (st.PatternGridCopy[1][x][y] > 0) st.CountPattern2 += st.PatternGridCopy[1][x][y];
        }
}

// The line of each focal point in the point statistics file, as often as its
// cell has points, and the nearest-neighbour classes counted in nnHist. The
// lines are formatted while the window turns.
void WritePointLines(State& st, WorkFile& f, const std::vector<RingLocalSums>& local, int radMax, bool circle,
                     Grid2<int>& nnHist) {
    const int index = st.SimulationIndex;
    if (circle && static_cast<int>(st.CellsPerRing.size()) < radMax + 1) CountCellsPerRing(st);
    std::vector<PointLine> lines;
    const std::vector<int> cellsPerRing = st.CellsPerRing;  // a handler at a turn may size it again
    WhileTurning([&] { lines = FormatPointLines(local, radMax, circle, cellsPerRing); });
    st.SimulationIndex = index;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int copies = local[i].copies;
        for (int c = 0; c < copies; ++c) f.Str(lines[i].text).Ln();
        nnHist[0][lines[i].nn1] += copies;
        nnHist[1][lines[i].nn2] += copies;
    }
}

}  // namespace

void EvaluateRingCircleStatistics(TForm1& form, const std::string& method, bool readSettings, RingCoreOptions core) {
    State& st = form.st;
    const bool circle = method == "Ripley";
    const bool observed = st.SimulationIndex == 0;
    // The files of an evaluation hold the patterns in the order the user
    // sees; the exchanged evaluation of random labelling writes none.
    const bool ownFiles = !st.EvaluatingExchanged;

    // The point statistics file of the observed data: a new file, in place
    // of the earlier one once it is complete and its run has ended.
    std::optional<RunFilesScope> files;
    WorkFile* indO = nullptr;
    if (observed && ownFiles) {
        files.emplace(st.WorkFiles);
        indO = &st.WorkFiles.Open(kPointFile);
        WriteHeaderLine(*indO, st.RadMax, circle);
    }

    // Settings as the window holds them now.
    if (readSettings) form.app.engine.ReadFormSettings(form);

    const int nx = st.GridNX, ny = st.GridNY, radMax = st.RadMax;
    const std::size_t classes = static_cast<std::size_t>(std::max(0, radMax + 1));

    // Stops the evaluation with a message: statistics 0, MessageResult the answer.
    auto fail = [&](const std::string& text) {
        form.app.engine.ProgressDone(form, false);
        ZeroStatistics(st, classes);
        if (indO) {
            st.WorkFiles.Abandon(kPointFile);
            files->Finish();
        }
        st.MessageResult = form.MessageBox(text, kErrorCaption, MB_OK);
    };

    // Copy and per-simulation arrays; the progress bar.
    PrepareRunArrays(form);

    if (!HasPatternData(st)) {
        fail(kNoData);
        return;
    }

    // Sums from zero, the copy of the patterns, the study area.
    ClearRingSums(st, classes);
    Grid2<int> nnHist(2, std::vector<int>(classes + 1, 0));
    st.CountPattern1 = st.CountPattern2 = st.StudyArea = 0;
    st.DataCellCounter = 0;
    st.DataMax = 0;
    st.DataMin = 1e19;
    if (st.NullModel == "ferolt") MaskFromPattern1(st);
    const RingStatisticsSettings window = form.app.engine.ReadRingStatisticsSettings(form);
    const int margin = st.ShapeEdgeCorrection == "smaller" ? st.ObjectMargin : 0;
    const int lo = margin + 1, hiX = nx - margin, hiY = ny - margin;
    CopyPatternsAndCount(st, window.wholeRectangle, margin);
    if (observed && ownFiles) st.ObservedCountPattern2 = st.CountPattern2;
    ProgressOverPoints(form, st.CountPattern1);

    // Weights of the inhomogeneous statistics (observed data only).
    const bool weight1 = window.weightPattern1, weight2 = window.weightPattern2;
    const bool weighted = st.InhomogeneousMode && observed && (weight1 || weight2);
    if (weighted) {
        if (!GridCovers(st.Intensity, weight2 ? 2 : 1, nx, ny)) {
            fail("The inhomogeneous statistics need an intensity for every cell: read the intensity file first.");
            return;
        }
        int bx = 0, by = 0;
        if (FindBadIntensity(st, lo, hiX, hiY, weight2, bx, by)) {
            fail("The intensity must be above 0 in every cell with points of a weighted pattern, but it is not in "
                 "cell x = " + std::to_string(bx) + ", y = " + std::to_string(by) +
                 ". The inhomogeneous statistics cannot be computed.");
            return;
        }
    }

    // Focal points: the subsample draws in order, then the counting.
    RingSnapshot snap = MakeRingSnapshot(st.PatternGridCopy, st.StudyMask, nx, ny, margin);
    if (weighted) SetRingWeights(snap, st.Intensity, weight1, weight2);
    DrawSubsample(snap, st.Rand);
    const RingClassRule rule{radMax, st.RingWidth, circle, window.alternativeCircle};
    core.localSums = observed;
    // The counting of a large grid takes its time: the window turns meanwhile.
    // A Stop at these turns is kept in StopRequested: the index says which
    // evaluation this is.
    RingCounts counts;
    const int index = st.SimulationIndex;
    WhileTurning([&] { counts = CountRingsAndCircles(snap, rule, core); });
    for (std::size_t k = 0; k < classes; ++k) {
        st.RingArea[k] = counts.area[k];
        st.RingCount[0][k] = counts.count1[k];
        st.RingCount[1][k] = counts.count2[k];
    }
    st.SimulationIndex = index;
    st.DataCellCounter = counts.evaluatedPoints;
    if (indO) WritePointLines(st, *indO, counts.local, radMax, circle, nnHist);
    StepOverFocalPoints(form, snap);
    form.app.engine.ProgressDone(form, false);

    if (!ComputeStatistics(st, circle)) {
        fail(kNoFocalPoint);
        return;
    }

    if (ownFiles) SaveNullModelPattern(form, st.SimulationIndex);

    // The tail of the point statistics file and its settings block.
    if (indO) {
        WriteTail(*indO, nnHist, radMax);
        st.OutputBaseName = "temp_indO";
        indO->Str(ResultFileText(st, ResultFileMode::SettingsBlock));
        st.WorkFiles.Complete(kPointFile);
        files->Finish();
    }

    form.app.engine.ZoomPatternMap(form, std::min(nx, ny));
}

namespace {
// A new evaluation under the run's settings, its snapshot set to the
// analysed rectangle; false (with the failure set) when there are no pattern
// data.
bool StartRingEvaluation(const State& st, const RingRunSettings& settings, RingEvaluation& ev) {
    // A reused object starts from default values, so no cells, counts or failure of an earlier
    // evaluation remain.
    ev = RingEvaluation{};
    ev.circle = settings.rule.circle;
    ev.rule = settings.rule;
    if (!HasPatternData(st)) {
        ev.failure = kNoData;
        return false;
    }
    RingSnapshot& s = ev.snap;
    s.nx = st.GridNX;
    s.ny = st.GridNY;
    s.xLo = s.yLo = settings.margin + 1;
    s.xHi = st.GridNX - settings.margin;
    s.yHi = st.GridNY - settings.margin;
    // One entry more than columns: column i owns the entries from start[i] up to, but not
    // including, start[i + 1]. With an oversized margin a single 0 is left.
    const int cols = std::max(0, s.xHi - s.xLo + 1);
    s.pointStart.assign(cols + 1, 0);
    s.invalidStart.assign(cols + 1, 0);
    return true;
}
}  // namespace

RingRunSettings RingSettingsNow(TForm1& form, const std::string& method) {
    const State& st = form.st;
    RingRunSettings r;
    r.rule = RingClassRule{st.RadMax, st.RingWidth, method == "Ripley",
                           form.app.engine.ReadRingStatisticsSettings(form).alternativeCircle};
    r.margin = st.ShapeEdgeCorrection == "smaller" ? st.ObjectMargin : 0;
    return r;
}

// Fills ev from the present patterns, through the list of occupied cells when there is one and by
// a scan of the grid otherwise. Without pattern data it stores the failure in ev and draws
// nothing. It advances the State's generator, so the order of these calls decides which subsample
// an evaluation gets.
void PrepareRingEvaluation(TForm1& form, const RingRunSettings& settings, RingEvaluation& ev,
                           RingMaskCells* maskCells) {
    // Without maskCells, with a negative margin, or when OccupiedCellsNow returns null, the full
    // scan below is used.
    if (maskCells && settings.margin >= 0)
        if (const std::vector<OccupiedCell>* cells = OccupiedCellsNow(form.st)) {
            PrepareRingEvaluationFromCells(form, settings, ev, *cells, *maskCells);
            return;
        }
    const State& st = form.st;
    if (!StartRingEvaluation(st, settings, ev)) return;
    const int nx = st.GridNX, ny = st.GridNY;
    const int margin = settings.margin;
    const int lo = margin + 1, hiX = nx - margin, hiY = ny - margin;

    // One pass: the range of pattern 1 over all cells; in the analysed
    // rectangle the study area, the points, and the snapshot's cells.
    RingSnapshot& s = ev.snap;
    int dataMin = 0, dataMax = 0;
    bool anyMin = false;
    long long area = 0, count1 = 0, count2 = 0;
    for (int x = 1; x <= nx; ++x) {
        const std::vector<int>& p1 = st.PatternGrid[0][x];
        const std::vector<int>& p2 = st.PatternGrid[1][x];
        const std::vector<std::uint8_t>& m = st.StudyMask[x];
        const bool column = x >= lo && x <= hiX;
        const int* q1 = p1.data();
        const int* q2 = p2.data();
        const std::uint8_t* mk = m.data();
        for (int y = 1; y <= ny; ++y) {
            const int v = q1[y];
            // Most cells: empty, in the study area and the rectangle.
            if ((v | q2[y]) == 0 && mk[y] == 1 && column && y >= lo && y <= hiY) {
                // The bitwise OR is 0 only when both counts are 0. Such a cell cannot raise a
                // maximum that starts at 0, and it matters to the minimum only while that is unset
                // or above 0. It gets no entry in the snapshot, which lists just partners with
                // points and cells that are no partner.
                if (!anyMin || dataMin > 0) {
                    dataMin = 0;
                    anyMin = true;
                }
                ++area;
                continue;
            }
            if (v != -1 && (!anyMin || v < dataMin)) {
                dataMin = v;
                anyMin = true;
            }
            if (v > dataMax) dataMax = v;
            // The range above covers the whole grid; everything below concerns the analysed
            // rectangle only.
            if (!column || y < lo || y > hiY) continue;
            const int c2 = p2[y];
            // The area and the list of invalid cells follow different rules. A mask cell with
            // counts -1 and 3 adds 1 to the area and 3 to count2, yet it is no partner and goes to
            // invalidY.
            if (m[y] == 1) {
                ++area;
                if (v > 0) count1 += v;
                if (c2 > 0) count2 += c2;
            }
            if (m[y] != 1 || v < 0) {
                s.invalidY.push_back(y);
                continue;
            }
            if (v > 0 || c2 > 0) s.points.push_back({y, v, c2});
            if (v > 0) {
                // All points count as evaluated at first; DrawSubsample sets the final number.
                s.focal.push_back({x, y, v, v});
                s.countPattern1 += v;
            }
        }
        if (column) {
            // Closes the column: its end is the start of the next one. With lo = 6, column 6
            // writes entry 1.
            s.pointStart[x - lo + 1] = static_cast<int>(s.points.size());
            s.invalidStart[x - lo + 1] = static_cast<int>(s.invalidY.size());
        }
    }
    // DataMin starts at 1e19 and DataMax at 0, as in the whole evaluation.
    ev.dataMin = anyMin && dataMin < 1e19 ? dataMin : 1e19;
    ev.dataMax = std::max(0, dataMax);
    ev.studyArea = static_cast<double>(area);
    ev.countPattern1 = static_cast<double>(count1);
    ev.countPattern2 = static_cast<double>(count2);
    // Comes last because it goes through the finished list of focal cells.
    DrawSubsample(s, form.st.Rand);
}

namespace {

// The mask's share of the analysed rectangle: its area and, column by
// column, its cells outside the study area.
void MakeMaskCells(const State& st, int margin, RingMaskCells& base) {
    const int nx = st.GridNX, ny = st.GridNY;
    const int lo = margin + 1, hiX = nx - margin, hiY = ny - margin;
    const int cols = std::max(0, hiX - lo + 1);
    base = RingMaskCells{};
    base.made = OccupiedCellsNowMoment(st);
    base.nx = nx;
    base.ny = ny;
    base.margin = margin;
    base.invalidStart.assign(cols + 1, 0);
    for (int x = lo; x <= hiX; ++x) {
        const std::uint8_t* m = st.StudyMask[x].data();
        for (int y = lo; y <= hiY; ++y) {
            if (m[y] == 1)
                ++base.area;
            else
                base.invalidY.push_back(y);
        }
        base.invalidStart[x - lo + 1] = static_cast<int>(base.invalidY.size());
    }
    base.valid = true;
}

bool MaskCellsHold(const State& st, int margin, const RingMaskCells& base) {
    const OccupiedCellsMoment now = OccupiedCellsNowMoment(st);
    return base.valid && now.run != 0 && base.made == now && base.nx == st.GridNX && base.ny == st.GridNY &&
           base.margin == margin;
}

// The snapshot from the listed cells and the mask's share alone: a listed
// cell of the rectangle is outside the study area when the share lists it.
void SnapshotFromCells(RingEvaluation& ev, const std::vector<OccupiedCell>& cells, const RingMaskCells& base, int nx,
                       int ny, int margin) {
    const int lo = margin + 1, hiX = nx - margin, hiY = ny - margin;
    RingSnapshot& s = ev.snap;
    s.invalidY.reserve(base.invalidY.size());
    s.points.reserve(cells.size());
    s.focal.reserve(cells.size());

    // The range of pattern 1 over all cells: a cell outside the list holds 0.
    int dataMin = 0, dataMax = 0;
    bool anyMin = static_cast<long long>(cells.size()) < static_cast<long long>(nx) * ny;
    auto range = [&](int v) {
        if (v != -1 && (!anyMin || v < dataMin)) {
            dataMin = v;
            anyMin = true;
        }
        if (v > dataMax) dataMax = v;
    };
    long long count1 = 0, count2 = 0;
    const std::size_t n = cells.size();
    std::size_t i = 0;
    for (; i < n && cells[i].x < lo; ++i) range(cells[i].count[0]);
    for (int x = lo; x <= hiX; ++x) {
        int b = base.invalidStart[x - lo];
        const int bEnd = base.invalidStart[x - lo + 1];
        for (; i < n && cells[i].x == x; ++i) {
            const int y = cells[i].y;
            const int v = cells[i].count[0];
            range(v);
            if (y < lo || y > hiY) continue;
            const int c2 = cells[i].count[1];
            while (b < bEnd && base.invalidY[b] < y) s.invalidY.push_back(base.invalidY[b++]);
            if (b < bEnd && base.invalidY[b] == y) continue;  // among the mask's cells outside
            if (v > 0) count1 += v;
            if (c2 > 0) count2 += c2;
            if (v < 0) {
                s.invalidY.push_back(y);
                continue;
            }
            if (v > 0 || c2 > 0) s.points.push_back({y, v, c2});
            if (v > 0) {
                s.focal.push_back({x, y, v, v});
                s.countPattern1 += v;
            }
        }
        while (b < bEnd) s.invalidY.push_back(base.invalidY[b++]);
        s.pointStart[x - lo + 1] = static_cast<int>(s.points.size());
        s.invalidStart[x - lo + 1] = static_cast<int>(s.invalidY.size());
    }
    for (; i < n; ++i) range(cells[i].count[0]);
    ev.dataMin = anyMin ? dataMin : 1e19;
    ev.dataMax = std::max(0, dataMax);
    ev.studyArea = static_cast<double>(base.area);
    ev.countPattern1 = static_cast<double>(count1);
    ev.countPattern2 = static_cast<double>(count2);
}

}  // namespace

void PrepareRingEvaluationFromCells(TForm1& form, const RingRunSettings& settings, RingEvaluation& ev,
                                    const std::vector<OccupiedCell>& cells, RingMaskCells& base) {
    const State& st = form.st;
    if (!StartRingEvaluation(st, settings, ev)) return;
    // The mask's share, made again when the mask may have changed.
    if (!MaskCellsHold(st, settings.margin, base)) MakeMaskCells(st, settings.margin, base);
    SnapshotFromCells(ev, cells, base, st.GridNX, st.GridNY, settings.margin);
    DrawSubsample(ev.snap, form.st.Rand);
}

// What a worker makes the snapshot of a realisation from.
struct RingCellsSource {
    // The values set, with the layers exchanged when `exchanged`.
    std::shared_ptr<const std::vector<OccupiedCells::Placed>> placed;
    bool exchanged = false;
    std::vector<OccupiedCell> kept[2];
    bool keeps[2] = {false, false};
    int nx = 0, ny = 0, margin = 0;
    std::shared_ptr<const RingMaskCells> mask;
    Generator rand;        // at the first subsample draw
    long long draws = 0;   // the subsample draws: the points of pattern 1 of the focal cells
};

bool PrepareRingEvaluationForWorker(TForm1& form, const RingRunSettings& settings, RingEvaluation& ev,
                                    std::shared_ptr<const RingMaskCells>& maskCells) {
    State& st = form.st;
    const int margin = settings.margin;
    if (margin < 0 || !OccupiedCellsHold(st)) return false;
    const OccupiedCells& o = st.Occupied;
    const int nx = st.GridNX, ny = st.GridNY;
    const int lo = margin + 1, hiX = nx - margin, hiY = ny - margin;
    if (!HasPatternData(st)) return false;
    if (!maskCells || !MaskCellsHold(st, margin, *maskCells)) {
        auto made = std::make_shared<RingMaskCells>();
        MakeMaskCells(st, margin, *made);
        maskCells = std::move(made);
    }
    // A cell of the rectangle is in the study area unless the mask's share
    // lists it, as the snapshot reads it.
    const RingMaskCells& base = *maskCells;
    auto focal = [&](int x, int y) {
        if (x < lo || x > hiX || y < lo || y > hiY) return false;
        const auto begin = base.invalidY.begin() + base.invalidStart[x - lo];
        const auto end = base.invalidY.begin() + base.invalidStart[x - lo + 1];
        return !std::binary_search(begin, end, y);
    };
    // The subsample draws, one per point of pattern 1 in a focal cell: from
    // the values set (each above 0, so every cell they reach is a cell of
    // pattern 1) or from the cells of the layer kept.
    long long draws = 0;
    const std::vector<OccupiedCell>* kept0 = KeptLayerCells(st, 0);
    if (o.zero[0]) {
        // Without a branch on the layer: the layers of the values set follow
        // no order. Every cell of the grid is focal without a margin or a
        // cell outside the study area.
        const bool everyCell = lo == 1 && hiX == nx && hiY == ny && base.invalidY.empty();
        for (const OccupiedCells::Placed& p : o.placed) {
            const long long first = 1 - static_cast<long long>(p.key & 1);
            if ((first & static_cast<long long>(p.value <= 0)) != 0) return false;
            const int x = CellKeyX(p.key), y = CellKeyY(p.key);
            const bool inside = everyCell ? x >= 1 && x <= nx && y >= 1 && y <= ny : focal(x, y);
            draws += first * p.value * static_cast<long long>(inside);
        }
    } else {
        if (!kept0) return false;
        for (const OccupiedCell& c : *kept0)
            if (c.count[0] > 0 && focal(c.x, c.y)) draws += c.count[0];
    }
    const std::vector<OccupiedCell>* kept1 = KeptLayerCells(st, 1);
    if (!o.zero[1] && !kept1) return false;
    StartRingEvaluation(st, settings, ev);
    auto source = std::make_shared<RingCellsSource>();
    // Both layers set from 0: the copy made for the other order of the same
    // realisation serves, its layers exchanged as often as since then.
    OccupiedCells& own = st.Occupied;
    if (!(!kept0 && !kept1 && own.placedCopy && own.copyRealisation == own.realisation &&
          own.placedCopy->size() == own.placed.size())) {
        own.placedCopy = std::make_shared<const std::vector<OccupiedCells::Placed>>(own.placed);
        own.copyRealisation = own.realisation;
        own.copyExchanges = own.exchanges;
    }
    source->placed = own.placedCopy;
    source->exchanged = ((own.exchanges - own.copyExchanges) & 1) != 0;
    if (kept0) source->kept[0] = *kept0;
    if (kept1) source->kept[1] = *kept1;
    source->keeps[0] = kept0 != nullptr;
    source->keeps[1] = kept1 != nullptr;
    source->nx = nx;
    source->ny = ny;
    source->margin = margin;
    source->mask = maskCells;
    source->rand = st.Rand;
    source->draws = draws;
    st.Rand.Skip(static_cast<std::uint64_t>(draws));
    ev.source = std::move(source);
    return true;
}

namespace {

// The snapshot of an evaluation prepared for a worker, made here.
void SnapshotFromSource(RingEvaluation& ev) {
    if (!ev.source) return;
    const RingCellsSource& from = *ev.source;
    std::vector<OccupiedCell> cells;
    JoinOccupiedCells(*from.placed, from.keeps[0] ? &from.kept[0] : nullptr, from.keeps[1] ? &from.kept[1] : nullptr,
                      from.nx, from.ny, cells);
    if (from.exchanged)
        for (OccupiedCell& c : cells) std::swap(c.count[0], c.count[1]);
    SnapshotFromCells(ev, cells, *from.mask, from.nx, from.ny, from.margin);
    Generator rand = from.rand;
    DrawSubsample(ev.snap, rand);
    if (static_cast<long long>(ev.snap.countPattern1) != from.draws)
        throw std::logic_error("the subsample draws of a realisation were not those foreseen");
    ev.source.reset();
}

bool EveryFocalPointEvaluated(const RingSnapshot& s) {
    for (const RingFocalCell& f : s.focal)
        if (f.evaluated != f.points) return false;
    return true;
}

bool SameRectangleAndPartners(const RingSnapshot& a, const RingSnapshot& b) {
    return a.nx == b.nx && a.ny == b.ny && a.xLo == b.xLo && a.xHi == b.xHi && a.yLo == b.yLo && a.yHi == b.yHi &&
           a.pointStart == b.pointStart && a.invalidStart == b.invalidStart && a.invalidY == b.invalidY &&
           a.points.size() == b.points.size();
}

// Whether b holds the cells of a with the two patterns exchanged, none
// negative.
bool SameCellsExchanged(const RingSnapshot& a, const RingSnapshot& b) {
    if (!SameRectangleAndPartners(a, b)) return false;
    for (std::size_t i = 0; i < a.points.size(); ++i) {
        const RingPointCell &p = a.points[i], &q = b.points[i];
        if (p.y != q.y || p.count1 < 0 || p.count2 < 0 || q.count1 != p.count2 || q.count2 != p.count1) return false;
    }
    return true;
}

// Whether `all` holds the points of both patterns of a as pattern 1.
bool HoldsAllPointsOf(const RingSnapshot& all, const RingSnapshot& a) {
    if (!SameRectangleAndPartners(a, all)) return false;
    for (std::size_t i = 0; i < a.points.size(); ++i) {
        const RingPointCell &p = a.points[i], &q = all.points[i];
        if (p.y != q.y || q.count2 != 0 || static_cast<long long>(q.count1) != static_cast<long long>(p.count1) + p.count2)
            return false;
    }
    return true;
}

// The snapshot of a with the points of both patterns as pattern 1 (none
// negative), every one of them a focal point evaluated.
RingSnapshot AllPointsSnapshot(const RingSnapshot& a) {
    RingSnapshot s;
    s.nx = a.nx;
    s.ny = a.ny;
    s.xLo = a.xLo;
    s.xHi = a.xHi;
    s.yLo = a.yLo;
    s.yHi = a.yHi;
    s.pointStart = a.pointStart;
    s.invalidStart = a.invalidStart;
    s.invalidY = a.invalidY;
    s.points.reserve(a.points.size());
    s.focal.reserve(a.points.size());
    const int cols = static_cast<int>(a.pointStart.size()) - 1;
    for (int col = 0; col < cols; ++col)
        for (int i = a.pointStart[col]; i < a.pointStart[col + 1]; ++i) {
            const RingPointCell& p = a.points[i];
            const int m = p.count1 + p.count2;
            s.points.push_back({p.y, m, 0});
            if (m > 0) {
                s.focal.push_back({a.xLo + col, p.y, m, m});
                s.countPattern1 += m;
            }
        }
    return s;
}

// A whole number held exactly in a double.
bool Whole(double v, std::int64_t& out) {
    if (!(std::fabs(v) < 9007199254740992.0) || v != std::trunc(v)) return false;
    out = static_cast<std::int64_t>(v);
    return true;
}

std::atomic<bool> g_deriveExchanged{true};
std::atomic<long long> g_derivations{0};
std::atomic<long long> g_fromAllPoints{0};

std::uint64_t CellKey(int x, int y) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) | static_cast<std::uint32_t>(y);
}

}  // namespace

// The sums of all points around all points, kept for the evaluations of a run.
struct LabellingSums {
    struct All {
        RingClassRule rule;
        RingSnapshot snap;
        RingCounts counts;
    };
    // Around one point of each cell of all points, the other points of both
    // patterns per class, as differences from class to class (the classes
    // are their running sums).
    struct Around {
        RingClassRule rule;
        RingSnapshot snap;  // of all points
        int classes = 0;
        std::vector<std::uint64_t> cells;  // (x << 32) | y, ascending
        std::vector<std::int16_t> diff;    // [cell * classes + class]
    };
    std::mutex mutex;
    std::shared_ptr<const All> latest;
    std::shared_ptr<const Around> around;
    std::shared_ptr<const RingSnapshot> aroundRefused;  // all points whose sums could not be had
};

std::shared_ptr<LabellingSums> MakeLabellingSums() { return std::make_shared<LabellingSums>(); }

void SetExchangedCountsDerived(bool derived) { g_deriveExchanged = derived; }
long long ExchangedCountsDerivations() { return g_derivations.load(); }
long long LabelledCountsFromAllPoints() { return g_fromAllPoints.load(); }

namespace {

// Those of the points of `first`: the latest kept when they are its points,
// else counted now (once for every thread that asks meanwhile).
std::shared_ptr<const LabellingSums::All> AllPointSums(LabellingSums& sums, const RingEvaluation& first,
                                                         RingCoreOptions core) {
    const std::lock_guard<std::mutex> lock(sums.mutex);
    if (sums.latest && sums.latest->rule == first.rule && HoldsAllPointsOf(sums.latest->snap, first.snap))
        return sums.latest;
    auto all = std::make_shared<LabellingSums::All>();
    all->rule = first.rule;
    all->snap = AllPointsSnapshot(first.snap);
    core.localSums = false;
    all->counts = CountRingsAndCircles(all->snap, all->rule, core);
    sums.latest = all;
    return all;
}

// The sums of `second` from those of `first` and of all points: false when
// one of them is no whole number held exactly.
bool DeriveExchangedCounts(const RingCounts& first, const RingCounts& all, const RingSnapshot& secondSnap,
                           RingCounts& out) {
    const std::size_t K = all.area.size();
    if (K == 0 || first.area.size() != K || first.count1.size() != K || first.count2.size() != K ||
        all.count1.size() != K)
        return false;
    RingCounts r;
    r.area.resize(K);
    r.count1.resize(K);
    r.count2.resize(K);
    for (std::size_t k = 0; k < K; ++k) {
        std::int64_t a1, n11, n12, aAll, nAll;
        if (!Whole(first.area[k], a1) || !Whole(first.count1[k], n11) || !Whole(first.count2[k], n12) ||
            !Whole(all.area[k], aAll) || !Whole(all.count1[k], nAll))
            return false;
        // Around the points of pattern 2: the area around all points less
        // that around pattern 1; pattern 1 as pattern 1 sees pattern 2 (the
        // pairs are the same); pattern 2 as all points see all points less
        // the pairs with a point of pattern 1.
        r.area[k] = static_cast<double>(aAll - a1);
        r.count1[k] = static_cast<double>(nAll - n11 - 2 * n12);
        r.count2[k] = static_cast<double>(n12);
    }
    long long evaluated = 0;
    for (const RingFocalCell& f : secondSnap.focal) evaluated += f.evaluated;
    r.evaluatedPoints = static_cast<int>(evaluated);
    out = std::move(r);
    return true;
}

// The other points around one point of each cell of `all` (every count at
// least 0), pair by pair with the classes of the offset table: each pair of
// cells once, from a column to itself and to the columns to its right within
// reach; false when a difference leaves 16 bits.
bool CountAround(const RingSnapshot& all, const RingOffsetTable& t, LabellingSums::Around& out) {
    const int K = t.classes, R = t.R, side = t.side;
    const int W = static_cast<int>(all.pointStart.size()) - 1;
    const std::size_t stride = static_cast<std::size_t>(K) + 1;
    out.classes = K;
    out.cells.clear();
    out.diff.clear();
    // The differences of every cell of points (at most all points each: 32 bits).
    std::vector<std::int32_t> rows(all.points.size() * stride, 0);
    auto add = [&](std::size_t cell, const RingOffsetTable::Range& r, std::int32_t m) {
        if (r.first > r.last) return;
        std::int32_t* d = rows.data() + cell * stride;
        d[r.first] += m;
        d[r.last + 1] -= m;
    };
    const RingOffsetTable::Range* centre = t.range.data() + static_cast<std::size_t>(R) * side + R;
    for (int u = 0; u < W; ++u) {
        const int uBegin = all.pointStart[u], uEnd = all.pointStart[u + 1];
        for (int i = uBegin; i < uEnd; ++i)
            if (all.points[i].count1 > 1) add(static_cast<std::size_t>(i), centre[0], all.points[i].count1 - 1);
        for (int v = u; v <= std::min(W - 1, u + R); ++v) {
            const int dx = v - u, b = std::max(t.band[dx + R], t.band[R - dx]);
            if (b < 0) continue;
            // Seen from u at (dx, dy), from v at (-dx, -dy).
            const RingOffsetTable::Range* fromU = t.range.data() + static_cast<std::size_t>(dx + R) * side + R;
            const RingOffsetTable::Range* fromV = t.range.data() + static_cast<std::size_t>(R - dx) * side + R;
            const int end = all.pointStart[v + 1];
            int from = all.pointStart[v];
            for (int i = uBegin; i < uEnd; ++i) {
                const RingPointCell& c = all.points[i];
                while (from < end && all.points[from].y < c.y - b) ++from;
                for (int j = dx == 0 ? std::max(from, i + 1) : from; j < end && all.points[j].y <= c.y + b; ++j) {
                    const RingPointCell& q = all.points[j];
                    const int dy = q.y - c.y;
                    add(static_cast<std::size_t>(i), fromU[dy], q.count1);
                    add(static_cast<std::size_t>(j), fromV[-dy], c.count1);
                }
            }
        }
    }
    // The classes are the running sums of the first K differences.
    for (int u = 0; u < W; ++u)
        for (int i = all.pointStart[u]; i < all.pointStart[u + 1]; ++i) {
            if (all.points[i].count1 <= 0) continue;
            out.cells.push_back(CellKey(all.xLo + u, all.points[i].y));
            const std::int32_t* d = rows.data() + static_cast<std::size_t>(i) * stride;
            for (int k = 0; k < K; ++k) {
                if (d[k] < INT16_MIN || d[k] > INT16_MAX) return false;
                out.diff.push_back(static_cast<std::int16_t>(d[k]));
            }
        }
    return true;
}

// Whether no point count of the snapshot is negative.
bool NoNegativeCounts(const RingSnapshot& s) {
    for (const RingPointCell& p : s.points)
        if (p.count1 < 0 || p.count2 < 0) return false;
    return true;
}

// The sums around each cell of the points of `ev`: the latest kept when they
// are its points, else made now (once for every thread that asks meanwhile)
// and checked against the count of all points around all points; nullptr
// when they cannot be had.
std::shared_ptr<const LabellingSums::Around> AroundSums(LabellingSums& sums, const RingEvaluation& ev,
                                                       RingCoreOptions core) {
    const std::lock_guard<std::mutex> lock(sums.mutex);
    if (sums.around && sums.around->rule == ev.rule && HoldsAllPointsOf(sums.around->snap, ev.snap))
        return sums.around;
    if (sums.aroundRefused && HoldsAllPointsOf(*sums.aroundRefused, ev.snap)) return nullptr;
    auto around = std::make_shared<LabellingSums::Around>();
    around->rule = ev.rule;
    around->snap = AllPointsSnapshot(ev.snap);
    const std::shared_ptr<const RingOffsetTable> table = GetRingOffsetTable(ev.rule);
    bool ok = table->classes > 0 && CountAround(around->snap, *table, *around);
    if (ok) {
        // The sums around every point of all points, added up, are the count
        // of all points around all points.
        core.localSums = false;
        const RingCounts total = CountRingsAndCircles(around->snap, around->rule, core);
        const int K = around->classes;
        ok = static_cast<int>(total.count1.size()) == K;
        std::vector<std::int64_t> sum(static_cast<std::size_t>(K), 0);
        std::size_t cell = 0;
        for (const RingFocalCell& f : around->snap.focal) {
            if (!ok) break;
            ok = cell < around->cells.size() && around->cells[cell] == CellKey(f.x, f.y);
            const std::int16_t* d = around->diff.data() + cell * static_cast<std::size_t>(K);
            std::int64_t run = 0;
            for (int k = 0; ok && k < K; ++k) {
                run += d[k];
                sum[k] += run * f.points;
            }
            ++cell;
        }
        ok = ok && cell == around->cells.size();
        for (int k = 0; ok && k < K; ++k) {
            std::int64_t n = 0;
            ok = Whole(total.count1[k], n) && n == sum[k];
        }
    }
    if (!ok) {
        sums.aroundRefused = std::make_shared<const RingSnapshot>(std::move(around->snap));
        return nullptr;
    }
    sums.around = around;
    return around;
}

// One order of random labelling counted with the partners of one pattern
// alone: the other around each evaluated focal point is then all other
// points around it less those. False, counting nothing, where the sums
// around the cells do not hold.
bool CountFromAllPoints(RingEvaluation& ev, RingCoreOptions core, LabellingSums& sums) {
    if (!g_deriveExchanged || ev.snap.weighted || !NoNegativeCounts(ev.snap)) return false;
    const std::shared_ptr<const LabellingSums::Around> around = AroundSums(sums, ev, core);
    if (!around) return false;
    const int K = around->classes;
    const std::size_t row = static_cast<std::size_t>(K);
    // The rows of the evaluated focal cells, then their sums.
    std::vector<std::pair<std::size_t, std::int64_t>> rows;
    rows.reserve(ev.snap.focal.size());
    std::size_t at = 0;
    for (const RingFocalCell& f : ev.snap.focal) {
        if (f.evaluated <= 0) continue;
        const std::uint64_t key = CellKey(f.x, f.y);
        while (at < around->cells.size() && around->cells[at] < key) ++at;
        if (at == around->cells.size() || around->cells[at] != key) return false;
        rows.emplace_back(at * row, f.evaluated);
    }
    std::vector<std::int64_t> diff(row, 0);
    // The rows of cells with one evaluated point add up in 32 bits, at most
    // 65535 of them (each difference at most 2^15) before they join the rest.
    thread_local std::vector<std::int32_t> ones;
    ones.assign(row, 0);
    int inOnes = 0;
    auto joinOnes = [&] {
        for (std::size_t k = 0; k < row; ++k) diff[k] += std::exchange(ones[k], 0);
        inOnes = 0;
    };
    const std::int16_t* base = around->diff.data();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The row a few cells ahead, every line of it.
        if (i + 16 < rows.size())
            for (std::size_t k = 0; k < row; k += 32) __builtin_prefetch(base + rows[i + 16].first + k);
        const std::int16_t* d = base + rows[i].first;
        const std::int64_t e = rows[i].second;
        if (e == 1) {
            std::int32_t* o = ones.data();
            for (std::size_t k = 0; k < row; ++k) o[k] += d[k];
            if (++inOnes == 65535) joinOnes();
        } else {
            for (std::size_t k = 0; k < row; ++k) diff[k] += e * d[k];
        }
    }
    joinOnes();
    // The pairs are counted with the partners of the pattern that costs
    // less (pattern 1 mirrored where every focal point is evaluated); the
    // other is all points less those.
    long long cells1 = 0, cells2 = 0;
    for (const RingPointCell& p : ev.snap.points) {
        cells1 += p.count1 > 0;
        cells2 += p.count2 > 0;
    }
    const bool keep1 = (EveryFocalPointEvaluated(ev.snap) ? cells1 / 2 : cells1) <= cells2;
    // The other pattern out of the snapshot for the count, and back also when it fails.
    struct WithoutPattern {
        std::vector<RingPointCell>& points;
        std::vector<int>& kept;
        const bool second;
        WithoutPattern(std::vector<RingPointCell>& p, std::vector<int>& k, bool withoutSecond)
            : points(p), kept(k), second(withoutSecond) {
            kept.resize(points.size());
            for (std::size_t i = 0; i < points.size(); ++i)
                kept[i] = std::exchange(second ? points[i].count2 : points[i].count1, 0);
        }
        ~WithoutPattern() {
            for (std::size_t i = 0; i < points.size(); ++i) (second ? points[i].count2 : points[i].count1) = kept[i];
        }
    };
    thread_local std::vector<int> kept;
    core.localSums = false;
    RingCounts counts;
    {
        const WithoutPattern without(ev.snap.points, kept, keep1);
        counts = CountRingsAndCircles(ev.snap, ev.rule, core);
    }
    if (static_cast<int>(counts.count1.size()) != K || static_cast<int>(counts.count2.size()) != K) return false;
    std::int64_t all = 0;
    for (int k = 0; k < K; ++k) {
        all += diff[k];
        std::int64_t n = 0;
        if (!Whole(keep1 ? counts.count1[k] : counts.count2[k], n)) return false;
        (keep1 ? counts.count2[k] : counts.count1[k]) = static_cast<double>(all - n);
    }
    counts.byFft = false;
    ev.counts = std::move(counts);
    ++g_fromAllPoints;
    return true;
}

}  // namespace

void CountRingEvaluation(RingEvaluation& ev, RingCoreOptions core) {
    if (!ev.failure.empty()) return;
    SnapshotFromSource(ev);
    core.localSums = false;
    ev.counts = CountRingsAndCircles(ev.snap, ev.rule, core);
}

void CountLabelledRingEvaluation(RingEvaluation& ev, RingCoreOptions core, LabellingSums* sums) {
    if (!ev.failure.empty()) return;
    SnapshotFromSource(ev);
    if (sums && CountFromAllPoints(ev, core, *sums)) return;
    core.localSums = false;
    ev.counts = CountRingsAndCircles(ev.snap, ev.rule, core);
}

void CountExchangedRingEvaluation(const RingEvaluation& first, RingEvaluation& second, RingCoreOptions core,
                                  LabellingSums* sums) {
    if (!second.failure.empty()) return;
    SnapshotFromSource(second);
    // Every focal point of both orders evaluated, no weights, the same
    // partners: the sums of the second order are those of the first with
    // the same points relabelled.
    if (sums && g_deriveExchanged && first.failure.empty() && first.rule == second.rule && !first.snap.weighted &&
        !second.snap.weighted && EveryFocalPointEvaluated(first.snap) && EveryFocalPointEvaluated(second.snap) &&
        SameCellsExchanged(first.snap, second.snap)) {
        const std::shared_ptr<const LabellingSums::All> all = AllPointSums(*sums, first, core);
        if (DeriveExchangedCounts(first.counts, all->counts, second.snap, second.counts)) {
            ++g_derivations;
            return;
        }
    }
    if (sums && CountFromAllPoints(second, core, *sums)) return;
    core.localSums = false;
    second.counts = CountRingsAndCircles(second.snap, second.rule, core);
}

void FinishRingEvaluation(TForm1& form, RingEvaluation& ev) {
    State& st = form.st;
    const int nx = st.GridNX, ny = st.GridNY, radMax = st.RadMax;
    const std::size_t classes = static_cast<std::size_t>(std::max(0, radMax + 1));
    auto fail = [&](const std::string& text) {
        form.app.engine.ProgressDone(form, false);
        ZeroStatistics(st, classes);
        st.MessageResult = form.MessageBox(text, kErrorCaption, MB_OK);
    };

    // The per-simulation arrays and the progress bar, as the whole evaluation
    // leaves them; the copy of the patterns keeps its size.
    PrepareRunArrays(form);
    if (!ev.failure.empty()) {
        fail(ev.failure);
        return;
    }

    ClearRingSums(st, classes);
    st.StudyArea = ev.studyArea;
    st.CountPattern1 = ev.countPattern1;
    st.CountPattern2 = ev.countPattern2;
    st.DataMin = ev.dataMin;
    st.DataMax = ev.dataMax;
    ProgressOverPoints(form, st.CountPattern1);
    // The classes counted; a largest distance changed during the run leaves
    // the others at 0.
    for (std::size_t k = 0; k < classes && k < ev.counts.area.size(); ++k) {
        st.RingArea[k] = ev.counts.area[k];
        st.RingCount[0][k] = ev.counts.count1[k];
        st.RingCount[1][k] = ev.counts.count2[k];
    }
    st.DataCellCounter = ev.counts.evaluatedPoints;
    StepOverFocalPoints(form, ev.snap);
    form.app.engine.ProgressDone(form, false);

    if (!ComputeStatistics(st, ev.circle)) {
        fail(kNoFocalPoint);
        return;
    }
    form.app.engine.ZoomPatternMap(form, std::min(nx, ny));
}
