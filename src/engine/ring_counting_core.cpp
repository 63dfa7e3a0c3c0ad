#include "engine/ring_counting_core.h"

#include "engine/offset_correlation.h"
#include "engine/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#include "platform/pascal.h"
#include "state/random.h"

bool RingClassRange(const RingClassRule& rule, int dx, int dy, int& kFirst, int& kLast) {
    const int w = rule.ringWidth;
    const int radMax = rule.radMax;
    const double d = std::sqrt(static_cast<double>(dx * dx + dy * dy));
    const double half = w / 2.0;
    const double dLow = d - half;
    kFirst = 0;
    kLast = -1;
    if (radMax < dLow) return false;
    if (!rule.circle) {
        if (d == 0) {
            kFirst = 0;
            kLast = std::min(0, radMax);
        } else if (!rule.alternative) {
            long long kLow = Trunc(d - (w - 1) / 2.0);
            if (kLow < 0) kLow = 0;
            const long long kHigh = Trunc(d + (w - 1) / 2.0);
            kFirst = static_cast<int>(kLow);
            kLast = static_cast<int>(std::min<long long>(kHigh, radMax));
        } else {
            long long k = std::max<long long>(0, Trunc(dLow));
            // No class beyond the first with k - w/2 >= d holds the offset.
            for (; k <= radMax && k - half < d; ++k) {
                if (d < k + half) {
                    if (kFirst > kLast) kFirst = static_cast<int>(k);
                    kLast = static_cast<int>(k);
                }
            }
        }
    } else {
        const long long kD = Trunc(d);
        if (d == 0 || !rule.alternative) {
            kFirst = static_cast<int>(std::min<long long>(kD, radMax + 1LL));
            kLast = radMax;
        } else {
            // Every class from the first whole number k >= d on.
            const long long k0 = static_cast<double>(kD) >= d ? kD : kD + 1;
            if (k0 <= radMax) {
                kFirst = static_cast<int>(k0);
                kLast = radMax;
            }
        }
    }
    return kFirst <= kLast;
}

namespace {

constexpr std::size_t kMaxBoxEntries = std::size_t(8) << 20;  // 32 MB of counts

std::shared_ptr<RingOffsetTable> BuildTable(const RingClassRule& rule) {
    auto t = std::make_shared<RingOffsetTable>();
    t->rule = rule;
    t->R = std::max(0, static_cast<int>(std::floor(rule.radMax + rule.ringWidth / 2.0)));
    t->side = 2 * t->R + 1;
    t->classes = std::max(0, rule.radMax + 1);
    const int R = t->R, side = t->side, K = t->classes;
    t->range.assign(static_cast<std::size_t>(side) * side, {0, -1});
    t->band.assign(side, -1);
    // The range depends on the distance alone: one quadrant, mirrored.
    for (int dx = 0; dx <= R; ++dx) {
        RingOffsetTable::Range* row = t->range.data() + static_cast<std::size_t>(dx + R) * side + R;
        for (int dy = 0; dy <= R; ++dy) {
            int f, l;
            RingClassRange(rule, dx, dy, f, l);
            row[dy] = row[-dy] = {f, l};
            const double d = std::sqrt(static_cast<double>(dx * dx + dy * dy));
            if (!(rule.radMax < d - rule.ringWidth / 2.0)) t->band[dx + R] = dy;
        }
        std::copy(row - R, row + R + 1, t->range.data() + static_cast<std::size_t>(R - dx) * side);
        t->band[R - dx] = t->band[dx + R];
    }
    const std::size_t n1 = static_cast<std::size_t>(side) + 1;
    if (K > 0 && n1 * n1 * K <= kMaxBoxEntries) {
        t->box.assign(n1 * n1 * K, 0);
        auto at = [&](std::size_t i, std::size_t j) { return t->box.data() + (i * n1 + j) * K; };
        for (int i = 0; i < side; ++i)
            for (int j = 0; j < side; ++j) {
                const RingOffsetTable::Range r = t->range[static_cast<std::size_t>(i) * side + j];
                std::int32_t* out = at(i + 1, j + 1);
                const std::int32_t* a = at(i, j + 1);
                const std::int32_t* b = at(i + 1, j);
                const std::int32_t* c = at(i, j);
                for (int k = 0; k < K; ++k) out[k] = a[k] + b[k] - c[k] + (r.first <= k && k <= r.last ? 1 : 0);
            }
    }
    return t;
}

// The entries of one column of the snapshot from row y on.
const RingPointCell* PointsFrom(const RingSnapshot& s, int col, int y, const RingPointCell*& end) {
    const RingPointCell* b = s.points.data() + s.pointStart[col];
    end = s.points.data() + s.pointStart[col + 1];
    // The binary search relies on ascending y within a column, the order in which MakeRingSnapshot
    // appends the cells.
    return std::lower_bound(b, end, y, [](const RingPointCell& c, int v) { return c.y < v; });
}
const int* InvalidFrom(const RingSnapshot& s, int col, int y, const int*& end) {
    const int* b = s.invalidY.data() + s.invalidStart[col];
    end = s.invalidY.data() + s.invalidStart[col + 1];
    return std::lower_bound(b, end, y);
}

// Integer sums of one focal cell as difference arrays over the classes;
// boxArea holds the area of the whole clipped window when the table has a box.
struct CellWork {
    // One entry more than there are classes, because a run that ends in the last class K - 1 books
    // its end at index K.
    explicit CellWork(int K) : boxArea(K, 0), dA(K + 1, 0), d1(K + 1, 0), d2(K + 1, 0) {}
    std::vector<std::int64_t> boxArea, dA, d1, d2;
};

// Sums as seen by one point of the focal cell (x, y); the caller multiplies by the number of
// evaluated points. The work arrays are reused between cells, so the difference arrays are cleared
// first.
void CountCell(const RingSnapshot& s, const RingOffsetTable& t, bool box, int x, int y, CellWork& w) {
    const int R = t.R, side = t.side, K = t.classes;
    std::fill(w.dA.begin(), w.dA.end(), 0);
    std::fill(w.d1.begin(), w.d1.end(), 0);
    std::fill(w.d2.begin(), w.d2.end(), 0);
    // The window is clipped to the evaluated rectangle, so the column indices below stay valid and
    // cells outside it count neither as area nor as points.
    const int dxLo = std::max(-R, s.xLo - x), dxHi = std::min(R, s.xHi - x);
    const int dyLo = std::max(-R, s.yLo - y), dyHi = std::min(R, s.yHi - y);
    if (box) {
        const std::size_t n1 = side + 1;
        // Half-open bounds in the box table, hence the + 1. With R = 2 and a focal cell one column
        // right of xLo, dx runs from -1 to 2, so i1 = 1 and i2 = 5 and four columns are counted.
        const std::size_t i1 = dxLo + R, i2 = dxHi + R + 1, j1 = dyLo + R, j2 = dyHi + R + 1;
        const std::int32_t* a = t.box.data() + (i2 * n1 + j2) * K;
        const std::int32_t* b = t.box.data() + (i1 * n1 + j2) * K;
        const std::int32_t* c = t.box.data() + (i2 * n1 + j1) * K;
        const std::int32_t* d = t.box.data() + (i1 * n1 + j1) * K;
        // The four corners give the area of the whole clipped window in constant time per class,
        // as if each cell were valid. The loop over the invalid cells below takes the others off
        // again.
        for (int k = 0; k < K; ++k) w.boxArea[k] = static_cast<std::int64_t>(a[k]) - b[k] - c[k] + d[k];
    }
    std::int64_t* dA = w.dA.data();
    std::int64_t* d1 = w.d1.data();
    std::int64_t* d2 = w.d2.data();
    for (int dx = dxLo; dx <= dxHi; ++dx) {
        const int m = t.band[dx + R];
        if (m < 0) continue;
        const int col = x + dx - s.xLo;
        const int y1 = std::max(dyLo, -m) + y, y2 = std::min(dyHi, m) + y;
        if (y1 > y2) continue;
        // Offset of (x + dx, y') is rowBase[y'].
        const RingOffsetTable::Range* rowBase = t.range.data() + static_cast<std::ptrdiff_t>(dx + R) * side + R - y;
        const int* iEnd;
        const int* inv = InvalidFrom(s, col, y1, iEnd);
        if (box) {
            // With the box, only invalid cells are visited, and their signs are reversed: -1 at
            // the start of the run and +1 after it.
            for (; inv != iEnd && *inv <= y2; ++inv) {
                const RingOffsetTable::Range r = rowBase[*inv];
                if (r.first > r.last) continue;
                --dA[r.first];
                ++dA[r.last + 1];
            }
        } else {
            // Without the box, each row of the band is visited. The pointer into the invalid rows
            // advances in step with yp, which works because both ascend.
            for (int yp = y1; yp <= y2; ++yp) {
                if (inv != iEnd && *inv == yp) {
                    ++inv;
                    continue;
                }
                const RingOffsetTable::Range r = rowBase[yp];
                if (r.first > r.last) continue;
                ++dA[r.first];
                --dA[r.last + 1];
            }
        }
        const RingPointCell* pEnd;
        for (const RingPointCell* p = PointsFrom(s, col, y1, pEnd); p != pEnd && p->y <= y2; ++p) {
            const RingOffsetTable::Range r = rowBase[p->y];
            if (r.first > r.last) continue;
            // A cell is kept in the snapshot for its pattern-1 points even when its pattern-2
            // count is negative; such a count must not lower the sum.
            const int c2 = std::max(0, p->count2);
            d1[r.first] += p->count1;
            d1[r.last + 1] -= p->count1;
            d2[r.first] += c2;
            d2[r.last + 1] -= c2;
        }
    }
    // A point does not see itself.
    const RingOffsetTable::Range r0 = t.range[static_cast<std::size_t>(R) * side + R];
    // Offset (0, 0) has booked all points of the focal cell, the focal one included. Of 3 points
    // in a cell each sees 2 others, so 1 is taken off each class that contains offset 0.
    if (r0.first <= r0.last) {
        --d1[r0.first];
        ++d1[r0.last + 1];
    }
}

// Totals of one thread. area receives whole-window areas and is used only with the box; areaDiff
// holds the corrections to it, or the complete area when there is no box.
struct Accumulator {
    explicit Accumulator(int K) : area(K + 1, 0), areaDiff(K + 1, 0), diff1(K + 1, 0), diff2(K + 1, 0) {}
    std::vector<std::int64_t> area, areaDiff, diff1, diff2;
};

// Running sum of a difference array: {2, 0, -2} becomes 2, 2, 0. Adding up in integers and
// converting at the end keeps rounding out of the accumulation. base, when given, is a finished
// value per class and is added without being summed up.
void Prefix(const std::vector<std::int64_t>& diff, int K, std::vector<double>& out, const std::int64_t* base) {
    out.assign(K, 0.0);
    std::int64_t run = 0;
    for (int k = 0; k < K; ++k) {
        run += diff[k];
        out[k] = static_cast<double>(run + (base ? base[k] : 0));
    }
}

// Sums by offset (no local sums). For every offset o = (dy + Ry) * (2Dx + 1)
// + dx + Dx the histograms hold the sum over the evaluated focal cells of
// their evaluated points times the partner's count of pattern 1 (h1) and of
// pattern 2 (h2), and the evaluated points whose cell at that offset is no
// partner (hv). Focal cells go in blocks of adjacent columns; the partners of
// a block are the cells of its columns widened by R on both sides, sorted by
// row, so the partners of one focal cell within |dy| <= R are one run of that
// list. Offsets beyond R (the widening) land in entries that are not read.
constexpr std::size_t kMaxOffsets = std::size_t(1) << 21;
// Each thread holds three histograms of 8 bytes per offset. At the largest allowed size, 2^21
// offsets, that is 48 MB a thread, so the limit leaves room for four threads.
constexpr std::size_t kMaxHistogramBytes = std::size_t(192) << 20;  // all threads

struct SlabCell {
    int y, key, count;  // key = (y - yLo) * (2Dx + 1) + x - xLo - (first column of the block) + Dx
};
struct SlabFocal {
    int y, key, evaluated;
};

struct PatternCells {
    struct Cell {
        int y, count;
    };
    std::vector<Cell> cells;
    std::vector<int> start;  // per column u, and one past the last
};

// The partners of one block sorted by row, hence by key: keys and counts.
struct SlabList {
    std::vector<SlabCell> cells;
    std::vector<int> key, count;
    bool unitCounts = true;
};

struct OffsetWork {
    std::vector<std::int64_t> h1, h2, hv;
    SlabList c1, c2, cv;
    std::vector<SlabCell> sortBuffer;
    std::vector<int> perRow;
    std::vector<SlabFocal> focal, focalBuffer;
};

// Stable sort by y - yLo in [0, rows): byte-wise counting sort.
template <class T>
void SortByRow(std::vector<T>& v, std::vector<T>& buffer, int yLo, int rows) {
    if (v.size() < 2) return;
    buffer.resize(v.size());
    // The lowest byte goes first, and each pass has to be stable to keep the order of the earlier
    // ones. 256 rows need one pass, 300 rows two. Stability also keeps the cells of a row in
    // column order, so the keys end up ascending.
    for (int shift = 0; shift == 0 || ((rows - 1) >> shift) > 0; shift += 8) {
        std::size_t count[257] = {};
        for (const T& e : v) ++count[((e.y - yLo) >> shift & 255) + 1];
        for (int i = 0; i < 256; ++i) count[i + 1] += count[i];
        for (const T& e : v) buffer[count[(e.y - yLo) >> shift & 255]++] = e;
        v.swap(buffer);
    }
}

// Sorts the list and splits it into keys and counts.
void FinishList(SlabList& l, std::vector<SlabCell>& buffer, int yLo, int rows) {
    SortByRow(l.cells, buffer, yLo, rows);
    l.key.resize(l.cells.size());
    l.count.resize(l.cells.size());
    l.unitCounts = true;
    for (std::size_t i = 0; i < l.cells.size(); ++i) {
        l.key[i] = l.cells[i].key;
        l.count[i] = l.cells[i].count;
        l.unitCounts = l.unitCounts && l.cells[i].count == 1;
    }
}

// Fills the list with the cells that visit(emit) hands out column by column,
// sorted by row: by counting the cells per row when there are no more rows
// than twice the cells that may come, else by the byte-wise sort.
template <class Visit>
void FillList(SlabList& l, std::size_t most, int yLo, int rows, std::vector<int>& perRow,
              std::vector<SlabCell>& buffer, Visit visit) {
    // A sparse block would spend more on walking the row counters than on its cells. Only this
    // branch fills l.cells; the other writes keys and counts directly, so later steps should read
    // just those two.
    if (static_cast<std::size_t>(rows) > 2 * most) {
        l.cells.clear();
        visit([&](int y, int key, int count) { l.cells.push_back({y, key, count}); });
        FinishList(l, buffer, yLo, rows);
        return;
    }
    // Counting sort, for which visit runs twice and must hand out the same cells both times: first
    // to size the rows, then to place the cells.
    perRow.assign(rows + 1, 0);
    visit([&](int y, int, int) { ++perRow[y - yLo + 1]; });
    // Turns counts into start positions: rows with 2, 0 and 3 cells start at 0, 2 and 2, and the
    // last entry is the total 5. The start of a row then moves on with each cell placed.
    for (int v = 0; v < rows; ++v) perRow[v + 1] += perRow[v];
    l.key.resize(perRow[rows]);
    l.count.resize(perRow[rows]);
    bool unit = true;
    visit([&](int y, int key, int count) {
        const int at = perRow[y - yLo]++;
        l.key[at] = key;
        l.count[at] = count;
        unit = unit && count == 1;
    });
    l.unitCounts = unit;
}

// Adds e * count of every cell of the list within |dy| <= Ry of every focal
// cell (sorted by row) to h at key - focal key + center; sideX is the key's
// row length.
void AddPairs(const std::vector<SlabFocal>& focal, const SlabList& l, int Ry, int sideX, int yLo, int center,
              std::int64_t* h) {
    const int* keys = l.key.data();
    const int* counts = l.count.data();
    const int n = static_cast<int>(l.key.size());
    if (n == 0) return;
    // As the focal cells ascend by row, both ends of the partner run only move forward, so the
    // list is passed once per call and not searched for each focal cell.
    int lo = 0, hi = 0;
    for (const SlabFocal& f : focal) {
        // The column part of a key lies in [0, sideX), so comparing with a multiple of sideX
        // compares rows. The run covers rows f.y - Ry to f.y + Ry; near the border loKey may be
        // negative, which simply selects the first partner.
        const int loKey = (f.y - Ry - yLo) * sideX, hiKey = (f.y + Ry + 1 - yLo) * sideX;
        while (lo != n && keys[lo] < loKey) ++lo;
        if (hi < lo) hi = lo;
        while (hi != n && keys[hi] < hiKey) ++hi;
        // Subtracting two keys gives dy * sideX + dx, and adding center makes it the index of
        // offset (dx, dy).
        const int shift = center - f.key;
        const std::int64_t e = f.evaluated;
        // With one point per cell and one evaluation the update is a plain increment. The separate
        // loops save the multiplications and give the same sums.
        if (l.unitCounts) {
            if (e == 1) {
#pragma GCC unroll 4
                for (int i = lo; i < hi; ++i) ++h[keys[i] + shift];
            } else {
#pragma GCC unroll 4
                for (int i = lo; i < hi; ++i) h[keys[i] + shift] += e;
            }
        } else {
#pragma GCC unroll 4
            for (int i = lo; i < hi; ++i) h[keys[i] + shift] += e * counts[i];
        }
    }
}

// The evaluated focal cells per column u = x - xLo, rows ascending.
struct EvaluatedFocal {
    std::vector<int> start;  // W + 1 entries
    std::vector<SlabFocal> cells;
    std::int64_t points = 0;
};

EvaluatedFocal GetEvaluatedFocal(const RingSnapshot& s, int W) {
    EvaluatedFocal ef;
    ef.start.assign(W + 1, 0);
    ef.cells.reserve(s.focal.size());
    for (const RingFocalCell& f : s.focal) {
        if (f.evaluated <= 0) continue;
        ++ef.start[f.x - s.xLo + 1];
        ef.cells.push_back({f.y, 0, f.evaluated});
        ef.points += f.evaluated;
    }
    for (int u = 0; u < W; ++u) ef.start[u + 1] += ef.start[u];
    return ef;
}

// True when every point of pattern 1 is evaluated: the focal grid is the
// pattern-1 grid, and the pattern-1 histogram is symmetric.
bool EveryPointEvaluated(const RingSnapshot& s, int W) {
    std::size_t next = 0;
    for (int u = 0; u < W; ++u)
        for (int i = s.pointStart[u]; i < s.pointStart[u + 1]; ++i) {
            if (s.points[i].count1 == 0) continue;
            const RingFocalCell* f = next < s.focal.size() ? &s.focal[next++] : nullptr;
            if (!(f && f->x == u + s.xLo && f->y == s.points[i].y && f->points == s.points[i].count1 &&
                  f->evaluated == f->points))
                return false;
        }
    return next == s.focal.size();
}

// The pair road's block width, the pairs it visits (including those of the
// block's widening beyond R) and the threads worth waking for it.
struct PairRoadShape {
    int block = 64;
    double pairs = 0;
    int threads = 1;
};

PairRoadShape GetPairRoadShape(const RingSnapshot& s, int R, std::size_t focalCells, const RingCoreOptions& opt) {
    const int W = s.xHi - s.xLo + 1, H = s.yHi - s.yLo + 1;
    PairRoadShape shape;
    // Block width: a block's partner list costs about ten pairs per entry to
    // build and sort; wider blocks count more pairs beyond R. The best width
    // is near sqrt(2R * 10 / (focal density * (2R + 1))).
    const double density = static_cast<double>(focalCells) / (static_cast<double>(W) * H);
    shape.block = density > 0 ? static_cast<int>(std::sqrt(2.0 * R * 10 / (density * (2 * R + 1)))) : 64;
    shape.block = std::clamp(shape.block, 4, 64);
    shape.pairs = static_cast<double>(focalCells) * static_cast<double>(s.points.size() + s.invalidY.size()) *
                  (2 * R + shape.block) * (2 * R + 1) / (static_cast<double>(W) * H);
    int threads = opt.threads > 0 ? opt.threads : HardwareThreads();
    threads = std::max(1, std::min(threads, static_cast<int>(focalCells) / 16));
    const int blocks = (W + shape.block - 1) / shape.block;
    // Waking a thread and summing its histograms costs about as much as some
    // 10^5 pairs: a thread gets two blocks and 2 * 10^5 pairs at the least.
    shape.threads = std::max(1, std::min({threads, blocks / 2, static_cast<int>(shape.pairs / 2e5)}));
    return shape;
}

// The sums of the classes from the histograms by offset, read at
// (dy + Ry) * (2 Dx + 1) + dx + Dx for |dx| <= Rx, |dy| <= Ry: h1 and h2 the
// evaluated points times the partners' points of pattern 1 and 2, hv the
// evaluated points whose cell at that offset is no partner (null: none is).
void FinishByOffsets(const RingSnapshot& s, const RingOffsetTable& t, const EvaluatedFocal& ef, int Rx, int Ry,
                     int Dx, const std::int64_t* h1, const std::int64_t* h2, const std::int64_t* hv,
                     RingCounts& out) {
    const int R = t.R, side = t.side, K = t.classes;
    const int W = s.xHi - s.xLo + 1, H = s.yHi - s.yLo + 1;
    const int sideX = 2 * Dx + 1, sideY = 2 * Ry + 1;
    auto at = [&](int dx, int dy) { return static_cast<std::size_t>(dy + Ry) * sideX + (dx + Dx); };
    const std::vector<int>& fStart = ef.start;
    const std::vector<SlabFocal>& focal = ef.cells;
    const std::int64_t E = ef.points;
    // Evaluated points per column and row, and in the four corners: those a
    // window offset (dx, dy) pushes out of the rectangle.
    std::vector<std::int64_t> colOut(2 * Rx + 1, 0), rowOut(sideY, 0);
    {
        std::vector<std::int64_t> colSum(W + 1, 0), rowSum(H + 1, 0);
        for (int u = 0; u < W; ++u)
            for (int f = fStart[u]; f < fStart[u + 1]; ++f) {
                colSum[u + 1] += focal[f].evaluated;
                rowSum[focal[f].y - s.yLo + 1] += focal[f].evaluated;
            }
        for (int u = 0; u < W; ++u) colSum[u + 1] += colSum[u];
        for (int v = 0; v < H; ++v) rowSum[v + 1] += rowSum[v];
        // dx > 0 pushes out u >= W - dx, dx < 0 pushes out u < -dx.
        for (int a = 1; a <= Rx; ++a) {
            colOut[Rx + a] = E - colSum[W - a];
            colOut[Rx - a] = colSum[a];
        }
        for (int b = 1; b <= Ry; ++b) {
            rowOut[Ry + b] = E - rowSum[H - b];
            rowOut[Ry - b] = rowSum[b];
        }
    }
    // corner[(sx * 2 + sy) * (Rx + 1) * (Ry + 1) + a * (Ry + 1) + b]: evaluated
    // points pushed out by |dx| = a and |dy| = b both, sx = dx < 0, sy = dy < 0.
    const std::size_t cornerSize = static_cast<std::size_t>(Rx + 1) * (Ry + 1);
    std::vector<std::int64_t> corner(4 * cornerSize, 0);
    for (int u = 0; u < W; ++u) {
        const int du[2] = {W - u, u + 1};
        if (du[0] > Rx && du[1] > Rx) continue;
        for (int f = fStart[u]; f < fStart[u + 1]; ++f) {
            const int v = focal[f].y - s.yLo;
            const int dv[2] = {H - v, v + 1};
            for (int sx = 0; sx < 2; ++sx)
                for (int sy = 0; sy < 2; ++sy)
                    if (du[sx] <= Rx && dv[sy] <= Ry)
                        corner[(sx * 2 + sy) * cornerSize + static_cast<std::size_t>(du[sx]) * (Ry + 1) + dv[sy]] +=
                            focal[f].evaluated;
        }
    }
    for (int q = 0; q < 4; ++q) {
        std::int64_t* c = corner.data() + q * cornerSize;
        for (int a = 0; a <= Rx; ++a) {
            std::int64_t* row = c + static_cast<std::size_t>(a) * (Ry + 1);
            const std::int64_t* above = a > 0 ? row - (Ry + 1) : nullptr;
            std::int64_t run = 0;
            for (int b = 0; b <= Ry; ++b) {
                run += row[b];
                row[b] = run + (above ? above[b] : 0);
            }
        }
    }

    std::vector<std::int64_t> dA(K + 1, 0), d1(K + 1, 0), d2(K + 1, 0);
    for (int dx = -Rx; dx <= Rx; ++dx) {
        const int m = std::min(t.band[dx + R], Ry);
        if (m < 0) continue;
        const RingOffsetTable::Range* range = t.range.data() + static_cast<std::size_t>(dx + R) * side + R;
        const std::int64_t* cx = dx == 0 ? nullptr
                                         : corner.data() + ((dx < 0 ? 2 : 0) * cornerSize) +
                                               static_cast<std::size_t>(std::abs(dx)) * (Ry + 1);
        for (int dy = -m; dy <= m; ++dy) {
            const RingOffsetTable::Range r = range[dy];
            if (r.first > r.last) continue;
            std::int64_t area = E - colOut[dx + Rx] - rowOut[dy + Ry];
            if (cx && dy != 0) area += cx[(dy < 0 ? cornerSize : 0) + std::abs(dy)];
            const std::size_t o = at(dx, dy);
            if (hv) area -= hv[o];
            // A point does not see itself.
            const std::int64_t n1 = h1[o] - (dx == 0 && dy == 0 ? E : 0);
            dA[r.first] += area;
            dA[r.last + 1] -= area;
            d1[r.first] += n1;
            d1[r.last + 1] -= n1;
            d2[r.first] += h2[o];
            d2[r.last + 1] -= h2[o];
        }
    }
    Prefix(dA, K, out.area, nullptr);
    Prefix(d1, K, out.count1, nullptr);
    Prefix(d2, K, out.count2, nullptr);
    out.evaluatedPoints = static_cast<int>(E);
}

bool CountByOffsets(const RingSnapshot& s, const RingOffsetTable& t, const PairRoadShape& shape,
                    const EvaluatedFocal& ef, RingCounts& out) {
    const int R = t.R, side = t.side;
    const int W = s.xHi - s.xLo + 1, H = s.yHi - s.yLo + 1;
    const std::vector<int>& fStart = ef.start;
    const std::vector<SlabFocal>& focal = ef.cells;
    const int block = shape.block;
    const int blocks = (W + block - 1) / block;
    int threads = shape.threads;
    const int Rx = std::min(R, W - 1), Ry = std::min(R, H - 1);
    const int Dx = std::min(R + block - 1, W - 1);
    const int sideX = 2 * Dx + 1, sideY = 2 * Ry + 1;
    const std::size_t offsets = static_cast<std::size_t>(sideX) * sideY;
    // Few focal cells in a large window: zeroing and reading the histograms
    // would cost more than counting per focal cell.
    if (offsets > kMaxOffsets || static_cast<double>(H) * sideX > 5e8 ||
        offsets > 16 * focal.size() * static_cast<std::size_t>(side))
        return false;
    threads = std::max(1, std::min<int>(threads, kMaxHistogramBytes / (3 * sizeof(std::int64_t) * offsets)));
    // Row-major by dy, so that the partners of a focal cell, sorted by row and
    // column, are added in ascending memory order.
    auto at = [&](int dx, int dy) { return static_cast<std::size_t>(dy + Ry) * sideX + (dx + Dx); };
    const int center = static_cast<int>(at(0, 0));

    // When every focal cell is evaluated with all its points, the pattern-1
    // histogram is symmetric (h1 at -o = h1 at o): count only partners in
    // the block's columns and to their right, and mirror the offsets dx < 0.
    const bool mirror1 = EveryPointEvaluated(s, W);

    const bool hasInvalid = !s.invalidY.empty();
    // The cells with points of pattern 1 and of pattern 2, column by column.
    thread_local PatternCells ownCells1, ownCells2;
    PatternCells& cells1 = ownCells1;  // the workers read the caller's
    PatternCells& cells2 = ownCells2;
    for (PatternCells* p : {&cells1, &cells2}) {
        p->start.assign(W + 1, 0);
        p->cells.clear();
    }
    for (int u = 0; u < W; ++u) {
        for (int i = s.pointStart[u]; i < s.pointStart[u + 1]; ++i) {
            const RingPointCell& p = s.points[i];
            if (p.count1 > 0) cells1.cells.push_back({p.y, p.count1});
            if (p.count2 > 0) cells2.cells.push_back({p.y, p.count2});
        }
        cells1.start[u + 1] = static_cast<int>(cells1.cells.size());
        cells2.start[u + 1] = static_cast<int>(cells2.cells.size());
    }
    auto countBlock = [&](int b, OffsetWork& w) {
        const int u0 = b * block, u1 = std::min(W, u0 + block);  // focal columns [u0, u1)
        if (fStart[u0] == fStart[u1]) return;
        // Keys within the block: column u - u0 + Dx in [0, sideX).
        w.focal.clear();
        for (int u = u0; u < u1; ++u)
            for (int f = fStart[u]; f < fStart[u + 1]; ++f)
                w.focal.push_back({focal[f].y, (focal[f].y - s.yLo) * sideX + u - u0 + Dx, focal[f].evaluated});
        SortByRow(w.focal, w.focalBuffer, s.yLo, H);
        const int cLo = std::max(0, u0 - R), cHi = std::min(W, u1 + R);  // partner columns
        const int c1Lo = mirror1 ? u0 : cLo;
        auto points = [&](const PatternCells& p, int from) {
            return [&, from](auto&& emit) {
                for (int u = from; u < cHi; ++u) {
                    const int keyBase = u - u0 + Dx - s.yLo * sideX;
                    for (int i = p.start[u]; i < p.start[u + 1]; ++i)
                        emit(p.cells[i].y, keyBase + p.cells[i].y * sideX, p.cells[i].count);
                }
            };
        };
        FillList(w.c1, cells1.start[cHi] - cells1.start[c1Lo], s.yLo, H, w.perRow, w.sortBuffer,
                 points(cells1, c1Lo));
        FillList(w.c2, cells2.start[cHi] - cells2.start[cLo], s.yLo, H, w.perRow, w.sortBuffer, points(cells2, cLo));
        if (hasInvalid)
            FillList(w.cv, s.invalidStart[cHi] - s.invalidStart[cLo], s.yLo, H, w.perRow, w.sortBuffer,
                     [&](auto&& emit) {
                         for (int u = cLo; u < cHi; ++u) {
                             const int keyBase = u - u0 + Dx - s.yLo * sideX;
                             for (int i = s.invalidStart[u]; i < s.invalidStart[u + 1]; ++i)
                                 emit(s.invalidY[i], keyBase + s.invalidY[i] * sideX, 1);
                         }
                     });
        AddPairs(w.focal, w.c1, Ry, sideX, s.yLo, center, w.h1.data());
        AddPairs(w.focal, w.c2, Ry, sideX, s.yLo, center, w.h2.data());
        if (hasInvalid) AddPairs(w.focal, w.cv, Ry, sideX, s.yLo, center, w.hv.data());
    };
    auto prepare = [&](OffsetWork& w) {
        w.h1.assign(offsets, 0);
        w.h2.assign(offsets, 0);
        w.hv.assign(hasInvalid ? offsets : 0, 0);
    };

    thread_local OffsetWork own;
    OffsetWork& w0 = own;
    prepare(w0);
    if (threads == 1) {
        for (int b = 0; b < blocks; ++b) countBlock(b, w0);
    } else {
        std::vector<OffsetWork*> works(threads, nullptr);
        std::atomic<int> next{0};
        RunInParallel(threads, [&](int id) {
            thread_local OffsetWork mine;
            OffsetWork& w = id == 0 ? w0 : mine;
            if (id != 0) prepare(w);
            works[id] = &w;
            for (int b; (b = next.fetch_add(1)) < blocks;) countBlock(b, w);
        });
        // Summed in slices of rows dy, the read offsets |dx| <= Rx only
        // (pattern 1: dx >= 0 when mirrored).
        RunInParallel(threads, [&](int id) {
            for (int dy = -Ry + sideY * id / threads; dy < -Ry + sideY * (id + 1) / threads; ++dy) {
                const std::size_t from = at(-Rx, dy), to = at(Rx, dy) + 1, from1 = mirror1 ? at(0, dy) : from;
                for (int other = 1; other < threads; ++other) {
                    const OffsetWork& w = *works[other];
                    for (std::size_t o = from1; o < to; ++o) w0.h1[o] += w.h1[o];
                    for (std::size_t o = from; o < to; ++o) w0.h2[o] += w.h2[o];
                    if (hasInvalid)
                        for (std::size_t o = from; o < to; ++o) w0.hv[o] += w.hv[o];
                }
            }
        });
    }
    if (mirror1)
        for (int dy = -Ry; dy <= Ry; ++dy)
            for (int dx = 1; dx <= Rx; ++dx) w0.h1[at(-dx, -dy)] = w0.h1[at(dx, dy)];
    FinishByOffsets(s, t, ef, Rx, Ry, Dx, w0.h1.data(), w0.h2.data(), hasInvalid ? w0.hv.data() : nullptr, out);
    return true;
}

// Measured costs on one core, in nanoseconds: a pair of the pair road; per
// cell and binary digit of the transform size, one transform; per cell, the
// product of two spectra. The pair road gains up to half a thread per thread
// added (on a quiet machine; less on a busy one, where the FFT road, on one
// thread, gains by comparison).
constexpr double kPairNs = 0.8;
constexpr double kTransformNs = 0.4;
constexpr double kProductNs = 1.0;
constexpr double kPairThreadGain = 0.5;
// The FFT road's buffers take about 32 bytes per cell of the transform.
constexpr double kMaxTransformCells = 1 << 21;

// Whether the FFT road costs less than the pair road with its threads.
bool FftCheaper(const RingSnapshot& s, const RingOffsetTable& t, const PairRoadShape& shape,
                const EvaluatedFocal& ef, bool same) {
    const int W = s.xHi - s.xLo + 1, H = s.yHi - s.yLo + 1;
    const int Rx = std::min(t.R, W - 1), Ry = std::min(t.R, H - 1);
    if (ef.points == 0) return false;
    const double Nx = OffsetCorrelation::PaddedSize(W + Rx, false), Ny = OffsetCorrelation::PaddedSize(H + Ry, true);
    const double N = Nx * Ny;
    if (N > kMaxTransformCells) return false;
    const double pairCost = kPairNs * shape.pairs / (1 + kPairThreadGain * (shape.threads - 1));
    bool any2 = false;
    for (const RingPointCell& p : s.points) any2 = any2 || p.count2 > 0;
    const int backward = 1 + (any2 ? 1 : 0) + (s.invalidY.empty() ? 0 : 1);
    const int forward = backward + (same ? 0 : 1);
    // The rows beyond W are not transformed forward, and only 2 Rx + 1 rows
    // are made backward.
    const double forwardShare = 0.5 + 0.5 * W / Nx, backwardShare = 0.5 + 0.5 * (2 * Rx + 1) / Nx;
    const double fftCost = kTransformNs * N * std::log2(N) * (forward * forwardShare + backward * backwardShare) +
                           kProductNs * N * backward;
    return fftCost < pairCost;
}

// The sum and the sum of squares of a grid, for the rounding bound.
struct GridSums {
    double sum = 0, squares = 0;
};

[[gnu::noinline]] GridSums FocalSums(const EvaluatedFocal& ef) {
    double sum = 0, squares = 0;
    for (const SlabFocal& f : ef.cells) {
        const double e = f.evaluated;
        sum += e;
        squares += e * e;
    }
    return {sum, squares};
}

// Both patterns in one pass, without branches (the counts are random). Out of
// line: inlined, the sums were kept in memory.
[[gnu::noinline]] void PointSums(const RingSnapshot& s, GridSums& first, GridSums& second) {
    double sum1 = 0, squares1 = 0, sum2 = 0, squares2 = 0;
    for (const RingPointCell& p : s.points) {
        const double c1 = std::max(0, p.count1), c2 = std::max(0, p.count2);
        sum1 += c1;
        squares1 += c1 * c1;
        sum2 += c2;
        squares2 += c2 * c2;
    }
    first = {sum1, squares1};
    second = {sum2, squares2};
}

// The histograms of CountByOffsets as cross-correlations of grids over the
// rectangle: h1 = corr(e, c1), h2 = corr(e, c2), hv = corr(e, v), with e the
// evaluated points per focal cell, c1 and c2 the points of the partners and v
// 1 in the cells that are no partner. False, before any transform, when the
// rounding bound does not allow exact counts.
bool CountByFft(const RingSnapshot& s, const RingOffsetTable& t, const EvaluatedFocal& ef, bool same,
                RingCounts& out) {
    const int W = s.xHi - s.xLo + 1, H = s.yHi - s.yLo + 1;
    const int Rx = std::min(t.R, W - 1), Ry = std::min(t.R, H - 1);
    if (ef.points == 0) return false;
    const GridSums e = FocalSums(ef);
    GridSums c1, c2;
    PointSums(s, c1, c2);
    const double invalid = static_cast<double>(s.invalidY.size());
    const int Nx = OffsetCorrelation::PaddedSize(W + Rx, false), Ny = OffsetCorrelation::PaddedSize(H + Ry, true);
    auto exact = [&](const GridSums& b) {
        return b.sum == 0 || OffsetCorrelation::ErrorBound(Nx, Ny, e.sum, e.squares, b.sum, b.squares) <= 0.25;
    };
    if (!exact(c1) || !exact(c2) || !exact({invalid, invalid})) return false;

    OffsetCorrelation corr(W, H, Rx, Ry);
    if (!corr.Ready()) return false;
    double* grid = corr.Grid();
    const std::size_t stride = static_cast<std::size_t>(corr.Stride());
    for (int u = 0; u < W; ++u)
        for (int f = ef.start[u]; f < ef.start[u + 1]; ++f)
            grid[u * stride + (ef.cells[f].y - s.yLo)] = ef.cells[f].evaluated;
    corr.TakeFocal();
    const int sideX = 2 * Rx + 1;
    const std::size_t offsets = static_cast<std::size_t>(sideX) * (2 * Ry + 1);
    thread_local std::vector<std::int64_t> h1, h2, hv;
    h1.assign(offsets, 0);
    h2.assign(offsets, 0);
    hv.assign(invalid > 0 ? offsets : 0, 0);
    // Each grid is written over the one before: every cell with points is
    // written for either pattern, and the focal cells are among them.
    auto points = [&](int which) {
        for (int u = 0; u < W; ++u)
            for (int i = s.pointStart[u]; i < s.pointStart[u + 1]; ++i) {
                const RingPointCell& p = s.points[i];
                grid[u * stride + (p.y - s.yLo)] = which == 1 ? p.count1 : which == 2 ? std::max(0, p.count2) : 0;
            }
    };
    if (!same) points(1);
    corr.Correlate(same, h1.data(), sideX, Rx);
    if (c2.sum > 0) {
        points(2);
        corr.Correlate(false, h2.data(), sideX, Rx);
    }
    if (invalid > 0) {
        points(0);
        for (int u = 0; u < W; ++u)
            for (int i = s.invalidStart[u]; i < s.invalidStart[u + 1]; ++i)
                grid[u * stride + (s.invalidY[i] - s.yLo)] = 1;
        corr.Correlate(false, hv.data(), sideX, Rx);
    }
    FinishByOffsets(s, t, ef, Rx, Ry, Rx, h1.data(), h2.data(), invalid > 0 ? hv.data() : nullptr, out);
    return true;
}

std::atomic<RingFftRoad> g_fftRoad{RingFftRoad::Choose};
std::atomic<long long> g_fftEvaluations{0};

RingCounts CountInteger(const RingSnapshot& s, const RingOffsetTable& t, const RingCoreOptions& opt) {
    const int K = t.classes;
    RingCounts out;
    const int W = s.xHi - s.xLo + 1, H = s.yHi - s.yLo + 1;
    if (!opt.localSums && opt.offsetHistogram && W > 0 && H > 0) {
        const EvaluatedFocal ef = GetEvaluatedFocal(s, W);
        const RingFftRoad road = opt.fft == RingFftRoad::Choose ? g_fftRoad.load() : opt.fft;
        // Every point evaluated: the focal grid is the grid of pattern 1.
        const bool same = road != RingFftRoad::Never && EveryPointEvaluated(s, W);
        const PairRoadShape shape = GetPairRoadShape(s, t.R, ef.cells.size(), opt);
        const bool fft =
            road == RingFftRoad::Always || (road == RingFftRoad::Choose && FftCheaper(s, t, shape, ef, same));
        if (fft && CountByFft(s, t, ef, same, out)) {
            out.byFft = true;
            ++g_fftEvaluations;
            return out;
        }
        if (CountByOffsets(s, t, shape, ef, out)) return out;
    }
    std::vector<int> work;  // focal cells with evaluated points
    for (int i = 0; i < static_cast<int>(s.focal.size()); ++i)
        if (s.focal[i].evaluated > 0) {
            work.push_back(i);
            out.evaluatedPoints += s.focal[i].evaluated;
        }
    if (opt.localSums) out.local.resize(work.size());
    const bool box = opt.useBoxTable && t.HasBox();

    int threads = opt.threads > 0 ? opt.threads : HardwareThreads();
    threads = std::max(1, std::min<int>(threads, static_cast<int>(work.size() / 16)));
    Accumulator total(K);
    std::mutex totalMutex;
    std::atomic<std::size_t> next{0};
    constexpr std::size_t kChunk = 16;

    // Integer sums: the order in which the threads add theirs does not matter.
    auto run = [&](int) {
        Accumulator a(K);
        CellWork w(K);
        for (;;) {
            const std::size_t begin = next.fetch_add(kChunk);
            if (begin >= work.size()) break;
            const std::size_t end = std::min(work.size(), begin + kChunk);
            for (std::size_t n = begin; n < end; ++n) {
                const RingFocalCell& f = s.focal[work[n]];
                CountCell(s, t, box, f.x, f.y, w);
                const std::int64_t e = f.evaluated;
                if (box)
                    for (int k = 0; k < K; ++k) a.area[k] += e * w.boxArea[k];
                for (int k = 0; k <= K; ++k) {
                    a.areaDiff[k] += e * w.dA[k];
                    a.diff1[k] += e * w.d1[k];
                    a.diff2[k] += e * w.d2[k];
                }
                if (opt.localSums) {
                    RingLocalSums& L = out.local[n];
                    L.x = f.x;
                    L.y = f.y;
                    L.copies = f.evaluated;
                    Prefix(w.dA, K, L.area, box ? w.boxArea.data() : nullptr);
                    Prefix(w.d1, K, L.count1, nullptr);
                    Prefix(w.d2, K, L.count2, nullptr);
                }
            }
        }
        std::lock_guard<std::mutex> lock(totalMutex);
        for (int k = 0; k <= K; ++k) {
            total.area[k] += a.area[k];
            total.areaDiff[k] += a.areaDiff[k];
            total.diff1[k] += a.diff1[k];
            total.diff2[k] += a.diff2[k];
        }
    };
    RunInParallel(threads, run);
    Prefix(total.areaDiff, K, out.area, total.area.data());
    Prefix(total.diff1, K, out.count1, nullptr);
    Prefix(total.diff2, K, out.count2, nullptr);
    return out;
}

// Real weights: the sums in the order of the plain loop.
RingCounts CountWeighted(const RingSnapshot& s, const RingOffsetTable& t, const RingCoreOptions& opt) {
    const int R = t.R, side = t.side, K = t.classes;
    RingCounts out;
    out.area.assign(K, 0.0);
    out.count1.assign(K, 0.0);
    out.count2.assign(K, 0.0);
    // Sums of the current point only. They are kept beside the totals so that the totals grow
    // partner by partner: adding finished point sums instead would round differently.
    std::vector<double> areaP(K), countP1(K), countP2(K);
    for (std::size_t fi = 0; fi < s.focal.size(); ++fi) {
        const RingFocalCell& f = s.focal[fi];
        const int x = f.x, y = f.y;
        const double focalInverse = s.focalInverse1[fi];
        const int dxLo = std::max(-R, s.xLo - x), dxHi = std::min(R, s.xHi - x);
        const int dyLo = std::max(-R, s.yLo - y), dyHi = std::min(R, s.yHi - y);
        // Points of one cell repeat the same additions rather than being multiplied, again to keep
        // the order of the floating-point sums.
        for (int point = 0; point < f.evaluated; ++point) {
            ++out.evaluatedPoints;
            std::fill(areaP.begin(), areaP.end(), 0.0);
            std::fill(countP1.begin(), countP1.end(), 0.0);
            std::fill(countP2.begin(), countP2.end(), 0.0);
            for (int dx = dxLo; dx <= dxHi; ++dx) {
                const int m = t.band[dx + R];
                const int y1 = std::max(dyLo, -m) + y, y2 = std::min(dyHi, m) + y;
                if (m < 0 || y1 > y2) continue;
                const int col = x + dx - s.xLo;
                const int* iEnd;
                const int* inv = InvalidFrom(s, col, y1, iEnd);
                const RingPointCell* pEnd;
                const RingPointCell* p = PointsFrom(s, col, y1, pEnd);
                for (int yp = y1; yp <= y2; ++yp) {
                    if (inv != iEnd && *inv == yp) {
                        ++inv;
                        continue;
                    }
                    double count1 = 0, count2 = 0;
                    // Stays 1 when pattern 1 has no weights, so removing the focal point below
                    // takes off exactly one point.
                    double weight = 1;
                    if (p != pEnd && p->y == yp) {
                        const std::size_t pi = p - s.points.data();
                        count1 = p->count1;
                        count2 = p->count2;
                        if (count1 > 0 && s.weight1) {
                            // A pair counts with the inverse intensity at the partner times that
                            // at the focal cell. Pattern 2 uses its own inverse for the partner,
                            // but the focal factor still comes from pattern 1.
                            weight = s.pointInverse1[pi] * focalInverse;
                            count1 = count1 * weight;
                        }
                        if (count2 > 0 && s.weight2) count2 = count2 * (s.pointInverse2[pi] * focalInverse);
                        ++p;
                    }
                    // The focal point is removed with the same weight it was counted with: 3
                    // points of weight w leave 2w, and a single point leaves exactly 0, which the
                    // test below then skips.
                    if (dx == 0 && yp == y) count1 = count1 - weight;
                    const RingOffsetTable::Range r = t.range[static_cast<std::size_t>(dx + R) * side + (yp - y + R)];
                    for (int k = r.first; k <= r.last; ++k) {
                        // The area stays a plain count of valid cells; weights apply only to
                        // points.
                        out.area[k] += 1;
                        areaP[k] += 1;
                        if (count1 > 0) {
                            out.count1[k] += count1;
                            countP1[k] += count1;
                        }
                        if (count2 > 0) {
                            out.count2[k] += count2;
                            countP2[k] += count2;
                        }
                    }
                }
            }
            if (opt.localSums) out.local.push_back({x, y, 1, areaP, countP1, countP2});
        }
    }
    return out;
}

}  // namespace

// Keeps the table of the last rule, since repeated evaluations tend to need the same one. The
// shared pointer lets a running count finish with its table even if another call replaces it. The
// lock is held while building, so threads asking for the same rule build it once.
std::shared_ptr<const RingOffsetTable> GetRingOffsetTable(const RingClassRule& rule) {
    static std::mutex mutex;
    static std::shared_ptr<const RingOffsetTable> last;
    std::lock_guard<std::mutex> lock(mutex);
    if (!last || !(last->rule == rule)) last = BuildTable(rule);
    return last;
}

// Cells are scanned by column and then by ascending row. The binary searches, the walk along
// invalid cells and the mirror test all depend on this order. The start arrays have one entry more
// than there are columns, so an empty column is a run of length 0.
RingSnapshot MakeRingSnapshot(const std::vector<std::vector<std::vector<int>>>& patterns,
                              const std::vector<std::vector<std::uint8_t>>& mask, int nx, int ny, int margin) {
    RingSnapshot s;
    s.nx = nx;
    s.ny = ny;
    // Coordinates start at 1 and margin cells are cut on each side: nx = 100 with a margin of 5
    // leaves columns 6..95. If the margin leaves no column, the lists stay empty.
    s.xLo = margin + 1;
    s.xHi = nx - margin;
    s.yLo = margin + 1;
    s.yHi = ny - margin;
    const int cols = std::max(0, s.xHi - s.xLo + 1);
    s.pointStart.assign(cols + 1, 0);
    s.invalidStart.assign(cols + 1, 0);
    for (int x = s.xLo; x <= s.xHi; ++x) {
        const std::vector<int>& p1 = patterns[0][x];
        const std::vector<int>& p2 = patterns[1][x];
        const std::vector<std::uint8_t>& m = mask[x];
        for (int y = s.yLo; y <= s.yHi; ++y) {
            const int c1 = p1[y], c2 = p2[y];
            // A cell is valid only with mask 1 and a pattern-1 count that is not negative.
            // Otherwise its points of both patterns are dropped too, so it adds neither area nor
            // counts.
            if (m[y] != 1 || c1 < 0) {
                s.invalidY.push_back(y);
                continue;
            }
            if (c1 > 0 || c2 > 0) s.points.push_back({y, c1, c2});
            if (c1 > 0) {
                // At first all points are to be evaluated. DrawSubsample may lower the last value
                // but leaves the number of points alone.
                s.focal.push_back({x, y, c1, c1});
                s.countPattern1 += c1;
            }
        }
        s.pointStart[x - s.xLo + 1] = static_cast<int>(s.points.size());
        s.invalidStart[x - s.xLo + 1] = static_cast<int>(s.invalidY.size());
    }
    return s;
}

// Switches the snapshot to weighted counting. It must follow MakeRingSnapshot, because the
// inverses are stored at the same positions as the point and focal cells, and dividing here saves
// a division for each pair.
void SetRingWeights(RingSnapshot& s, const std::vector<std::vector<std::vector<double>>>& intensity, bool weight1,
                    bool weight2) {
    s.weighted = true;
    s.weight1 = weight1;
    s.weight2 = weight2;
    s.pointInverse1.assign(s.points.size(), 0.0);
    s.pointInverse2.assign(s.points.size(), 0.0);
    for (int x = s.xLo; x <= s.xHi; ++x)
        for (int i = s.pointStart[x - s.xLo]; i < s.pointStart[x - s.xLo + 1]; ++i) {
            const int y = s.points[i].y;
            s.pointInverse1[i] = 1 / intensity[0][x][y];
            // The second intensity grid is read only with weight2, so it need not be there
            // otherwise; the first one is always read, for the focal factors.
            if (weight2) s.pointInverse2[i] = 1 / intensity[1][x][y];
        }
    s.focalInverse1.resize(s.focal.size());
    for (std::size_t i = 0; i < s.focal.size(); ++i) s.focalInverse1[i] = 1 / intensity[0][s.focal[i].x][s.focal[i].y];
}

// Thins the evaluated points to about 6000 while partners stay complete. Each call starts from the
// full number of points, so draws do not build on one another.
void DrawSubsample(RingSnapshot& snap, Generator& rand) {
    // Threshold on the draw in thousandths: 12000 points give 500, which keeps about half of them.
    const double limit = 1000.0 * 6000.0 / snap.countPattern1;
    for (RingFocalCell& f : snap.focal) {
        f.evaluated = 0;
        for (int p = 0; p < f.points; ++p) {
            std::uint32_t draw = rand.Draw(1000);
            // Small patterns keep all their points, yet a number is still drawn for each, so the
            // generator advances by the same amount either way.
            if (snap.countPattern1 < 6000) draw = 0;
            if (draw < limit) ++f.evaluated;
        }
    }
}

RingCounts CountRingsAndCircles(const RingSnapshot& snap, const RingClassRule& rule, const RingCoreOptions& opt) {
    auto table = GetRingOffsetTable(rule);
    // A negative radMax leaves no class, and the result is then empty: no area, no counts and no
    // evaluated points.
    if (table->classes == 0) return {};
    return snap.weighted ? CountWeighted(snap, *table, opt) : CountInteger(snap, *table, opt);
}

void SetRingFftRoad(RingFftRoad road) { g_fftRoad = road; }
long long RingFftEvaluations() { return g_fftEvaluations.load(); }
