/*
 * Builds a map giving each grid cell its distance to the nearest shape cell, a cell whose layer 1
 * value is above 0. RunDistanceAnalysis reads the data file and hands over to
 * ComputeDistanceToDataMap, which collects the data range, runs DistanceMapGrid into CellValue and
 * then takes the range of the result. DistanceMapGrid works in two stages, first down the columns
 * and then along the rows, both cut into blocks by InBlocks. Between blocks DistanceStep moves the
 * progress bar and lets the user stop, which ends in ActionStopped. DistanceMapLiteral computes
 * the same map by brute force.
 */
#include "grid/distance_analysis.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "data/readers.h"
#include "engine/worker_pool.h"
#include "model/app.h"
#include "platform/errors.h"
#include "platform/hooks.h"

namespace {

constexpr double kNoShape = 100000.0;
// Marks a column without a shape cell. It must be tested for before any arithmetic, because its
// square would overflow.
constexpr long long kFar = std::numeric_limits<long long>::max() / 4;

bool IsShape(const Grid3<double>& cd, int x, int y) { return cd[1][x][y] > 0; }

// Runs body(k) for k = lo..hi in blocks, threads at a time; `step` between blocks.
bool InBlocks(int lo, int hi, int threads, int& done, int total, bool (*step)(void*, int, int), void* context,
              const std::function<void(int)>& body) {
    const int n = std::max(1, threads);
    // At least 64 indices go between two calls of step, and 16 per thread above four threads: 8
    // threads give blocks of 128.
    const int block = std::max(64, n * 16);
    for (int k0 = lo; k0 <= hi; k0 += block) {
        const int k1 = std::min(hi, k0 + block - 1);
        if (n == 1) {
            for (int k = k0; k <= k1; ++k) body(k);
        } else {
            RunInParallel(n, [&](int t) {
                // Threads take interleaved indices: with lo = 1 and n = 4, thread 0 runs 1, 5, 9
                // and so on. Bodies run at the same time, so each may write only what belongs to
                // its own k.
                for (int k = k0 + t; k <= k1; k += n) body(k);
            });
        }
        done += k1 - k0 + 1;
        // This also runs after the last block, so a stop seen there still returns false.
        if (step && !step(context, done, total)) return false;
    }
    return true;
}

}  // namespace

bool DistanceMapGrid(const Grid3<double>& cd, int nx, int ny, Grid2<double>& out, int threads,
                     bool (*step)(void*, int, int), void* context) {
    bool any = false;
    for (int x = 1; x <= nx && !any; ++x)
        for (int y = 1; y <= ny; ++y)
            if (IsShape(cd, x, y)) {
                any = true;
                break;
            }
    if (!any) {
        for (int x = 1; x <= nx; ++x)
            for (int y = 1; y <= ny; ++y) out[x][y] = kNoShape;
        return true;
    }
    // Squared distances along each column, then the lower envelope of
    // parabolas along each row (exact in integers).
    std::vector<long long> g(static_cast<std::size_t>(nx + 1) * (ny + 1), kFar);
    auto G = [&](int x, int y) -> long long& { return g[static_cast<std::size_t>(x) * (ny + 1) + y]; };
    int done = 0;
    const int total = nx + ny;
    const bool whole = InBlocks(1, nx, threads, done, total, step, context, [&](int x) {
        // Two sweeps find the nearest shape cell above and below. With ny = 5 and a shape cell at
        // y = 3, the first leaves far, far, 0, 1, 2, the second makes it 2, 1, 0, 1, 2, and
        // squaring gives 4, 1, 0, 1, 4.
        long long last = kFar;
        for (int y = 1; y <= ny; ++y) {
            if (IsShape(cd, x, y)) last = y;
            G(x, y) = last == kFar ? kFar : y - last;
        }
        last = kFar;
        for (int y = ny; y >= 1; --y) {
            if (IsShape(cd, x, y)) last = y;
            if (last != kFar && last - y < G(x, y)) G(x, y) = last - y;
        }
        for (int y = 1; y <= ny; ++y)
            if (G(x, y) != kFar) G(x, y) *= G(x, y);
    });
    if (!whole) return false;
    // Each row reads G from all columns, so the column stage must be complete before this starts.
    // From here G is only read.
    return InBlocks(1, ny, threads, done, total, step, context, [&](int y) {
        // v holds the columns whose parabolas form the envelope, and z[k] is the x from which v[k]
        // is the lowest.
        std::vector<int> v(static_cast<std::size_t>(nx + 1));
        std::vector<double> z(static_cast<std::size_t>(nx + 2));
        int k = -1;
        for (int q = 1; q <= nx; ++q) {
            const long long fq = G(q, y);
            if (fq == kFar) continue;
            while (k >= 0) {
                const int p = v[k];
                // The x where the parabolas of p and q cross. For p = 1 with G = 0 and q = 5 with
                // G = 4 it is (29 - 1) / 8 = 3.5, so cells up to 3 belong to column 1 and later
                // ones to column 5.
                const double s = (static_cast<double>(fq + 1LL * q * q) - static_cast<double>(G(p, y) + 1LL * p * p)) /
                                 (2.0 * (q - p));
                // The new parabola wins before p's stretch begins, so p is nowhere lowest and is
                // dropped. z[0] is minus infinity, which keeps the bottom entry.
                if (s <= z[k]) {
                    --k;
                    continue;
                }
                break;
            }
            ++k;
            v[k] = q;
            z[k] = k == 0 ? -std::numeric_limits<double>::infinity()
                          : (static_cast<double>(fq + 1LL * q * q) -
                             static_cast<double>(G(v[k - 1], y) + 1LL * v[k - 1] * v[k - 1])) /
                                (2.0 * (q - v[k - 1]));
        }
        std::vector<double> row(static_cast<std::size_t>(nx + 1));
        if (k < 0) return;  // cannot happen with a shape cell in the grid
        // The starts in z ascend, so j only moves forward and the row costs linear time.
        int j = 0;
        for (int q = 1; q <= nx; ++q) {
            while (j < k && z[j + 1] < q) ++j;
            const long long dx = q - v[j];
            row[q] = std::sqrt(static_cast<double>(dx * dx + G(v[j], y)));
        }
        // Shape is tested first, so a shape cell gets 0 even with a negative weight.
        for (int q = 1; q <= nx; ++q) {
            if (IsShape(cd, q, y)) out[q][y] = 0;
            else if (cd[0][q][y] < 0) out[q][y] = -1;
            else out[q][y] = row[q];
        }
    });
}

void DistanceMapLiteral(const Grid3<double>& cd, int nx, int ny, Grid2<double>& out) {
    for (int x = 1; x <= nx; ++x)
        for (int y = 1; y <= ny; ++y) out[x][y] = kNoShape;
    // The larger side as reach makes the clamped window cover the whole grid from any cell.
    const int scale = std::max(nx, ny);
    for (int x = 1; x <= nx; ++x)
        for (int y = 1; y <= ny; ++y) {
            if (!IsShape(cd, x, y)) continue;
            for (int i = std::max(1, x - scale); i <= std::min(nx, x + scale); ++i)
                for (int j = std::max(1, y - scale); j <= std::min(ny, y + scale); ++j) {
                    if (IsShape(cd, i, j)) {
                        out[i][j] = 0;
                        continue;
                    }
                    if (cd[0][i][j] < 0) {
                        out[i][j] = -1;
                        continue;
                    }
                    const double d = std::sqrt(static_cast<double>((x - i) * (x - i) + (y - j) * (y - j)));
                    if (d < out[i][j]) out[i][j] = d;
                }
        }
}

namespace {

// Progress (the bar has the range of the whole map from the start) and a
// turn of the message loop; false once Stop was pressed.
bool DistanceStep(void* context, int done, int) {
    auto& form = *static_cast<TForm1*>(context);
    form.app.engine.ProgressPosition(form, done);
    form.ProcessMessages();
    // An index above the count also means stop, so the caller sets SimulationIndex to 0 before the
    // map starts.
    return !(form.st.SimulationIndex > form.st.SimulationCount || form.st.CloseRequested || form.st.StopRequested);
}

}  // namespace

void ComputeDistanceToDataMap(TForm1& form) {
    State& st = form.st;
    const int nx = st.GridNX, ny = st.GridNY;
    form.app.engine.ProgressStart(form, 0, std::max(1, nx + ny), 0);

    st.DataMin = 1e19;
    st.DataMax = 0;
    st.DataCellCount = 0;
    st.CellValueMin = 1e19;
    st.CellValueMax = 0;
    for (int x = 1; x <= nx; ++x)
        for (int y = 1; y <= ny; ++y) {
            if (!(st.CellData[0][x][y] > 0)) continue;
            st.DataCellCount += 1;
            const double v = st.CellData[1][x][y];
            if (v > st.DataMax) st.DataMax = v;
            if (v < st.DataMin) st.DataMin = v;
        }
    st.Scale = std::max(nx, ny);

    // Stop ends the map as it ends a Monte-Carlo run.
    st.SimulationIndex = 0;
    const bool whole = DistanceMapGrid(st.CellData, nx, ny, st.CellValue, HardwareThreads(), DistanceStep, &form);
    form.app.engine.ProgressDone(form, true);
    if (!whole) {
        // When the program is closing, the action ends without a message box.
        if (st.CloseRequested) throw ActionStopped();
        st.MessageResult = form.MessageBox("Stopped: the distance map is not complete and is not drawn.",
                                           kErrorCaption, MB_OK);
        throw ActionStopped();
    }
    // The range includes the marks, so one cell outside the study area brings CellValueMin to -1.
    for (int x = 1; x <= nx; ++x)
        for (int y = 1; y <= ny; ++y) {
            const double v = st.CellValue[x][y];
            if (v >= st.CellValueMax) st.CellValueMax = v;
            if (v <= st.CellValueMin) st.CellValueMin = v;
        }
}

void RunDistanceAnalysis(TForm1& form) {
    State& st = form.st;
    ReadDataFile(form, st.DataFileName, st.DataFormat);
    if (st.MessageResult == 1) {
        form.app.engine.ReadFormSettings(form);
        return;
    }
    ComputeDistanceToDataMap(form);
}
