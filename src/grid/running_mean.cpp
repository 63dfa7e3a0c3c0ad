#include "grid/running_mean.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/data_step.h"
#include "data/readers.h"
#include "engine/worker_pool.h"
#include "grid/column_pieces.h"
#include "model/app.h"
#include "model/number_entry.h"
#include "platform/errors.h"
#include "platform/hooks.h"
#include "platform/pascal.h"
#include "platform/safe_save.h"
#include "platform/turn_pacer.h"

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

// The cells y0..y1 of column x.
void MeanOfRows(const Grid3<double>& cd, const RunningMeanRule& rule, const Padded& p, const std::vector<Run>& runs,
                int x, int y0, int y1, Grid2<double>& out) {
    const auto& weight = cd[0];
    const double* v = p.value.data();
    const std::uint8_t* c = p.counts.data();
    auto finish = [&](int y, double sum, long long counted) {
        const double wxy = weight[x][y];
        if (wxy < 0) out[x][y] = 0;
        else if (wxy == 0) out[x][y] = kNoData;
        else out[x][y] = EnoughCells(rule, counted) ? sum / static_cast<double>(counted) : kNoData;
    };
    int y = y0;
    // Four cells of the column at once, each with its own sum in the
    // window's order.
    for (; y + 3 <= y1; y += 4) {
        double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
        long long n0 = 0, n1 = 0, n2 = 0, n3 = 0;
        const std::size_t base = p.At(x, y);
        for (const Run& run : runs) {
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
    for (; y <= y1; ++y) {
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

[[noreturn]] void StopWith(TForm1& form, const std::string& text) {
    RefuseDataStep(form, text);
    form.app.engine.ProgressDone(form, true);
    throw ActionStopped();
}

// The minimum of cells with data for a mean, from its text (an unsigned
// byte: the number modulo 256); 0 is corrected to 1 after a message.
int MinimumCells(TForm1& form, RunningMeanSettings& settings) {
    const int m = static_cast<std::uint8_t>(static_cast<unsigned>(TextToInt(settings.minimumCells)) & 0xFFu);
    if (m != 0) return m;
    form.MessageBox("at least one cell with data needed,   ", kErrorCaption, MB_OK);
    // The run goes on with 1, so the answer must not stop its maps.
    form.st.MessageResult = 0;
    settings.minimumCells = "1";
    form.app.engine.CorrectMinimumCells(form, 1);
    return 1;
}

// Writes the text of columns 1..nx to `file` in order, each column's text
// made by column(x, text) on all cores in blocks of columns; before each
// block `before` runs on the calling thread, and the window has a turn when
// one is due after it.
void WriteColumns(SavedTextFile& file, int nx, const std::function<void(int x, std::string& text)>& column,
                  const std::function<void()>& before = {}) {
    const int threads = HardwareThreads();
    const int block = 8 * threads;
    std::vector<std::string> texts(static_cast<std::size_t>(block));
    for (int x0 = 1; x0 <= nx; x0 += block) {
        const int x1 = std::min(nx, x0 + block - 1);
        if (before) before();
        std::atomic<int> next{x0};
        RunInParallel(std::min(threads, x1 - x0 + 1), [&](int) {
            for (int x = next++; x <= x1; x = next++) {
                std::string& text = texts[static_cast<std::size_t>(x - x0)];
                text.clear();
                column(x, text);
            }
        });
        for (int x = x0; x <= x1; ++x) file.Str(texts[static_cast<std::size_t>(x - x0)]);
        WorkTurn();
    }
}

// About this many additions make one piece of work at first.
constexpr long long kPieceAdditions = 1 << 20;

}  // namespace

int LargestRunningMeanRadius(int nx, int ny, bool ring, int width) {
    const double far = std::sqrt(static_cast<double>(std::max(nx - 1, 0)) * std::max(nx - 1, 0) +
                                 static_cast<double>(std::max(ny - 1, 0)) * std::max(ny - 1, 0));
    // The circle of radius ceil(far) holds every pair of cells; the ring of
    // radius r holds one while r - w/2 < far.
    if (!ring) return static_cast<int>(std::ceil(far));
    return std::max(0, static_cast<int>(std::ceil(far + std::max(width, 0) / 2.0)) - 1);
}

std::string RunningMeanRadiiProblem(int nx, int ny, long long rmin, long long rmax, bool ring, int width) {
    if (rmin < 0 || rmax < 0) return "The radii of the running mean must not be negative.";
    if (rmin > rmax) return "The minimal radius must not be larger than the maximal radius.";
    const long long radii = rmax - rmin + 1;
    if (static_cast<long long>(nx + 1) * (ny + 1) * radii > kMaxJoinedTableEntries)
        return "The joined table of " + std::to_string(radii) + " radii for " + std::to_string(nx) + " x " +
               std::to_string(ny) + " cells would need more than 256 MB of memory. Choose fewer radii or a smaller grid.";
    const int largest = LargestRunningMeanRadius(nx, ny, ring, width);
    if (rmax > largest)
        return "The maximal radius " + std::to_string(rmax) + " reaches beyond the grid of " + std::to_string(nx) +
               " x " + std::to_string(ny) + " cells: " +
               (ring ? "a ring of a larger radius than " + std::to_string(largest) + " holds no cell"
                     : "a circle of radius " + std::to_string(largest) + " holds the whole grid") +
               ". Choose radii of at most " + std::to_string(largest) + ".";
    return "";
}

bool RunningMeanGrid(const Grid3<double>& cellData, int nx, int ny, const RunningMeanRule& rule, Grid2<double>& out,
                     int threads, const std::function<bool(int)>& step) {
    if (nx <= 0 || ny <= 0) return true;
    const std::vector<Run> runs = WindowRuns(rule, nx, ny);
    int pad = 0;
    long long additions = 0;  // per cell
    for (const Run& run : runs) {
        pad = std::max({pad, std::abs(run.di), std::abs(run.dj0), std::abs(run.dj0 + run.len - 1)});
        additions += run.len;
    }
    pad += 4;  // the four cells at once read up to three rows further
    const Padded p = PadGrid(cellData, nx, ny, pad);
    // Pieces of columns; each cell's sum is the same whatever piece holds it.
    const int rows = static_cast<int>(std::clamp<long long>(kPieceAdditions / std::max(additions, 1LL), 1, std::max(ny, 1)));
    int reported = 0;
    return RunColumnPieces(
        1, nx, ny, rows, threads,
        [&](int, int x, int y0, int y1) { MeanOfRows(cellData, rule, p, runs, x, y0, y1, out); },
        [&](int columns) {
            const int fresh = columns - reported;
            reported = columns;
            return !step || step(fresh);
        });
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

bool ComputeRunningMean(TForm1& form, const RunningMeanRule& rule) {
    State& st = form.st;
    const int nx = st.GridNX, ny = st.GridNY;
    form.app.engine.ProgressStart(form, 1, std::max(1, nx), 1);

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

    TurnPacer pacer;
    const bool whole = RunningMeanGrid(st.CellData, nx, ny, rule, st.CellValue, HardwareThreads(), [&](int columns) {
        for (int k = 0; k < columns; ++k) form.app.engine.ProgressStep(form);
        // Also a Stop heard at a turn of the reading before.
        if (RunStopped(st)) return false;
        if (!pacer.Due()) {
            WorkTurn();  // due when the steps before it gave their last turn long ago
            return true;
        }
        form.ProcessMessages();
        return !RunStopped(st);
    });
    if (!whole) {
        form.app.engine.ProgressDone(form, true);
        return false;
    }

    for (int x = 1; x <= nx; ++x)
        for (int y = 1; y <= ny; ++y) {
            const double v = st.CellValue[x][y];
            if (v == kNoData) continue;
            if (v > st.CellValueMax) st.CellValueMax = v;
            if (v < st.CellValueMin) st.CellValueMin = v;
        }
    form.app.engine.ProgressDone(form, true);
    return true;
}

void WriteRunningMeanMaps(TForm1& form, RunningMeanSettings settings) {
    State& st = form.st;
    const std::string base = DataFileBase(st.DataFileName);
    const int rmin = settings.rmin, rmax = settings.rmax;
    const int nx = st.GridNX, ny = st.GridNY;
    const bool ring = settings.ring;
    const std::string problem = RunningMeanRadiiProblem(nx, ny, rmin, rmax, ring, st.RingWidth);
    if (!problem.empty()) StopWith(form, problem);
    int dataCells = 0;
    for (int x = 1; x <= nx; ++x)
        for (int y = 1; y <= ny; ++y)
            if (st.CellData[0][x][y] > 0) ++dataCells;
    if (dataCells == 0)
        StopWith(form, "The data file has no cell with data (weight above 0): there is no running mean to map.");
    const long long radii = static_cast<long long>(rmax) - rmin + 1;
    const long long entries = static_cast<long long>(nx + 1) * (ny + 1) * radii;

    const bool oneMap = settings.oneMap;
    const std::string tag = ring ? "_R" : "_C";
    const std::size_t perCell = static_cast<std::size_t>(radii);
    // Filled column by column: a table of many radii takes its time to be made.
    const std::unique_ptr<float[]> table(new float[static_cast<std::size_t>(entries)]);
    for (int x = 0; x <= nx; ++x, WorkTurn()) {
        float* column = table.get() + static_cast<std::size_t>(x) * (ny + 1) * perCell;
        std::fill(column, column + static_cast<std::size_t>(ny + 1) * perCell, static_cast<float>(kNoData));
    }
    auto at = [&](int x, int y, int k) -> float& {
        return table[(static_cast<std::size_t>(x) * (ny + 1) + y) * perCell + k];
    };

    TurnPacer pacer;
    auto stopped = [&](long long r) {
        if (st.CloseRequested) throw ActionStopped();
        if (!oneMap) throw RunningMeanStopped();  // the caller names the variable
        StopWith(form, "Stopped: the running mean of radius " + std::to_string(r) + " is not complete. " +
                           (r > rmin ? "The files of the radii " + std::to_string(rmin) + " to " + std::to_string(r - 1) +
                                           " are written, the joined table \"" + base + "_all.txt\" is not."
                                     : "No file was written."));
    };
    for (long long r = rmin; r <= rmax; ++r) {
        const int minCells = MinimumCells(form, settings);
        const RunningMeanRule rule{st.MethodName == "V-B", st.RingWidth, static_cast<int>(r), minCells};
        if (!ComputeRunningMean(form, rule)) stopped(r);
        SavedTextFile out(base + tag + std::to_string(r) + ".txt", st.DataFileName);
        out.Str("x-coordinate, y-coordinate, value").Ln();
        WriteColumns(out, nx, [&](int x, std::string& text) {
            for (int y = 1; y <= ny; ++y) {
                const bool inside = st.CellData[0][x][y] >= 0;
                if (oneMap) {
                    text += FormatInt(x, 7);
                    text += ',';
                    text += FormatInt(y, 7);
                    if (inside) {
                        text += ',';
                        text += FormatReal(st.CellValue[x][y], 7, 4);
                        at(x, y, r - rmin) = static_cast<float>(st.CellValue[x][y]);
                    } else {
                        text += ", no data";
                    }
                    text += '\n';
                } else if (inside) {
                    text += FormatInt(x, 7);
                    text += "  ";
                    text += FormatInt(y, 7);
                    text += "  ";
                    text += FormatReal(st.CellValue[x][y], 7, 4);
                    text += '\n';
                }
            }
        });
        out.Close();
        if (r < rmax) {
            if (pacer.Due()) form.ProcessMessages();
            if (RunStopped(st)) stopped(r + 1);
        }
    }

    SavedTextFile all(base + "_all.txt", st.DataFileName);
    all.Str("x-coordinate, y-coordinate, ");
    for (long long r = rmin; r <= rmax; ++r) all.Str(tag + std::to_string(r) + ",");
    all.Ln();
    WriteColumns(
        all, nx,
        [&](int x, std::string& text) {
            for (int y = 1; y <= ny; ++y) {
                text += FormatInt(x, 7);
                text += ',';
                text += FormatInt(y, 7);
                text += ',';
                for (int k = 0; k < radii; ++k) {
                    text += FormatReal(at(x, y, k), 8, 5);
                    text += ',';
                }
                text += '\n';
            }
        },
        [&] {
            // Stop, heard at the turns of the writing, leaves the table unwritten.
            if (!RunStopped(st)) return;
            if (st.CloseRequested) throw ActionStopped();
            if (!oneMap) throw RunningMeanStopped();
            StopWith(form, "Stopped: the joined table \"" + base + "_all.txt\" is not written. The files of the radii " +
                               std::to_string(rmin) + " to " + std::to_string(rmax) + " are.");
        });
    all.Close();
}

bool RunStopped(const State& st) {
    return st.SimulationIndex > st.SimulationCount || st.CloseRequested || st.StopRequested;
}
