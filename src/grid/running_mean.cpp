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
    const double d = std::sqrt(static_cast<double>(di * di + dj * dj));
    if (rule.ring) return rule.radius - rule.width / 2.0 < d && d < rule.radius + rule.width / 2.0;
    return d <= rule.radius;
}

bool EnoughCells(const RunningMeanRule& rule, long long counted) {
    return rule.radius > 0 ? counted >= rule.minCells && counted > 0 : counted >= 1;
}

struct Offset {
    int di, dj;
};

// The offsets of the square window of half-width r that the rule keeps, in
// the visiting order of the window (column outer, row inner).
std::vector<Offset> WindowOffsets(const RunningMeanRule& rule) {
    std::vector<Offset> offsets;
    const int r = std::max(0, rule.radius);
    for (int di = -r; di <= r; ++di)
        for (int dj = -r; dj <= r; ++dj)
            if (InRule(rule, di, dj)) offsets.push_back({di, dj});
    return offsets;
}

void MeanOfColumn(const Grid3<double>& cd, int nx, int ny, const RunningMeanRule& rule,
                  const std::vector<Offset>& offsets, int x, Grid2<double>& out) {
    const auto& weight = cd[0];
    const auto& value = cd[1];
    for (int y = 1; y <= ny; ++y) {
        const double wxy = weight[x][y];
        if (wxy < 0) {
            out[x][y] = 0;
            continue;
        }
        if (wxy == 0) {
            out[x][y] = kNoData;
            continue;
        }
        double sum = 0;
        long long counted = 0;
        for (const Offset& o : offsets) {
            const int i = x + o.di, j = y + o.dj;
            if (i < 1 || i > nx || j < 1 || j > ny) continue;
            if (weight[i][j] < 0 || value[i][j] == kNoData) continue;
            sum += value[i][j];
            ++counted;
        }
        out[x][y] = EnoughCells(rule, counted) ? sum / static_cast<double>(counted) : kNoData;
    }
}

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

void RunningMeanGrid(const Grid3<double>& cellData, int nx, int ny, const RunningMeanRule& rule, Grid2<double>& out,
                     int threads, void (*columnDone)(void*, int), void* context) {
    const std::vector<Offset> offsets = WindowOffsets(rule);
    const int n = std::max(1, threads);
    const int block = std::max(1, n * 4);
    for (int x0 = 1; x0 <= nx; x0 += block) {
        const int x1 = std::min(nx, x0 + block - 1);
        if (n == 1) {
            for (int x = x0; x <= x1; ++x) MeanOfColumn(cellData, nx, ny, rule, offsets, x, out);
        } else {
            RunInParallel(n, [&](int t) {
                for (int x = x0 + t; x <= x1; x += n) MeanOfColumn(cellData, nx, ny, rule, offsets, x, out);
            });
        }
        if (columnDone) columnDone(context, x1 - x0 + 1);
    }
}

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
            st.DataCellCount += 1;
            const double v = st.CellData[1][x][y];
            if (v == kNoData) continue;
            if (v > st.DataMax) st.DataMax = v;
            if (v < st.DataMin) st.DataMin = v;
        }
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
    auto at = [&](int x, int y, int k) -> float& {
        return table[(static_cast<std::size_t>(x) * (ny + 1) + y) * perCell + k];
    };

    for (int r = rmin; r <= rmax; ++r) {
        ComputeRunningMean(form, st.MethodName, st.RingWidth, r);
        SavedTextFile out(base + tag + std::to_string(r) + ".txt", st.DataFileName);
        out.Str("x-coordinate, y-coordinate, value").Ln();
        for (int x = 1; x <= nx; ++x)
            for (int y = 1; y <= ny; ++y) {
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

    SavedTextFile all(base + "_all.txt", st.DataFileName);
    all.Str("x-coordinate, y-coordinate, ");
    for (int r = rmin; r <= rmax; ++r) all.Str(tag + std::to_string(r) + ",");
    all.Ln();
    for (int x = 1; x <= nx; ++x)
        for (int y = 1; y <= ny; ++y) {
            all.Int(x, 7).Str(",").Int(y, 7).Str(",");
            for (int k = 0; k < radii; ++k) all.Real(at(x, y, k), 8, 5).Str(",");
            all.Ln();
        }
    all.Close();
}
