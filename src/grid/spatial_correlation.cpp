#include "grid/spatial_correlation.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>

#include "data/readers.h"
#include "engine/worker_pool.h"
#include "grid/column_pieces.h"
#include "platform/errors.h"
#include "platform/pascal.h"
#include "platform/turn_pacer.h"
#include "state/state.h"
#include "model/app.h"
#include "model/form1.h"

namespace {

constexpr double kNoData = -9999;
constexpr int kTile = 128;  // the most rows of a piece of a column
constexpr int kBlock = 16;  // centres of one column summed at once
// Two doubles added lane by lane, each lane as a scalar addition would.
using Pair = double __attribute__((vector_size(16)));
// The same, read from any double (no alignment beyond a double's).
struct __attribute__((packed, may_alias)) PairAt {
    Pair v;
};
constexpr int kPairs = kBlock / 2;
inline Pair LoadPair(const double* p) { return reinterpret_cast<const PairAt*>(p)->v; }
// A piece of work (centres of one column) holds about this many additions at
// first.
constexpr long long kPieceAdditions = 4LL << 20;
// Rows of the work file formatted at once: their text stays below this size.
constexpr std::size_t kTextBatchBytes = 8u << 20;

template <class T> void AtLeast(std::vector<T>& a, std::size_t n) {
    if (a.size() < n) a.resize(n);
}

bool HasData(const CorrelationCells& st, int x, int y) { return st.CellData[0][x][y] != kNoData; }

bool AllEqual(const double* a, int n) {
    for (int i = 1; i < n; ++i)
        if (a[i] != a[0]) return false;
    return true;
}

void AppendExponent(std::string& out, double v) {
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 16);
    std::size_t len = static_cast<std::size_t>(r.ptr - buf);
    for (std::size_t i = 0; i < len; ++i)
        if (buf[i] == 'e') buf[i] = 'E';
    if (len < 15) out.append(15 - len, ' ');
    out.append(buf, len);
}

void AppendInt(std::string& out, int v, int width) {
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    const std::size_t len = static_cast<std::size_t>(r.ptr - buf);
    if (len < static_cast<std::size_t>(width)) out.append(width - len, ' ');
    out.append(buf, len);
}

// A run of offsets (dx, lo..hi) of one class k, in the literal order.
struct Run {
    int dx, lo, hi, k;
};

using Reach = CorrelationReach;

Reach ReachOf(int nx, int ny, int R) { return CorrelationReachOf(nx, ny, R); }

std::vector<Run> ClassRuns(const Reach& reach) {
    std::vector<Run> runs;
    for (int dx = -reach.dx; dx <= reach.dx; ++dx) {
        bool open = false;
        for (int dy = -reach.dy; dy <= reach.dy; ++dy) {
            const double d2 = static_cast<double>(dx) * dx + static_cast<double>(dy) * dy;
            const long long k = Trunc(std::sqrt(d2));
            if (k > reach.classes) {
                open = false;
                continue;
            }
            if (open && runs.back().k == k) {
                runs.back().hi = dy;
            } else {
                runs.push_back({dx, dy, dy, static_cast<int>(k)});
                open = true;
            }
        }
    }
    return runs;
}

// The cells with data, in file order (x outer, y inner), with the two variables.
struct DataCells {
    std::vector<int> x, y;
    std::vector<double> v0, v1;
    int Count() const { return static_cast<int>(x.size()); }
};

DataCells CollectDataCells(const CorrelationCells& st) {
    DataCells d;
    for (int x = 1; x <= st.GridNX; ++x)
        for (int y = 1; y <= st.GridNY; ++y)
            if (HasData(st, x, y)) {
                d.x.push_back(x);
                d.y.push_back(y);
                d.v0.push_back(st.CellData[0][x][y]);
                d.v1.push_back(st.CellData[1][x][y]);
            }
    return d;
}

// The second variable in a zero-padded column-major array, and per column the
// prefix counts of the cells with data. A block of centres near the last row
// reads past its column: the arrays end with room for one block.
class PaddedGrid {
public:
    PaddedGrid(const CorrelationCells& st, const Reach& reach)
        : px_(reach.dx), py_(reach.dy), stride_(st.GridNY + 2 * reach.dy + 1) {
        const int cols = st.GridNX + 2 * px_;
        values_.assign(static_cast<std::size_t>(cols) * stride_ + kBlock, 0.0);
        counts_.assign(static_cast<std::size_t>(cols) * (stride_ + 1) + kBlock, 0);
        for (int x = 1; x <= st.GridNX; ++x) {
            double* col = &values_[static_cast<std::size_t>(x - 1 + px_) * stride_];
            for (int y = 1; y <= st.GridNY; ++y)
                if (HasData(st, x, y)) col[y - 1 + py_] = st.CellData[1][x][y];
        }
        for (int c = 0; c < cols; ++c) {
            int* h = &counts_[static_cast<std::size_t>(c) * (stride_ + 1)];
            const int x = c - px_ + 1;
            for (int j = 0; j < stride_; ++j) {
                const int y = j - py_ + 1;
                const bool data = x >= 1 && x <= st.GridNX && y >= 1 && y <= st.GridNY && HasData(st, x, y);
                h[j + 1] = h[j] + (data ? 1 : 0);
            }
        }
    }
    // Column of grid x + dx, from row 0 of the padding.
    const double* Values(int x, int dx) const { return &values_[static_cast<std::size_t>(x - 1 + px_ + dx) * stride_]; }
    const int* Counts(int x, int dx) const {
        return &counts_[static_cast<std::size_t>(x - 1 + px_ + dx) * (stride_ + 1)];
    }
    int Row(int y) const { return y - 1 + py_; }

private:
    int px_, py_, stride_;
    std::vector<double> values_;
    std::vector<int> counts_;
};

// Room for class means, not filled: every entry is written before it is read.
class ClassMeans {
public:
    void Reserve(std::size_t n) {
        if (n > size_) data_.reset(new double[n]), size_ = n;
    }
    double& operator[](std::size_t i) { return data_[i]; }
    double operator[](std::size_t i) const { return data_[i]; }
    const double* data() const { return data_.get(); }

private:
    std::unique_ptr<double[]> data_;
    std::size_t size_ = 0;
};

// Class means of the cells with data of columns [x1, x2] for a list of
// classes, class-major: means[j * count + i] for the j-th class of the list
// and the i-th cell with data of these columns.
class MeansOfColumns {
public:
    // Classes 0..reach.classes; the classes beyond hold no cell.
    MeansOfColumns(const CorrelationCells& st, const Reach& reach)
        : st_(st), grid_(st, reach), byClass_(static_cast<std::size_t>(reach.classes) + 1) {
        for (const Run& r : ClassRuns(reach)) byClass_[r.k].push_back(r);
    }
    int Classes() const { return static_cast<int>(byClass_.size()); }

    // `index` numbers the cells with data of the columns from 0, -1 elsewhere.
    // The columns go in pieces of rows, in batches between which `heed`
    // runs on this thread with the number of columns done; false from it
    // ends the work (and Compute returns false).
    bool Compute(int x1, int x2, const std::vector<std::vector<int>>& index, int count, const std::vector<int>& classes,
                 ClassMeans& means, const std::function<bool(int)>& heed) {
        means.Reserve(static_cast<std::size_t>(count) * classes.size());
        long long offsets = 0;
        for (int k : classes)
            for (const Run& r : byClass_[k]) offsets += r.hi - r.lo + 1;
        const int rows = static_cast<int>(std::clamp<long long>(kPieceAdditions / std::max(offsets, 1LL), 1, kTile));
        return RunColumnPieces(
            x1, x2, st_.GridNY, rows, HardwareThreads(),
            [&](int, int x, int ya, int yb) { Rows(x, ya, yb, index[x - x1], count, classes, means); },
            [&](int columns) { return !heed || heed(x1 - 1 + columns); });
    }

private:
    // The centres ya..yb of column x in blocks of kBlock rows: per class, every
    // centre of the block adds its neighbours of the class one after the
    // other in the literal order of the offsets (dx outer, dy inner), the sums
    // of the block in registers, so a centre's sum is the same whatever block
    // holds it. Centres past yb are summed too and dropped.
    void Rows(int x, int ya, int yb, const std::vector<int>& index, int count, const std::vector<int>& classes,
              ClassMeans& means) const {
        for (int y0 = ya; y0 <= yb; y0 += kBlock) {
            const int T = std::min(kBlock, yb - y0 + 1);
            bool any = false;
            for (int t = 0; t < T; ++t) any = any || index[y0 + t] >= 0;
            if (!any) continue;
            const int row = grid_.Row(y0);
            for (std::size_t j = 0; j < classes.size(); ++j) {
                Pair acc[kPairs] = {};
                int area[kBlock] = {};
                for (const Run& r : byClass_[classes[j]]) {
                    const double* col = grid_.Values(x, r.dx) + row;
                    for (int dy = r.lo; dy <= r.hi; ++dy) {
                        const double* p = col + dy;
#pragma GCC unroll 8
                        for (int v = 0; v < kPairs; ++v) acc[v] += LoadPair(p + 2 * v);
                    }
                    const int* h = grid_.Counts(x, r.dx) + row;
                    for (int t = 0; t < kBlock; ++t) area[t] += h[t + r.hi + 1] - h[t + r.lo];
                }
                double sum[kBlock];
                std::memcpy(sum, acc, sizeof sum);
                double* out = &means[j * static_cast<std::size_t>(count)];
                for (int t = 0; t < T; ++t) {
                    const int i = index[y0 + t];
                    if (i >= 0) out[i] = area[t] > 0 ? sum[t] / static_cast<double>(area[t]) : 0.0;
                }
            }
        }
    }

    CorrelationCells st_;
    PaddedGrid grid_;
    std::vector<std::vector<Run>> byClass_;  // the runs of each class, in the literal order
};

// Rows first..first+count-1 of the work file, formatted on all cores in
// batches whose text stays below kTextBatchBytes: the means of classes 0..K,
// then 0 for the classes K+1..R that no cell reaches. `heed` runs after each
// batch; false from it ends the writing (and WriteRows returns false).
bool WriteRows(TextWriter& w, const DataCells& d, int first, int count, const ClassMeans& means, int K, int R,
               const std::function<bool()>& heed) {
    const std::string empty = FormatExponent(0.0) + " ";
    const std::size_t rowBytes = 40 + 24 * static_cast<std::size_t>(R + 1);
    const int threads = HardwareThreads();
    const int chunkRows = static_cast<int>(
        std::clamp<std::size_t>(kTextBatchBytes / (rowBytes * static_cast<std::size_t>(threads)), 1, 256));
    const int chunks = (count + chunkRows - 1) / chunkRows;
    std::vector<std::string> text(static_cast<std::size_t>(std::min(chunks, threads)));
    for (int c0 = 0; c0 < chunks; c0 += threads) {
        const int c1 = std::min(chunks, c0 + threads);
        std::atomic<int> next{c0};
        RunInParallel(c1 - c0, [&](int) {
            for (int c = next++; c < c1; c = next++) {
                std::string& out = text[c - c0];
                out.clear();
                const int end = std::min(count, (c + 1) * chunkRows);
                out.reserve(static_cast<std::size_t>(end - c * chunkRows) * rowBytes);
                for (int i = c * chunkRows; i < end; ++i) {
                    AppendInt(out, d.x[first + i], 4);
                    out += ' ';
                    AppendInt(out, d.y[first + i], 4);
                    out += ' ';
                    AppendExponent(out, d.v0[first + i]);
                    out += "    ";
                    for (int k = 0; k <= K; ++k) {
                        AppendExponent(out, means[static_cast<std::size_t>(k) * count + i]);
                        out += ' ';
                    }
                    for (int k = K + 1; k <= R; ++k) out += empty;
                    out += '\n';
                }
            }
        });
        for (int c = c0; c < c1; ++c) w.Str(text[c - c0]);
        if (heed && !heed()) return false;
    }
    return true;
}

void EmptyWorkFile() {
    TextWriter w(kCorrelationWorkFile);
    w.Close();
}

// Stat11[1..R] and Stat12[0..R] from the first variable, the class-0 means and
// the class means of classes k1..k2 (classMeans[(k - k1) * n + i]).
// A few classes per core at a time, with `heed` between; false from it ends
// the work (and the result is false).
bool CorrelateClasses(std::vector<double>& s11, std::vector<double>& s12, const std::vector<double>& V,
                      const double* M0, const double* classMeans, int k1, int k2, int n, bool constant0,
                      bool constant1, const std::function<bool()>& heed) {
    if (k1 == 1) s12[0] = constant0 || constant1 ? 0.0 : PearsonCorrelation(V.data(), M0, n);
    const int threads = HardwareThreads();
    for (int c1 = k1; c1 <= k2; c1 += 4 * threads) {
        const int c2 = std::min(k2, c1 + 4 * threads - 1);
        std::atomic<int> next{c1};
        RunInParallel(std::min(threads, c2 - c1 + 1), [&](int) {
            for (int k = next++; k <= c2; k = next++) {
                const double* Mk = classMeans + static_cast<std::size_t>(k - k1) * n;
                s11[k] = constant1 ? 0.0 : PearsonCorrelation(M0, Mk, n);
                s12[k] = constant0 || constant1 ? 0.0 : PearsonCorrelation(V.data(), Mk, n);
            }
        });
        if (heed && !heed()) return false;
    }
    return true;
}

// Classes without any cell: every class mean is 0, and so are the correlations.
// Stat11 and Stat12 while they are computed: they replace the shared ones
// only when the analysis is complete.
struct Correlograms {
    std::vector<double> s11, s12;
};

void EmptyClasses(Correlograms& c, int k1, int k2) {
    for (int k = k1; k <= k2; ++k) c.s11[k] = c.s12[k] = 0.0;
}

Correlograms StartCorrelations(const State& st) {
    Correlograms c{st.Stat11, st.Stat12};
    AtLeast(c.s11, static_cast<std::size_t>(std::max(st.RadMax, 0)) + 1);
    AtLeast(c.s12, static_cast<std::size_t>(std::max(st.RadMax, 0)) + 1);
    c.s11[0] = 1.0;
    c.s12[0] = 1.0;
    return c;
}

void Keep(State& st, Correlograms& c) {
    st.Stat11 = std::move(c.s11);
    st.Stat12 = std::move(c.s12);
}

// Reads the rows of the work file line by line.
class RowReader {
public:
    RowReader() : in_(kCorrelationWorkFile, std::ios::binary) {
        if (!in_) throw FileError(kCorrelationWorkFile, 0, "cannot be opened");
    }
    bool NextLine() {
        if (!std::getline(in_, line_)) return false;
        ++lineNo_;
        pos_ = 0;
        return true;
    }
    void RequireLine(const char* what) {
        if (!NextLine()) Fail(std::string("expected ") + what + ", found the end of the file");
    }
    long long Int() {
        const std::string_view t = Token("an integer");
        long long v = 0;
        const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
        if (r.ec != std::errc() || r.ptr != t.data() + t.size())
            Fail("expected an integer, found \"" + std::string(t) + "\"");
        return v;
    }
    double Real() {
        const std::string_view t = Token("a number");
        double v = 0;
        const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
        if (r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(v))
            Fail("expected a number, found \"" + std::string(t) + "\"");
        return v;
    }
    void Skip() { Token("a number"); }
    [[noreturn]] void Fail(const std::string& what) const { throw FileError(kCorrelationWorkFile, lineNo_, what); }

private:
    std::string_view Token(const char* what) {
        while (pos_ < line_.size() && (line_[pos_] == ' ' || line_[pos_] == '\t' || line_[pos_] == '\r')) ++pos_;
        if (pos_ >= line_.size()) Fail(std::string("expected ") + what + ", found the end of the line");
        const std::size_t start = pos_;
        while (pos_ < line_.size() && line_[pos_] != ' ' && line_[pos_] != '\t' && line_[pos_] != '\r') ++pos_;
        return std::string_view(line_).substr(start, pos_ - start);
    }
    std::ifstream in_;
    std::string line_;
    std::size_t pos_ = 0;
    int lineNo_ = 0;
};

// How many classes one pass over the work file keeps: the limit less the
// first variable and the class-0 means, at least one class.
int ClassesPerPass(long long limit, int n, int R) {
    if (n <= 0) return std::max(R, 1);
    const long long b = limit / n - 2;
    return static_cast<int>(std::clamp<long long>(b, 1, std::max(R, 1)));
}

}  // namespace

CorrelationReach CorrelationReachOf(int nx, int ny, int radMax) {
    const double far = std::sqrt(static_cast<double>(nx - 1) * (nx - 1) + static_cast<double>(ny - 1) * (ny - 1));
    const long long k = Trunc(far);
    return {static_cast<int>(std::min<long long>(radMax, k)), std::min(radMax, std::max(nx - 1, 0)),
            std::min(radMax, std::max(ny - 1, 0))};
}

double PearsonCorrelation(const double* X, const double* Y, int N) {
    if (N <= 0) return 0.0;
    // A constant array has no variance, whatever rounding leaves of it.
    if (AllEqual(X, N) || AllEqual(Y, N)) return 0.0;
    const double n = N;
    double mx = 0, my = 0;
    for (int i = 0; i < N; ++i) {
        mx += X[i] / n;
        my += Y[i] / n;
    }
    double cov = 0, vx = 0, vy = 0;
    for (int i = 0; i < N; ++i) {
        const double dx = X[i] - mx, dy = Y[i] - my;
        cov += dx * dy / n;
        vx += dx * dx / n;
        vy += dy * dy / n;
    }
    if (vx > 0 && vy > 0) return cov / std::sqrt(vx * vy);
    return cov;
}

double PearsonCorrelation(const std::vector<double>& X, const std::vector<double>& Y, int N) {
    N = std::min<int>(N, static_cast<int>(std::min(X.size(), Y.size())));
    return PearsonCorrelation(X.data(), Y.data(), N);
}

std::string FormatExponent(double v) {
    std::string s;
    AppendExponent(s, v);
    return s;
}

bool ComputeSpatialCorrelation(State& st, long long meansLimit, const CorrelationHeed& heed) {
    const int nx = st.GridNX, ny = st.GridNY, R = std::max(st.RadMax, 0);
    const CorrelationCells cells = CellsOf(st);
    st.DataMax = 0;
    st.DataMin = 1e19;
    st.CellValueMax = 0;
    st.CellValueMin = 1e19;
    const DataCells d = CollectDataCells(cells);
    const int n = d.Count();
    for (double v : d.v1) {
        if (v > st.DataMax) st.DataMax = v;
        if (v < st.DataMin) st.DataMin = v;
    }
    st.StudyArea = n;

    TextWriter w(kCorrelationWorkFile);
    w.Str("1 " + std::to_string(nx) + " 1 " + std::to_string(ny) + "  " + std::to_string(n)).Ln();

    // Classes beyond the grid's reach hold no cell: their means are 0.
    const Reach reach = ReachOf(nx, ny, R);
    const int K = reach.classes;
    const bool inMemory = static_cast<long long>(n) * (K + 1) <= meansLimit;
    // Column groups whose class means fit the limit (all columns in memory).
    MeansOfColumns engine(cells, reach);
    std::vector<int> classes(static_cast<std::size_t>(K) + 1);
    for (int k = 0; k <= K; ++k) classes[k] = k;
    ClassMeans means;
    int first = 0;
    auto stop = [&] {
        w.Close();
        EmptyWorkFile();
        return false;
    };
    for (int x1 = 1; x1 <= nx;) {
        int x2 = x1, count = 0;
        if (inMemory) {
            x2 = nx;
            count = n;
        } else {
            const long long perColumn = static_cast<long long>(ny) * (K + 1);
            const int span = static_cast<int>(std::max<long long>(1, meansLimit / std::max<long long>(perColumn, 1)));
            x2 = std::min(nx, x1 + span - 1);
        }
        std::vector<std::vector<int>> index(x2 - x1 + 1, std::vector<int>(ny + 1, -1));
        int c = 0;
        for (int x = x1; x <= x2; ++x)
            for (int y = 1; y <= ny; ++y)
                if (HasData(cells, x, y)) index[x - x1][y] = c++;
        count = c;
        if (!engine.Compute(x1, x2, index, count, classes, means, heed)) return stop();
        if (!WriteRows(w, d, first, count, means, K, R, [&] { return !heed || heed(x2); })) return stop();
        first += count;
        x1 = x2 + 1;
    }
    w.Close();

    if (!inMemory) {
        means = ClassMeans();  // the passes over the file hold their own classes
        return CorrelationByDistance(st, meansLimit, heed);
    }
    Correlograms out = StartCorrelations(st);
    if (R >= 1) {
        const double* M0 = means.data();
        if (!CorrelateClasses(out.s11, out.s12, d.v0, M0, means.data() + n, 1, K, n, AllEqual(d.v0.data(), n),
                              AllEqual(d.v1.data(), n), [&] { return !heed || heed(nx); })) {
            EmptyWorkFile();
            return false;
        }
        EmptyClasses(out, K + 1, R);
    }
    Keep(st, out);
    EmptyWorkFile();
    return true;
}

CorrelationCells CellsOf(const State& st) { return {st.GridNX, st.GridNY, st.RadMax, st.CellData}; }

bool CorrelationOfClasses(const CorrelationCells& st, const std::vector<int>& classes, std::vector<double>& s11,
                          std::vector<double>& s12, const CorrelationHeed& heed) {
    const int nx = st.GridNX, ny = st.GridNY, R = std::max(st.RadMax, 0);
    if (R < 1) return true;
    const DataCells d = CollectDataCells(st);
    const int n = d.Count();
    const Reach reach = ReachOf(nx, ny, R);
    const bool constant0 = AllEqual(d.v0.data(), n), constant1 = AllEqual(d.v1.data(), n);
    // Class 0 first: the own values as the full analysis sums them.
    std::vector<int> summed{0};
    for (int k : classes) {
        if (k <= reach.classes)
            summed.push_back(k);
        else
            s11[k] = s12[k] = 0.0;
    }
    MeansOfColumns engine(st, reach);
    std::vector<std::vector<int>> index(std::max(nx, 0), std::vector<int>(ny + 1, -1));
    int c = 0;
    for (int x = 1; x <= nx; ++x)
        for (int y = 1; y <= ny; ++y)
            if (HasData(st, x, y)) index[x - 1][y] = c++;
    ClassMeans means;
    if (!engine.Compute(1, nx, index, n, summed, means, heed)) return false;
    const double* M0 = means.data();
    s12[0] = constant0 || constant1 ? 0.0 : PearsonCorrelation(d.v0.data(), M0, n);
    const int m = static_cast<int>(summed.size()) - 1, threads = HardwareThreads();
    for (int j1 = 1; j1 <= m; j1 += 4 * threads) {
        const int j2 = std::min(m, j1 + 4 * threads - 1);
        std::atomic<int> next{j1};
        RunInParallel(std::min(threads, j2 - j1 + 1), [&](int) {
            for (int j = next++; j <= j2; j = next++) {
                const double* Mk = M0 + static_cast<std::size_t>(j) * n;
                s11[summed[j]] = constant1 ? 0.0 : PearsonCorrelation(M0, Mk, n);
                s12[summed[j]] = constant0 || constant1 ? 0.0 : PearsonCorrelation(d.v0.data(), Mk, n);
            }
        });
        if (heed && !heed(nx)) return false;
    }
    return true;
}

bool CorrelationByDistance(State& st, long long meansLimit, const CorrelationHeed& heed) {
    const int R = std::max(st.RadMax, 0);
    Correlograms out = StartCorrelations(st);
    long long header[5] = {};
    {
        RowReader in;
        in.RequireLine("the header line");
        for (long long& h : header) h = in.Int();
    }
    const long long rows = header[4];
    if (rows < 0 || rows > kMaxGridCells)
        throw FileError(kCorrelationWorkFile, 1, "the number of rows " + std::to_string(rows) + " is out of range");
    const long long nx = header[1] - header[0] + 1, ny = header[3] - header[2] + 1;
    if (nx < 1 || ny < 1 || nx * ny > kMaxGridCells)
        throw FileError(kCorrelationWorkFile, 1, "the grid of the header is out of range");
    const int n = static_cast<int>(rows);
    // Classes beyond the grid's reach hold 0 in every row.
    const int K = ReachOf(static_cast<int>(nx), static_cast<int>(ny), R).classes;
    std::vector<double> V(n), M0(n);
    const int per = ClassesPerPass(meansLimit, n, K);
    // Every entry of a pass is read from the file: no need to fill it first.
    std::unique_ptr<double[]> batch(new double[static_cast<std::size_t>(std::min(per, std::max(K, 1))) * n]);
    // One pass at least when R >= 1: Stat12[0] needs the first two columns.
    for (int k1 = 1; k1 <= std::max(K, 1) && R >= 1; k1 += per) {
        const int k2 = std::min(K, k1 + per - 1);
        RowReader in;
        in.RequireLine("the header line");
        for (int i = 0; i < n; ++i) {
            if (i % 256 == 0 && heed && !heed(static_cast<int>(nx))) {
                EmptyWorkFile();
                return false;
            }
            in.RequireLine("a row of class means");
            in.Int();
            in.Int();
            V[i] = in.Real();
            M0[i] = in.Real();
            for (int k = 1; k <= k2; ++k) {
                if (k < k1)
                    in.Skip();
                else
                    batch[static_cast<std::size_t>(k - k1) * n + i] = in.Real();
            }
        }
        if (!CorrelateClasses(out.s11, out.s12, V, M0.data(), batch.get(), k1, k2, n, AllEqual(V.data(), n),
                              AllEqual(M0.data(), n), [&] { return !heed || heed(static_cast<int>(nx)); })) {
            EmptyWorkFile();
            return false;
        }
    }
    if (R >= 1) EmptyClasses(out, K + 1, R);
    Keep(st, out);
    EmptyWorkFile();
    return true;
}

namespace {

// Runs `work` with the progress bar shown over `steps` steps (read again when
// the work is done) and hidden however the work ends.
template <class Work> void WithProgressBar(TForm1& form, const int& steps, Work work) {
    form.app.engine.ProgressStart(form, 0, std::max(steps, 1), 0);
    struct Hide {
        TForm1& f;
        ~Hide() { f.app.engine.ProgressDone(f, true); }
    } hide{form};
    work(form.st);
    form.app.engine.ProgressPosition(form, std::max(steps, 1));
}

// Progress on the bar, and a turn of the message loop every 40 ms. Stop
// pressed during the analysis ends it; Stop pressed before it (in the map
// drawing of the permutations) lets it end, as the permutation loop wants.
CorrelationHeed HeedOf(TForm1& form, TurnPacer& pacer) {
    const bool stoppedBefore = form.st.SimulationIndex > form.st.SimulationCount;
    return [&form, &pacer, stoppedBefore](int done) {
        form.app.engine.ProgressPosition(form, done);
        if (!pacer.Due()) return true;
        form.ProcessMessages();
        const State& st = form.st;
        return !(st.CloseRequested || (!stoppedBefore && st.SimulationIndex > st.SimulationCount));
    };
}

}  // namespace

bool WithCorrelationProgress(TForm1& form, const std::function<bool(State&, const CorrelationHeed&)>& work) {
    TurnPacer pacer;
    const CorrelationHeed heed = HeedOf(form, pacer);
    bool whole = false;
    WithProgressBar(form, form.st.GridNX, [&](State& st) { whole = work(st, heed); });
    return whole;
}

bool ComputeSpatialCorrelation(TForm1& form) {
    return WithCorrelationProgress(form, [](State& st, const CorrelationHeed& heed) {
        return ComputeSpatialCorrelation(st, kClassMeansInMemory, heed);
    });
}
