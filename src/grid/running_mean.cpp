/*
 * Smooths a grid of cell values with a circular or ring-shaped moving window and writes the means
 * as text maps for a range of radii. In RunningMeanGrid, WindowRuns turns the rule into runs of
 * offsets once, PadGrid copies the data into a flat array with a margin, and MeanOfColumn sums
 * along the runs for one column. RunningMeanGridLiteral reaches the same means by visiting each
 * window directly. ComputeRunningMean ties the calculation to the form, and WriteRunningMeanMaps
 * calls it once per radius; each call overwrites CellValue, so a map must be written before the
 * next radius.
 */
#include "grid/running_mean.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "data/readers.h"
#include "engine/worker_pool.h"
#include "model/app.h"
#include "model/number_entry.h"
#include "platform/errors.h"
#include "platform/hooks.h"
#include "platform/pascal.h"
#include "platform/safe_save.h"

namespace {

constexpr double kNoData = -9999.0;

// The distance rule of one window offset, exactly as the cell rule reads it.
bool InRule(const RunningMeanRule& rule, int di, int dj) {
    // A ring excludes its borders, a circle includes its own. Radius 3 and width 2 keep distances
    // strictly between 2 and 4: offset (2, 0) is out, (2, 1) at 2.24 is in. A circle of radius 1
    // keeps five cells, because (1, 1) lies at 1.41.
    const double d = std::sqrt(static_cast<double>(di * di + dj * dj));
    if (rule.ring) return rule.radius - rule.width / 2.0 < d && d < rule.radius + rule.width / 2.0;
    return d <= rule.radius;
}

// With radius 0 one counted cell is enough, whatever the minimum says. Asking for more than 0
// cells keeps the later division defined even if minCells is 0.
bool EnoughCells(const RunningMeanRule& rule, long long counted) {
    return rule.radius > 0 ? counted >= rule.minCells && counted > 0 : counted >= 1;
}

// Runs of window offsets that the rule keeps: one column offset di and the
// row offsets dj0 .. dj0 + len - 1, in the window's visiting order (column
// outer, row inner). Offsets that reach past the grid from every cell are left
// out, so a radius far beyond the grid costs no more than the grid.
struct Run {
    int di, dj0, len;
};

// A circle of radius 1 gives the runs (-1, 0, 1), (0, -1, 3) and (1, 0, 1), read as di, dj0, len.
// A ring splits a column offset that crosses its hole into two runs. A ring of width 0 keeps
// nothing, so the list can be empty and no cell gets a mean.
std::vector<Run> WindowRuns(const RunningMeanRule& rule, int nx, int ny) {
    std::vector<Run> runs;
    const int r = std::max(0, rule.radius);
    const int ri = std::min(r, std::max(0, nx - 1)), rj = std::min(r, std::max(0, ny - 1));
    for (int di = -ri; di <= ri; ++di)
        for (int dj = -rj; dj <= rj; ++dj) {
            if (!InRule(rule, di, dj)) continue;
            if (!runs.empty() && runs.back().di == di && runs.back().dj0 + runs.back().len == dj)
                ++runs.back().len;
            else
                runs.push_back({di, dj, 1});
        }
    return runs;
}

// The grid with a margin of cells that never count: a value (0 where the
// cell does not count) and a 0/1 mark. Adding 0.0 leaves every partial sum as
// it was (a sum that starts at +0 is never -0), so the sums stay those of the
// cell-by-cell rule.
struct Padded {
    // Both arrays share one index, and neighbouring rows of a column are neighbours in memory.
    // With ny = 10 and pad = 5 the stride is 20, and cell (1, 1) has index 5 * 20 + 5 = 105.
    int pad = 0, stride = 0;
    std::vector<double> value;
    std::vector<std::uint8_t> counts;
    std::size_t At(int x, int y) const {
        return static_cast<std::size_t>(x - 1 + pad) * stride + static_cast<std::size_t>(y - 1 + pad);
    }
};

Padded PadGrid(const Grid3<double>& cd, int nx, int ny, int pad) {
    Padded p;
    p.pad = pad;
    p.stride = ny + 2 * pad;
    const std::size_t n = static_cast<std::size_t>(nx + 2 * pad) * p.stride;
    p.value.assign(n, 0.0);
    p.counts.assign(n, 0);
    for (int x = 1; x <= nx; ++x)
        for (int y = 1; y <= ny; ++y) {
            // A weight of 0 does not exclude a cell here: its value enters the means around it,
            // although the cell itself is given no data in MeanOfColumn. RunningMeanGridLiteral
            // has the same condition, and the two must stay alike.
            if (cd[0][x][y] < 0 || cd[1][x][y] == kNoData) continue;
            p.value[p.At(x, y)] = cd[1][x][y];
            p.counts[p.At(x, y)] = 1;
        }
    return p;
}

void MeanOfColumn(const Grid3<double>& cd, int ny, const RunningMeanRule& rule, const Padded& p,
                  const std::vector<Run>& runs, int x, Grid2<double>& out) {
    const auto& weight = cd[0];
    const double* v = p.value.data();
    const std::uint8_t* c = p.counts.data();
    auto finish = [&](int y, double sum, long long counted) {
        // The cell's own weight decides before its window does: negative gives 0, zero gives no
        // data, and a positive weight gives the mean if enough cells were counted.
        const double wxy = weight[x][y];
        if (wxy < 0) out[x][y] = 0;
        else if (wxy == 0) out[x][y] = kNoData;
        else out[x][y] = EnoughCells(rule, counted) ? sum / static_cast<double>(counted) : kNoData;
    };
    int y = 1;
    // Four cells of the column at once, each with its own sum in the
    // window's order.
    for (; y + 3 <= ny; y += 4) {
        double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
        long long n0 = 0, n1 = 0, n2 = 0, n3 = 0;
        const std::size_t base = p.At(x, y);
        for (const Run& run : runs) {
            // The offsets may be negative while the index is unsigned. The wrapped sum still comes
            // out right, because the margin keeps the final position inside the array.
            const std::size_t q = base + static_cast<std::ptrdiff_t>(run.di) * p.stride + run.dj0;
            for (int k = 0; k < run.len; ++k) {
                s0 += v[q + k];
                s1 += v[q + k + 1];
                s2 += v[q + k + 2];
                s3 += v[q + k + 3];
                n0 += c[q + k];
                n1 += c[q + k + 1];
                n2 += c[q + k + 2];
                n3 += c[q + k + 3];
            }
        }
        finish(y, s0, n0);
        finish(y + 1, s1, n1);
        finish(y + 2, s2, n2);
        finish(y + 3, s3, n3);
    }
    // Takes the rows left over: with ny = 10 the loop above covers 1 to 8, and 9 and 10 are done
    // here.
    for (; y <= ny; ++y) {
        double sum = 0;
        long long counted = 0;
        const std::size_t base = p.At(x, y);
        for (const Run& run : runs) {
            const std::size_t q = base + static_cast<std::ptrdiff_t>(run.di) * p.stride + run.dj0;
            for (int k = 0; k < run.len; ++k) {
                sum += v[q + k];
                counted += c[q + k];
            }
        }
        finish(y, sum, counted);
    }
}

// Does not return. The callers have no else branch and depend on the exception to leave; the
// progress controls are hidden first because the throw skips the usual clean-up.
void StopWith(TForm1& form, const std::string& text) {
    form.st.MessageResult = form.MessageBox(text, kErrorCaption, MB_OK);
    form.ProgressBar.Hide();
    form.Progress.Hide();
    throw ActionStopped();
}

void StepProgress(void* context, int columns) {
    auto& form = *static_cast<TForm1*>(context);
    for (int k = 0; k < columns; ++k) form.ProgressBar.StepIt();
}

}  // namespace

// The caller must have sized out for indices up to [nx][ny]; it is not resized here, and an empty
// grid leaves it untouched. The result does not depend on threads, since each column is computed
// by itself.
void RunningMeanGrid(const Grid3<double>& cellData, int nx, int ny, const RunningMeanRule& rule, Grid2<double>& out,
                     int threads, void (*columnDone)(void*, int), void* context) {
    if (nx <= 0 || ny <= 0) return;
    const std::vector<Run> runs = WindowRuns(rule, nx, ny);
    int pad = 0;
    // The margin has to cover the farthest offset in both directions, including the last row of a
    // run. A circle of radius 5 on a larger grid needs 5, and 9 after the addition below.
    for (const Run& run : runs) pad = std::max({pad, std::abs(run.di), std::abs(run.dj0), std::abs(run.dj0 + run.len - 1)});
    pad += 4;  // the four cells at once read up to three rows further
    const Padded p = PadGrid(cellData, nx, ny, pad);
    const int n = std::max(1, threads);
    // Progress is reported between blocks, outside the workers' function. With 4 threads a block
    // has 16 columns, so 40 columns are done as 16, 16 and 8.
    const int block = std::max(1, n * 4);
    for (int x0 = 1; x0 <= nx; x0 += block) {
        const int x1 = std::min(nx, x0 + block - 1);
        if (n == 1) {
            for (int x = x0; x <= x1; ++x) MeanOfColumn(cellData, ny, rule, p, runs, x, out);
        } else {
            RunInParallel(n, [&](int t) {
                // Columns are dealt out in turn: with n = 4, worker 1 takes 2, 6, 10 and 14 of the
                // first block. No column goes to two workers, so writing to out needs no lock.
                for (int x = x0 + t; x <= x1; x += n) MeanOfColumn(cellData, ny, rule, p, runs, x, out);
            });
        }
        if (columnDone) columnDone(context, x1 - x0 + 1);
    }
}

// Cuts the window at the grid borders instead of using a margin. The cells are visited in the same
// order as the runs, so the sums round alike; a change to the counting rule has to be made in both
// versions.
void RunningMeanGridLiteral(const Grid3<double>& cd, int nx, int ny, const RunningMeanRule& rule, Grid2<double>& out) {
    const int r = rule.radius;
    for (int x = 1; x <= nx; ++x)
        for (int y = 1; y <= ny; ++y) {
            if (cd[0][x][y] < 0) {
                out[x][y] = 0;
                continue;
            }
            if (cd[0][x][y] == 0) {
                out[x][y] = kNoData;
                continue;
            }
            double sum = 0;
            long long counted = 0;
            for (int i = std::max(1, x - r); i <= std::min(nx, x + r); ++i)
                for (int j = std::max(1, y - r); j <= std::min(ny, y + r); ++j) {
                    if (cd[0][i][j] < 0 || cd[1][i][j] == kNoData) continue;
                    if (!InRule(rule, x - i, y - j)) continue;
                    sum += cd[1][i][j];
                    ++counted;
                }
            out[x][y] = EnoughCells(rule, counted) ? sum / static_cast<double>(counted) : kNoData;
        }
}

void ComputeRunningMean(TForm1& form, const std::string& method, int w, int r) {
    State& st = form.st;
    // The minimum is an unsigned byte: the number modulo 256.
    int m = static_cast<std::uint8_t>(static_cast<unsigned>(TextToInt(form.EditMinNoCells.Text())) & 0xFFu);
    // An entry of 256 also ends up here, having been reduced to 0, while 300 goes on as 44.
    if (m == 0) {
        form.MessageBox("at least one cell with data needed,   ", kErrorCaption, MB_OK);
        // The run goes on with 1, so the answer must not stop its maps.
        st.MessageResult = 0;
        m = 1;
        form.EditMinNoCells.SetText("1");
    }
    const int nx = st.GridNX, ny = st.GridNY;

    form.Progress.Show();
    form.ProgressBar.SetRange(1, std::max(1, nx));
    form.ProgressBar.SetStep(1);
    form.ProgressBar.SetPosition(1);
    form.ProgressBar.Show();

    st.DataMax = 0;
    st.DataMin = 1e19;
    st.CellValueMax = 0;
    st.CellValueMin = 1e19;
    st.DataCellCount = 0;
    for (int x = 1; x <= nx; ++x)
        for (int y = 1; y <= ny; ++y) {
            if (!(st.CellData[0][x][y] > 0)) continue;
            // Counted before the no-data test, so a cell with positive weight but no value is
            // included in the count and left out of the limits.
            st.DataCellCount += 1;
            const double v = st.CellData[1][x][y];
            if (v == kNoData) continue;
            if (v > st.DataMax) st.DataMax = v;
            if (v < st.DataMin) st.DataMin = v;
        }
    // Keeps the range from having zero width: if the values are all 5, it becomes 5 to 6.
    if (st.DataMin == st.DataMax) st.DataMax = st.DataMin + 1;

    const RunningMeanRule rule{method == "V-B", w, r, m};
    RunningMeanGrid(st.CellData, nx, ny, rule, st.CellValue, HardwareThreads(), StepProgress, &form);

    for (int x = 1; x <= nx; ++x)
        for (int y = 1; y <= ny; ++y) {
            const double v = st.CellValue[x][y];
            if (v == kNoData) continue;
            if (v > st.CellValueMax) st.CellValueMax = v;
            if (v < st.CellValueMin) st.CellValueMin = v;
        }
    form.ProgressBar.Hide();
    form.Progress.Hide();
}

// The checks of radii, data cells and table size come before the first map is written, so a
// refused request leaves no partial set of maps.
void WriteRunningMeanMaps(TForm1& form) {
    State& st = form.st;
    ReadDataFile(form, st.DataFileName, st.DataFormat);
    if (st.MessageResult == 1) {
        form.app.engine.ReadFormSettings(form);
        return;
    }
    const std::string base = DataFileBase(st.DataFileName);
    const int rmin = TextToInt(form.EditRmin.Text()), rmax = TextToInt(form.EditRmax.Text());
    if (rmin < 0 || rmax < 0) StopWith(form, "The radii of the running mean must not be negative.");
    if (rmin > rmax) StopWith(form, "The minimal radius must not be larger than the maximal radius.");
    const int nx = st.GridNX, ny = st.GridNY;
    int dataCells = 0;
    for (int x = 1; x <= nx; ++x)
        for (int y = 1; y <= ny; ++y)
            if (st.CellData[0][x][y] > 0) ++dataCells;
    if (dataCells == 0)
        StopWith(form, "The data file has no cell with data (weight above 0): there is no running mean to map.");
    // Widened to 64 bits before the arithmetic, so large radii or grids cannot overflow ahead of
    // the limit test. A grid of 100 x 100 cells with 10 radii needs 101 * 101 * 10 = 102010
    // entries.
    const long long radii = static_cast<long long>(rmax) - rmin + 1;
    const long long entries = static_cast<long long>(nx + 1) * (ny + 1) * radii;
    if (entries > kMaxJoinedTableEntries)
        StopWith(form, "The joined table of " + std::to_string(radii) + " radii for " + std::to_string(nx) + " x " +
                           std::to_string(ny) +
                           " cells would need more than 256 MB of memory. Choose fewer radii or a smaller grid.");

    const bool ring = form.RadioButtonRing.Checked();
    const bool oneMap = form.RadioButtonNormal.Checked();
    const std::string tag = ring ? "_R" : "_C";
    const std::size_t perCell = static_cast<std::size_t>(radii);
    std::vector<float> table(static_cast<std::size_t>(entries), static_cast<float>(kNoData));
    // The radii of one cell lie side by side, and k counts from rmin. With ny = 10 and 3 radii,
    // cell (2, 4) at k = 1 is entry (2 * 11 + 4) * 3 + 1 = 79.
    auto at = [&](int x, int y, int k) -> float& {
        return table[(static_cast<std::size_t>(x) * (ny + 1) + y) * perCell + k];
    };

    for (long long r = rmin; r <= rmax; ++r) {
        ComputeRunningMean(form, st.MethodName, st.RingWidth, r);
        SavedTextFile out(base + tag + std::to_string(r) + ".txt", st.DataFileName);
        out.Str("x-coordinate, y-coordinate, value").Ln();
        for (int x = 1; x <= nx; ++x)
            for (int y = 1; y <= ny; ++y) {
                // Only a negative weight puts a cell outside. The one-map layout marks such a cell
                // as no data, the other layout omits its line; a cell of weight 0 is written with
                // the value -9999.
                const bool inside = st.CellData[0][x][y] >= 0;
                if (oneMap) {
                    out.Int(x, 7).Str(",").Int(y, 7);
                    if (inside) {
                        out.Str(",").Real(st.CellValue[x][y], 7, 4);
                        at(x, y, r - rmin) = static_cast<float>(st.CellValue[x][y]);
                    } else {
                        out.Str(", no data");
                    }
                    out.Ln();
                } else if (inside) {
                    out.Int(x, 7).Str("  ").Int(y, 7).Str("  ").Real(st.CellValue[x][y], 7, 4).Ln();
                }
            }
        out.Close();
    }

    // One line per grid cell, with the radii in ascending order. The header loop and the index k
    // must run the same way, or the columns would carry the wrong names.
    SavedTextFile all(base + "_all.txt", st.DataFileName);
    all.Str("x-coordinate, y-coordinate, ");
    for (long long r = rmin; r <= rmax; ++r) all.Str(tag + std::to_string(r) + ",");
    all.Ln();
    for (int x = 1; x <= nx; ++x)
        for (int y = 1; y <= ny; ++y) {
            all.Int(x, 7).Str(",").Int(y, 7).Str(",");
            for (int k = 0; k < radii; ++k) all.Real(at(x, y, k), 8, 5).Str(",");
            all.Ln();
        }
    all.Close();
}
