#include "grid/homogeneity.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "data/temp_files.h"
#include "engine/worker_pool.h"
#include "grid/column_pieces.h"
#include "grid/running_mean.h"
#include "platform/turn_pacer.h"
#include "platform/errors.h"
#include "platform/pascal.h"
#include "model/app.h"


namespace {

void Turn(TForm1& form) {
    form.ProcessMessages();
}

// Grows only, and looks at each row separately because rows may differ in length.
template <class G> void AtLeast(Grid2<G>& g, int nx, int ny) {
    const std::size_t n1 = static_cast<std::size_t>(std::max(0, nx + 1));
    const std::size_t n2 = static_cast<std::size_t>(std::max(0, ny + 1));
    if (g.size() < n1) g.resize(n1);
    for (auto& row : g)
        if (row.size() < n2) row.resize(n2);
}

// Widens the value range by one study cell.
void TakeRange(State& st, double v) {
    if (v <= st.CellValueMin) st.CellValueMin = v;
    if (v >= st.CellValueMax) st.CellValueMax = v;
}

}  // namespace

namespace {

// Whether a cell of the window counts and what it adds, as the rule reads
// its two counts.
struct WindowCell {
    const HomogeneityWindowRule& rule;
    // A cell that holds the other pattern neither counts nor has a value.
    bool Blanked(int c1, int c2) const {
        return rule.onePointPerCell && ((rule.tested == 1 && c2 > 0) || (rule.tested == 2 && c1 > 0));
    }
    int Points(int c1, int c2) const { return rule.tested == 1 ? c1 : rule.tested == 2 ? c2 : c1 + c2; }
};

double KernelAt(int R, int dx, int dy) {
    return EpanechnikovKernel(R, std::sqrt(static_cast<double>(dx * dx + dy * dy)));
}

// The sums of one window.
struct CellSums {
    long long count = 0, visited = 0;
    double weighted = 0, weights = 0;
};

// The window of one cell cell by cell, in the rule's order (columns outer,
// rows inner).
CellSums LiteralSums(const Grid3<int>& counts, const Grid2<std::uint8_t>& mask, int nx, int ny,
                     const HomogeneityWindowRule& rule, int x, int y) {
    const WindowCell cell{rule};
    const int R = std::max(0, rule.radius);
    CellSums s;
    // Row and column 0 are never in the study area (the point reader marks
    // them in its mask).
    for (int i = std::max(1, x - R); i <= std::min(x + R, nx); ++i)
        for (int j = std::max(1, y - R); j <= std::min(y + R, ny); ++j) {
            if (mask[i][j] != 1) continue;
            const double d = std::sqrt(static_cast<double>((x - i) * (x - i) + (y - j) * (y - j)));
            if (d > R) continue;
            const int c1 = counts[0][i][j], c2 = counts[1][i][j];
            if (cell.Blanked(c1, c2)) continue;
            const int c = cell.Points(c1, c2);
            const double e = EpanechnikovKernel(R, d);
            s.count += c;
            s.weighted += e * c;
            s.visited += 1;
            s.weights += e;
        }
    return s;
}

// The count scaled up to a full circle, so that windows cut by the grid
// border or the edge of the study area stay comparable; or the kernel
// estimate.
double CellValueOf(const HomogeneityWindowRule& rule, int ncirc, const CellSums& s) {
    if (!rule.kernel) return s.visited > 0 ? static_cast<double>(ncirc * s.count) / s.visited : 0.0;
    return s.weights > 0 ? s.weighted / s.weights : 0.0;
}

// About this many column spans make one piece of work at first.
constexpr long long kPieceSpans = 1 << 18;

}  // namespace

int CircleCellCount(int R) {
    int ncirc = 0;
    for (int dx = -R; dx <= R; ++dx)
        for (int dy = -R; dy <= R; ++dy)
            if (std::sqrt(static_cast<double>(dx * dx + dy * dy)) <= R) ++ncirc;
    return ncirc;
}

void HomogeneityWindowValuesLiteral(const Grid3<int>& counts, const Grid2<std::uint8_t>& mask, int nx, int ny,
                                    const HomogeneityWindowRule& rule, Grid2<double>& out) {
    const WindowCell cell{rule};
    const int ncirc = CircleCellCount(std::max(0, rule.radius));
    for (int x = 1; x <= nx; ++x)
        for (int y = 1; y <= ny; ++y) {
            out[x][y] = 0;
            if (mask[x][y] != 1) continue;
            out[x][y] = CellValueOf(rule, ncirc, LiteralSums(counts, mask, nx, ny, rule, x, y));
            if (cell.Blanked(counts[0][x][y], counts[1][x][y])) out[x][y] = 0;
        }
}

namespace {

// Adds to acc[y - y0], y = y0..y1, the sum of rows y - h .. y + h (cut to
// 1..ny) of a column whose prefix sums are p (p[j]: rows 1..j); the rows
// whose span the grid does not cut take the plain difference.
void AddSpans(const long long* p, int h, int y0, int y1, int ny, long long* acc) {
    int y = y0;
    for (; y <= y1 && y - h < 1; ++y) acc[y - y0] += p[std::min(ny, y + h)] - p[0];
    for (; y <= y1 && y + h <= ny; ++y) acc[y - y0] += p[y + h] - p[y - h - 1];
    for (; y <= y1; ++y) acc[y - y0] += p[ny] - p[y - h - 1];
}

}  // namespace

namespace {

// The window sums of every cell by column spans (see HomogeneityWindowValues):
// the tables are built once, then each piece of a column sums its windows.
class WindowCounter {
public:
    WindowCounter(const Grid3<int>& counts, const Grid2<std::uint8_t>& mask, int nx, int ny,
                  const HomogeneityWindowRule& rule, int threads);
    bool Run(Grid2<double>& out, const std::function<bool(int)>& step);

private:
    // The sum of weights and the number of cells of a circle that the grid's
    // border cuts (the distances to the four borders, each up to R): where
    // every one of those cells counts, the window's sum of weights is this.
    struct Cut {
        double weights = 0;
        long long cells = 0;
    };

    void SummariseColumns(std::vector<long long>& magnitude, std::vector<int>& listedIn,
                          std::vector<int>& skippedIn);
    void BuildPrefixSums();
    void BuildLists(const std::vector<int>& listedIn, const std::vector<int>& skippedIn);
    void BuildKernelTables();
    double Weight(int dx, int dy) const;
    Cut CutCircle(int left, int right, int below, int above) const;
    void ScatteredSums(int x, int y0, int y1, std::vector<long long>& count, std::vector<long long>& visited) const;
    void SpanSums(int x, int y0, int y1, std::vector<long long>& count, std::vector<long long>& visited) const;
    void WeightedSums(int x, int y0, int y1, std::vector<double>& weighted) const;
    double WindowWeights(int worker, int x, int y, long long visited);
    void Piece(int worker, int x, int y0, int y1, Grid2<double>& out);

    // The entries of column i whose rows lie in lo..hi.
    static std::pair<int, int> RowsIn(const std::vector<int>& rowsOf, const std::vector<int>& start, int i, int lo,
                                      int hi) {
        const auto b = rowsOf.begin();
        return {static_cast<int>(std::lower_bound(b + start[i], b + start[i + 1], lo) - b),
                static_cast<int>(std::upper_bound(b + start[i], b + start[i + 1], hi) - b)};
    }

    const Grid3<int>& counts_;
    const Grid2<std::uint8_t>& mask_;
    const int nx_, ny_;
    const HomogeneityWindowRule& rule_;
    const WindowCell cell_;
    const int R_, ncirc_, rx_, ry_, n_;
    const std::size_t stride_, cells_;
    std::vector<int> half_;             // the rows y - h .. y + h of column offset dx
    std::vector<std::uint8_t> counting_;  // the cells that count, for the kernel
    bool scatter_ = false, packed_ = false;
    std::vector<long long> points_, counted_;  // [i * stride + j]: rows 1..j of column i
    std::vector<int> listStart_, listRow_, listPoints_, skipStart_, skipRow_;
    bool tabled_ = false;
    std::vector<double> weightTable_;  // the kernel's weights per offset (|dx|, |dy|)
    double fullWeights_ = 0;
    std::vector<std::unordered_map<long long, Cut>> cuts_;  // per worker
    std::vector<std::vector<long long>> pointSums_, cellSums_;
    std::vector<std::vector<double>> weightedSums_;
};

WindowCounter::WindowCounter(const Grid3<int>& counts, const Grid2<std::uint8_t>& mask, int nx, int ny,
                             const HomogeneityWindowRule& rule, int threads)
    : counts_(counts),
      mask_(mask),
      nx_(nx),
      ny_(ny),
      rule_(rule),
      cell_{rule},
      R_(std::max(0, rule.radius)),
      ncirc_(CircleCellCount(R_)),
      rx_(std::min(R_, nx - 1)),
      ry_(std::min(R_, ny - 1)),
      n_(std::max(1, threads)),
      stride_(static_cast<std::size_t>(ny) + 1),
      cells_(static_cast<std::size_t>(nx + 1) * stride_) {
    half_.resize(static_cast<std::size_t>(rx_) + 1);
    for (int dx = 0, h = ry_; dx <= rx_; ++dx) {
        while (h > 0 && std::sqrt(static_cast<double>(dx * dx + h * h)) > R_) --h;
        half_[dx] = h;  // dy = 0 is always in: sqrt(dx^2) = dx <= R
    }
    counting_.assign(rule.kernel ? cells_ : 0, 0);
    std::vector<long long> magnitude;
    std::vector<int> listedIn, skippedIn;
    SummariseColumns(magnitude, listedIn, skippedIn);
    // The cells with points and the cells that do not count, column by
    // column. Where they are few, a window's point count and number of
    // counting cells come from them, each adding to the windows of a piece
    // of rows that hold it (exact integers), instead of one difference per
    // column of every window.
    long long withPoints = 0, notCounting = 0;
    for (int i = 1; i <= nx_; ++i) withPoints += listedIn[i], notCounting += skippedIn[i];
    scatter_ = 4 * (withPoints + notCounting) < static_cast<long long>(cells_);
    // Else down each column the prefix sums of the points and of the
    // counting cells. Where the points of the grid and the cells of a circle
    // fit in 31 and 32 bits, both go in one integer, points * 2^32 + cells:
    // one difference per column gives both, and no part borrows from the other.
    long long total = 0;
    for (long long m : magnitude) total += m;
    packed_ = !scatter_ && total < (1LL << 31) && ncirc_ < (1LL << 32);
    BuildPrefixSums();
    if (rule.kernel || scatter_) BuildLists(listedIn, skippedIn);
    BuildKernelTables();
    cuts_.resize(static_cast<std::size_t>(n_));
}

// Per column: the magnitude of its points, its cells with points and its
// cells that do not count.
void WindowCounter::SummariseColumns(std::vector<long long>& magnitude, std::vector<int>& listedIn,
                                     std::vector<int>& skippedIn) {
    magnitude.assign(static_cast<std::size_t>(nx_) + 1, 0);
    listedIn.assign(static_cast<std::size_t>(nx_) + 1, 0);
    skippedIn.assign(static_cast<std::size_t>(nx_) + 1, 0);
    const int workers = std::min(n_, nx_);
    RunInParallel(workers, [&](int t) {
        for (int i = 1 + t; i <= nx_; i += workers) {
            long long m = 0;
            int l = 0, c = 0;
            for (int j = 1; j <= ny_; ++j) {
                const int c1 = counts_[0][i][j], c2 = counts_[1][i][j];
                if (mask_[i][j] == 1 && !cell_.Blanked(c1, c2)) {
                    const int k = cell_.Points(c1, c2);
                    m += std::abs(static_cast<long long>(k));
                    ++c;
                    l += k != 0;
                    if (rule_.kernel) counting_[static_cast<std::size_t>(i) * stride_ + j] = 1;
                }
            }
            magnitude[i] = m;
            listedIn[i] = l;
            skippedIn[i] = ny_ - c;
        }
    });
}

void WindowCounter::BuildPrefixSums() {
    if (scatter_) return;
    points_.assign(cells_, 0);
    counted_.assign(packed_ ? 0 : cells_, 0);
    const int workers = std::min(n_, nx_);
    RunInParallel(workers, [&](int t) {
        for (int i = 1 + t; i <= nx_; i += workers) {
            long long p = 0, c = 0;
            for (int j = 1; j <= ny_; ++j) {
                const std::size_t at = static_cast<std::size_t>(i) * stride_ + j;
                const int c1 = counts_[0][i][j], c2 = counts_[1][i][j];
                if (mask_[i][j] == 1 && !cell_.Blanked(c1, c2)) {
                    p += cell_.Points(c1, c2);
                    ++c;
                }
                if (packed_) {
                    points_[at] = p * (1LL << 32) + c;
                } else {
                    points_[at] = p;
                    counted_[at] = c;
                }
            }
        }
    });
}

// The rows of the cells with points (and their points) and, for the
// scattered sums, of the cells that do not count, column by column.
void WindowCounter::BuildLists(const std::vector<int>& listedIn, const std::vector<int>& skippedIn) {
    listStart_.assign(static_cast<std::size_t>(nx_) + 2, 0);
    skipStart_.assign(static_cast<std::size_t>(nx_) + 2, 0);
    for (int i = 1; i <= nx_; ++i) {
        listStart_[i + 1] = listStart_[i] + listedIn[i];
        skipStart_[i + 1] = skipStart_[i] + (scatter_ ? skippedIn[i] : 0);
    }
    listRow_.resize(static_cast<std::size_t>(listStart_[nx_ + 1]));
    listPoints_.resize(listRow_.size());
    skipRow_.resize(static_cast<std::size_t>(skipStart_[nx_ + 1]));
    const int workers = std::min(n_, nx_);
    RunInParallel(workers, [&](int t) {
        for (int i = 1 + t; i <= nx_; i += workers) {
            int k = listStart_[i], q = skipStart_[i];
            for (int j = 1; j <= ny_; ++j) {
                const int c1 = counts_[0][i][j], c2 = counts_[1][i][j];
                if (mask_[i][j] != 1 || cell_.Blanked(c1, c2)) {
                    if (scatter_) skipRow_[q++] = j;
                    continue;
                }
                if (cell_.Points(c1, c2) == 0) continue;
                listRow_[k] = j;
                listPoints_[k++] = cell_.Points(c1, c2);
            }
        }
    });
}

// The kernel's weights per offset and the sum of weights of the full circle.
void WindowCounter::BuildKernelTables() {
    tabled_ = static_cast<long long>(rx_ + 1) * (ry_ + 1) <= (1 << 22);
    if (rule_.kernel && tabled_) {
        weightTable_.resize(static_cast<std::size_t>(rx_ + 1) * (ry_ + 1));
        for (int dx = 0; dx <= rx_; ++dx)
            for (int dy = 0; dy <= ry_; ++dy)
                weightTable_[static_cast<std::size_t>(dx) * (ry_ + 1) + dy] = KernelAt(R_, dx, dy);
    }
    if (rule_.kernel) {
        for (int dx = -R_; dx <= R_; ++dx)
            for (int dy = -R_; dy <= R_; ++dy) {
                const double d = std::sqrt(static_cast<double>(dx * dx + dy * dy));
                if (d <= R_) fullWeights_ += EpanechnikovKernel(R_, d);
            }
    }
}

double WindowCounter::Weight(int dx, int dy) const {
    dx = std::abs(dx);
    dy = std::abs(dy);
    return tabled_ ? weightTable_[static_cast<std::size_t>(dx) * (ry_ + 1) + dy] : KernelAt(R_, dx, dy);
}

WindowCounter::Cut WindowCounter::CutCircle(int left, int right, int below, int above) const {
    Cut c;
    for (int dx = -left; dx <= right; ++dx) {
        const int h = half_[std::abs(dx)];
        for (int dy = -std::min(h, below); dy <= std::min(h, above); ++dy) {
            c.weights += Weight(dx, dy);
            ++c.cells;
        }
    }
    return c;
}

// Differences down the piece, summed at the end: the points, and the cells
// in the grid less those that do not count.
void WindowCounter::ScatteredSums(int x, int y0, int y1, std::vector<long long>& count,
                                  std::vector<long long>& visited) const {
    const int m = y1 - y0 + 1;
    count.assign(static_cast<std::size_t>(m) + 1, 0);
    visited.assign(static_cast<std::size_t>(m) + 1, 0);
    long long inGrid = 0;
    for (int i = std::max(1, x - rx_); i <= std::min(x + rx_, nx_); ++i) {
        const int h = half_[std::abs(i - x)];
        const int lo = std::max(1, y0 - h), hi = std::min(ny_, y1 + h);
        const auto [p0, p1] = RowsIn(listRow_, listStart_, i, lo, hi);
        for (int k = p0; k < p1; ++k) {
            const int j = listRow_[k];
            count[std::max(y0, j - h) - y0] += listPoints_[k];
            count[std::min(y1, j + h) + 1 - y0] -= listPoints_[k];
        }
        const auto [s0, s1] = RowsIn(skipRow_, skipStart_, i, lo, hi);
        for (int k = s0; k < s1; ++k) {
            const int j = skipRow_[k];
            --visited[std::max(y0, j - h) - y0];
            ++visited[std::min(y1, j + h) + 1 - y0];
        }
        inGrid += 2 * h + 1;
        // The span cut by the grid's first and last rows.
        for (int y = y0; y <= std::min(y1, h); ++y) {
            visited[y - y0] -= h + 1 - y;
            visited[y - y0 + 1] += h + 1 - y;
        }
        for (int y = std::max(y0, ny_ - h + 1); y <= y1; ++y) {
            visited[y - y0] -= y + h - ny_;
            visited[y - y0 + 1] += y + h - ny_;
        }
    }
    long long c = 0, v = inGrid;
    for (int k = 0; k < m; ++k) {
        c += count[k];
        v += visited[k];
        count[k] = c;
        visited[k] = v;
    }
    count.resize(static_cast<std::size_t>(m));
    visited.resize(static_cast<std::size_t>(m));
}

// One difference of the prefix sums per column of the window.
void WindowCounter::SpanSums(int x, int y0, int y1, std::vector<long long>& count,
                             std::vector<long long>& visited) const {
    for (int i = std::max(1, x - rx_); i <= std::min(x + rx_, nx_); ++i) {
        const int h = half_[std::abs(i - x)];
        AddSpans(points_.data() + static_cast<std::size_t>(i) * stride_, h, y0, y1, ny_, count.data());
        if (!packed_) AddSpans(counted_.data() + static_cast<std::size_t>(i) * stride_, h, y0, y1, ny_, visited.data());
    }
    if (packed_)
        for (std::size_t k = 0; k < count.size(); ++k) {
            visited[k] = count[k] & 0xFFFFFFFFLL;
            count[k] = (count[k] - visited[k]) >> 32;
        }
}

// The kernel's weighted sums of the piece: each cell with points of a column
// adds to the cells of the piece within its span, in the rule's order for
// every cell (columns outer, rows inner).
void WindowCounter::WeightedSums(int x, int y0, int y1, std::vector<double>& weighted) const {
    for (int i = std::max(1, x - rx_); i <= std::min(x + rx_, nx_); ++i) {
        const int h = half_[std::abs(i - x)];
        const int lo = std::max(1, y0 - h), hi = std::min(ny_, y1 + h);
        // The weights of this column offset by |dy|, where tabled.
        const double* w =
            tabled_ ? weightTable_.data() + static_cast<std::size_t>(std::abs(x - i)) * (ry_ + 1) : nullptr;
        const auto [k0, k1] = RowsIn(listRow_, listStart_, i, lo, hi);
        for (int k = k0; k < k1; ++k) {
            const int j = listRow_[k], p = listPoints_[k];
            const int ya = std::max(y0, j - h), yb = std::min(y1, j + h);
            double* at = weighted.data() - y0;
            if (w) {
                for (int y = ya; y < std::min(j, yb + 1); ++y) at[y] += w[j - y] * p;
                for (int y = std::max(j, ya); y <= yb; ++y) at[y] += w[y - j] * p;
            } else {
                for (int y = ya; y <= yb; ++y) at[y] += Weight(x - i, y - j) * p;
            }
        }
    }
}

// The kernel's sum of weights of the window of (x, y) with `visited` cells
// that count: that of the full circle, or of the circle the border cuts,
// when every cell counts; else summed over its cells that count.
double WindowCounter::WindowWeights(int worker, int x, int y, long long visited) {
    if (visited == ncirc_) return fullWeights_;  // the circle lies in the grid
    const int left = std::min(R_, x - 1), right = std::min(R_, nx_ - x);
    const int below = std::min(R_, y - 1), above = std::min(R_, ny_ - y);
    const long long key = ((static_cast<long long>(left) * (R_ + 1) + right) * (R_ + 1) + below) * (R_ + 1) + above;
    auto found = cuts_[worker].find(key);
    if (found == cuts_[worker].end()) found = cuts_[worker].emplace(key, CutCircle(left, right, below, above)).first;
    if (visited == found->second.cells) return found->second.weights;
    double weights = 0;
    for (int i = std::max(1, x - rx_); i <= std::min(x + rx_, nx_); ++i) {
        const int h = half_[std::abs(i - x)];
        const int lo = std::max(1, y - h), hi = std::min(ny_, y + h);
        const std::size_t column = static_cast<std::size_t>(i) * stride_;
        for (int j = lo; j <= hi; ++j)
            if (counting_[column + j]) weights += Weight(x - i, y - j);
    }
    return weights;
}

void WindowCounter::Piece(int worker, int x, int y0, int y1, Grid2<double>& out) {
    std::vector<long long>& count = pointSums_[worker];
    std::vector<long long>& visited = cellSums_[worker];
    count.assign(static_cast<std::size_t>(y1 - y0 + 1), 0);
    visited.assign(count.size(), 0);
    if (scatter_)
        ScatteredSums(x, y0, y1, count, visited);
    else
        SpanSums(x, y0, y1, count, visited);
    std::vector<double>& weighted = weightedSums_[worker];
    if (rule_.kernel) {
        weighted.assign(count.size(), 0.0);
        WeightedSums(x, y0, y1, weighted);
    }
    for (int y = y0; y <= y1; ++y) {
        double& value = out[x][y];
        value = 0;
        if (mask_[x][y] != 1) continue;
        CellSums s;
        s.count = count[y - y0];
        s.visited = visited[y - y0];
        if (rule_.kernel) {
            s.weights = WindowWeights(worker, x, y, s.visited);
            s.weighted = weighted[y - y0];
        }
        value = CellValueOf(rule_, ncirc_, s);
        if (cell_.Blanked(counts_[0][x][y], counts_[1][x][y])) value = 0;
    }
}

bool WindowCounter::Run(Grid2<double>& out, const std::function<bool(int)>& step) {
    const int rows = static_cast<int>(std::clamp<long long>(kPieceSpans / (2 * rx_ + 1), 1, ny_));
    pointSums_.assign(static_cast<std::size_t>(n_), {});
    cellSums_.assign(static_cast<std::size_t>(n_), {});
    weightedSums_.assign(static_cast<std::size_t>(n_), {});
    int reported = 0;
    return RunColumnPieces(
        1, nx_, ny_, rows, n_, [&](int worker, int x, int y0, int y1) { Piece(worker, x, y0, y1, out); },
        [&](int columns) {
            const int fresh = columns - reported;
            reported = columns;
            return !step || step(fresh);
        });
}

}  // namespace

// The circle is a span of rows per column offset dx: rows y - h(dx) ..
// y + h(dx), with h found by the rule's own distance test. Down each column
// the points of the cells that count, and the number of such cells, are kept
// as prefix sums (exact integers): a window costs one difference per column
// it spans. The kernel's sums are real and keep the rule's order (columns
// outer, rows inner), with each offset's weight from a table: the weighted
// sum adds only the cells with points (the others add +0), from a list per
// column, each adding to the windows of a piece of rows that hold it, in
// that order for every window; the sum of weights of a window whose every
// cell counts is that of the full circle, summed once; any other window sums
// the weights of its cells that count.
bool HomogeneityWindowValues(const Grid3<int>& counts, const Grid2<std::uint8_t>& mask, int nx, int ny,
                             const HomogeneityWindowRule& rule, Grid2<double>& out, int threads,
                             const std::function<bool(int)>& step) {
    if (nx <= 0 || ny <= 0) return true;
    WindowCounter counter(counts, mask, nx, ny, rule, threads);
    return counter.Run(out, step);
}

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

PoissonQuantile ComputePoissonQuantile(int n, double a, double level) {
    PoissonQuantile q;
    q.lambda = n * a;
    const double lambda = q.lambda;
    double p[201] = {};
    auto term = [&](int k) {
        return static_cast<double>(std::exp(k * std::log(static_cast<long double>(lambda)) - LnFactorial(k) - lambda));
    };
    if (a > 0) {
        double sum = 0;
        for (int k = 0; k <= 199; ++k) {
            p[k] = term(k);
            sum += p[k];
            if (sum > level) {
                q.kmin = k - 1;
                break;
            }
        }
        for (int k = 0; k <= 5; ++k) p[k] = term(k);
    }
    std::copy(p, p + 4, q.p);
    return q;
}

int ComputePoissonKmin(TForm1& form, int n, double a, double level) {
    const PoissonQuantile q = ComputePoissonQuantile(n, a, level);
    form.app.engine.ShowPoissonQuantile(form, q);
    return q.kmin;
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

namespace {

// Copies the pattern grids, makes every cell study area for the whole
// rectangle, and counts the study area and the points of both patterns in it.
void CountStudyArea(State& st, int nx, int ny, bool wholeRectangle) {
    auto& copy = st.PatternGridCopy;
    for (int x = 1; x <= nx; ++x)
        for (int y = 1; y <= ny; ++y) {
            copy[0][x][y] = st.PatternGrid[0][x][y];
            copy[1][x][y] = st.PatternGrid[1][x][y];
            if (wholeRectangle) st.StudyMask[x][y] = 1;
        }
    st.StudyArea = 0;
    st.CountPattern1 = 0;
    st.CountPattern2 = 0;
    for (int x = 1; x <= nx; ++x)
        for (int y = 1; y <= ny; ++y) {
            if (st.StudyMask[x][y] != 1) continue;
            st.StudyArea += 1;
            if (copy[0][x][y] > 0) st.CountPattern1 += copy[0][x][y];
            if (copy[1][x][y] > 0) st.CountPattern2 += copy[1][x][y];
        }
}

// The density of the tested pattern per cell of the study area. A tested
// pattern 2 without points gives way to both patterns joined, after a
// message; an empty tested pattern ends the test with a message.
double TestedDensity(TForm1& form, bool test, TestedPattern& pattern) {
    State& st = form.st;
    // An empty study area has density 0.
    double a1 = 0, a2 = 0, a12 = 0;
    if (st.StudyArea > 0) {
        a1 = st.CountPattern1 / st.StudyArea;
        a2 = st.CountPattern2 / st.StudyArea;
        a12 = (st.CountPattern1 + st.CountPattern2) / st.StudyArea;
    }
    double a = a1;
    if (pattern.joint) a = a12;
    if (pattern.second) {
        a = a2;
        if (a2 == 0) {
            st.MessageResult = form.MessageBox("Pattern 2 has no points in study region ", kErrorCaption, MB_OK);
            a = a12;
            st.HomPattern12 = true;
            form.app.engine.SwitchToJointPatternTest(form);
            pattern = {false, false, true};
        }
    }
    // An empty tested pattern has nothing improbable to delineate: kmin
    // would stay 200 and option B take every cell out.
    if (test && !(a > 0)) {
        const std::string which = pattern.first ? "Pattern 1 has" : "Pattern 1 and 2 have";
        st.MessageResult = form.MessageBox(which + " no points in study region ", kErrorCaption, MB_OK);
        form.app.engine.ProgressDone(form, true);
        throw ActionStopped();
    }
    return a;
}

// The window value of every cell, a step of the progress bar per column and
// the message loop's turns; Stop ends the test with a message.
void CountWindows(TForm1& form, const HomogeneityWindowRule& rule, bool test) {
    State& st = form.st;
    const int nx = std::max(0, st.GridNX), ny = std::max(0, st.GridNY);
    TurnPacer pacer;
    const bool whole = HomogeneityWindowValues(st.PatternGridCopy, st.StudyMask, nx, ny, rule, st.CellValue,
                                               HardwareThreads(), [&](int columns) {
                                                   for (int k = 0; k < columns; ++k) form.app.engine.ProgressStep(form);
                                                   if (RunStopped(st)) return false;
                                                   if (!pacer.Due()) {
                                                       WorkTurn();
                                                       return true;
                                                   }
                                                   Turn(form);
                                                   return !RunStopped(st);
                                               });
    if (whole) return;
    form.app.engine.ProgressDone(form, true);
    if (!st.CloseRequested)
        st.MessageResult = form.MessageBox(
            test ? "Stopped: the homogeneity test is not complete; no cell was taken out of the study area."
                 : "Stopped: the intensity estimate is not complete; no simulation was run.",
            kErrorCaption, MB_OK);
    throw ActionStopped();
}

}  // namespace

void HomogeneityTest(TForm1& form, int radius, double level) {
    State& st = form.st;
    EngineHooks& ui = form.app.engine;
    const bool test = ui.ReadHomogeneitySettings(form).test;
    st.HomNodes = 1;
    ui.BeginHomogeneityTest(form, test, st.HomNodes);
    std::fill(std::begin(st.CountHistogram), std::end(st.CountHistogram), 0);
    ui.ProgressStart(form, 0, 100, 0);
    ui.ReadFormSettings(form);
    ui.ReadMapOptions(form);

    const int nx = std::max(0, st.GridNX), ny = std::max(0, st.GridNY);
    const int R = std::max(0, radius);
    SetLength(st.PatternGridCopy, 2, nx + 6, ny + 6);
    AtLeast(st.StudyMask, nx, ny);
    AtLeast(st.CellValue, nx, ny);
    if (st.PatternGrid.size() < 2) SetLength(st.PatternGrid, 2, nx + 1, ny + 1);
    for (auto& layer : st.PatternGrid) AtLeast(layer, nx, ny);
    ui.ShowHomogeneityPanel(form, st.AnalysisMode != "pp");
    Turn(form);

    HomogeneitySettings s = ui.ReadHomogeneitySettings(form);
    CountStudyArea(st, nx, ny, s.wholeRectangle);
    ui.ProgressStart(form, 0, nx, 0);
    if (!test && st.OnePointPerCell && s.pattern.first) st.StudyArea -= st.CountPattern2;
    const double a = TestedDensity(form, test, s.pattern);

    const int ncirc = CircleCellCount(R);
    st.PoissonKmin = test ? ComputePoissonKmin(form, ncirc, a, level) : -1;
    st.PoissonMean = ncirc * a;

    // One point per cell is a rule of the null model: it applies on the
    // intensity road, whose run has just read the null-model settings, and
    // not to the test itself, whatever an earlier run left in the state.
    HomogeneityWindowRule rule;
    rule.radius = R;
    rule.tested = s.pattern.first ? 1 : s.pattern.second ? 2 : 12;
    rule.onePointPerCell = !test && st.OnePointPerCell;
    rule.kernel = s.kernel;
    CountWindows(form, rule, test);

    BuildCountHistogram(form.st);
    ui.ProgressDone(form, true);

    // The options of the end as the window holds them after the windows' turns.
    s = ui.ReadHomogeneitySettings(form);
    if (s.showDistribution && test) ui.ShowDensityDistribution(form, st.CountHistogram, ncirc * a);

    st.CellValueMax = 0;
    st.CellValueMin = 1e19;
    // The intensity road needs the range whatever removal option is chosen;
    // it removes no cell (PoissonKmin is -1 there).
    if (s.removeImprobable || !test) {
        for (int x = 1; x <= nx; ++x)
            for (int y = 1; y <= ny; ++y) {
                if (st.StudyMask[x][y] != 1) continue;
                TakeRange(st, st.CellValue[x][y]);
                if (st.CellValue[x][y] <= st.PoissonKmin) st.StudyMask[x][y] = 0;
            }
    } else {
        ui.ShowCountRangePanel(form, true);
    }
    st.KernelUsed = s.kernel;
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
    EngineHooks& ui = form.app.engine;
    st.HomKmin = kmin - 1.0;
    st.HomKmax = kmax + 1.0;
    st.HomNodes = nodes;
    ui.ShowCountRangePanel(form, false);
    RemoveCellsOutsideCountRange(form.st);
    WriteGridTempFiles(st);
    ui.DrawDataMap(form, st.ColourScheme, st.DataFileName);
    ui.DrawColourLegend(form, st.ColourScheme);
    ui.DrawIndexMap(form, st.ColourScheme);
    BuildCountHistogram(form.st);
    ui.ShowDensityDistribution(form, st.CountHistogram, st.PoissonMean);
}
