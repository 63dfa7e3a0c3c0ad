#include "engine/ring_counting_core.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>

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
            for (; k <= radMax; ++k) {
                if (k - half < d && d < k + half) {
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
            for (long long k = kD; k <= radMax; ++k)
                if (k >= d) {
                    if (kFirst > kLast) kFirst = static_cast<int>(k);
                    kLast = static_cast<int>(k);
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
    t->first.assign(static_cast<std::size_t>(side) * side, 0);
    t->last.assign(static_cast<std::size_t>(side) * side, -1);
    t->band.assign(side, -1);
    for (int dx = -R; dx <= R; ++dx) {
        for (int dy = -R; dy <= R; ++dy) {
            int f, l;
            RingClassRange(rule, dx, dy, f, l);
            const std::size_t i = static_cast<std::size_t>(dx + R) * side + (dy + R);
            t->first[i] = f;
            t->last[i] = l;
            const double d = std::sqrt(static_cast<double>(dx * dx + dy * dy));
            if (!(rule.radMax < d - rule.ringWidth / 2.0)) t->band[dx + R] = std::max(t->band[dx + R], std::abs(dy));
        }
    }
    const std::size_t n1 = static_cast<std::size_t>(side) + 1;
    if (K > 0 && n1 * n1 * K <= kMaxBoxEntries) {
        t->box.assign(n1 * n1 * K, 0);
        auto at = [&](std::size_t i, std::size_t j) { return t->box.data() + (i * n1 + j) * K; };
        for (int i = 0; i < side; ++i)
            for (int j = 0; j < side; ++j) {
                const std::size_t o = static_cast<std::size_t>(i) * side + j;
                const int f = t->first[o], l = t->last[o];
                std::int32_t* out = at(i + 1, j + 1);
                const std::int32_t* a = at(i, j + 1);
                const std::int32_t* b = at(i + 1, j);
                const std::int32_t* c = at(i, j);
                for (int k = 0; k < K; ++k) out[k] = a[k] + b[k] - c[k] + (f <= k && k <= l ? 1 : 0);
            }
    }
    return t;
}

// Cells of one kind per column of the rectangle, rows ascending, with the
// index of the first entry at or above each row.
struct ColumnLists {
    int xLo = 0, yLo = 0, rows = 0;
    std::vector<int> start;  // [(x - xLo)*(rows + 1) + (y - yLo)], y up to yHi + 1
    std::vector<int> y, c1, c2;
    int Begin(int x, int yFrom) const { return start[static_cast<std::size_t>(x - xLo) * (rows + 1) + (yFrom - yLo)]; }
};

template <class Pred, class Add>
ColumnLists BuildLists(const RingSnapshot& s, Pred keep, Add add) {
    ColumnLists L;
    L.xLo = s.xLo;
    L.yLo = s.yLo;
    L.rows = s.yHi - s.yLo + 1;
    const int cols = s.xHi - s.xLo + 1;
    L.start.assign(static_cast<std::size_t>(cols) * (L.rows + 1), 0);
    for (int x = s.xLo; x <= s.xHi; ++x) {
        std::size_t base = static_cast<std::size_t>(x - s.xLo) * (L.rows + 1);
        for (int y = s.yLo; y <= s.yHi; ++y) {
            L.start[base + (y - s.yLo)] = static_cast<int>(L.y.size());
            const int i = s.Index(x, y);
            if (keep(i)) {
                L.y.push_back(y);
                add(L, i);
            }
        }
        L.start[base + L.rows] = static_cast<int>(L.y.size());
    }
    return L;
}

struct Accumulator {
    explicit Accumulator(int K) : area(K + 1, 0), areaDiff(K + 1, 0), diff1(K + 1, 0), diff2(K + 1, 0) {}
    std::vector<std::int64_t> area, areaDiff, diff1, diff2;
};

// One focal cell, integer counts: the cell's own class sums as difference
// arrays (cellArea holds the box part of the area, when there is a box).
struct CellWork {
    explicit CellWork(int K) : boxArea(K, 0), dA(K + 1, 0), d1(K + 1, 0), d2(K + 1, 0) {}
    std::vector<std::int64_t> boxArea, dA, d1, d2;
};

class IntegerCounter {
public:
    IntegerCounter(const RingSnapshot& s, const RingOffsetTable& t, bool useBox)
        : s_(s), t_(t), useBox_(useBox && t.HasBox()) {
        points_ = BuildLists(
            s, [&](int i) { return s.mask[i] == 1 && s.count1[i] >= 0 && (s.count1[i] > 0 || s.count2[i] > 0); },
            [&](ColumnLists& L, int i) {
                L.c1.push_back(s.count1[i]);
                L.c2.push_back(std::max(0, s.count2[i]));
            });
        if (useBox_)
            invalid_ = BuildLists(s, [&](int i) { return s.mask[i] != 1 || s.count1[i] < 0; }, [](ColumnLists&, int) {});
    }

    void Cell(int x, int y, CellWork& w) const {
        const int R = t_.R, side = t_.side, K = t_.classes;
        std::fill(w.dA.begin(), w.dA.end(), 0);
        std::fill(w.d1.begin(), w.d1.end(), 0);
        std::fill(w.d2.begin(), w.d2.end(), 0);
        const int dxLo = std::max(-R, s_.xLo - x), dxHi = std::min(R, s_.xHi - x);
        const int dyLo = std::max(-R, s_.yLo - y), dyHi = std::min(R, s_.yHi - y);
        if (useBox_) {
            const std::size_t n1 = side + 1;
            const std::size_t i1 = dxLo + R, i2 = dxHi + R + 1, j1 = dyLo + R, j2 = dyHi + R + 1;
            const std::int32_t* a = t_.box.data() + (i2 * n1 + j2) * K;
            const std::int32_t* b = t_.box.data() + (i1 * n1 + j2) * K;
            const std::int32_t* c = t_.box.data() + (i2 * n1 + j1) * K;
            const std::int32_t* d = t_.box.data() + (i1 * n1 + j1) * K;
            for (int k = 0; k < K; ++k) w.boxArea[k] = static_cast<std::int64_t>(a[k]) - b[k] - c[k] + d[k];
        }
        const std::int32_t* first = t_.first.data();
        const std::int32_t* last = t_.last.data();
        for (int dx = dxLo; dx <= dxHi; ++dx) {
            const int m = t_.band[dx + R];
            if (m < 0) continue;
            const int xp = x + dx;
            const int y1 = std::max(dyLo, -m) + y, y2 = std::min(dyHi, m) + y;
            if (y1 > y2) continue;
            const std::size_t row = static_cast<std::size_t>(dx + R) * side + R - y;  // + y' gives the offset
            if (useBox_) {
                for (int e = invalid_.Begin(xp, y1), end = invalid_.Begin(xp, y2 + 1); e < end; ++e) {
                    const std::size_t o = row + invalid_.y[e];
                    const int f = first[o], l = last[o];
                    if (f > l) continue;
                    --w.dA[f];
                    ++w.dA[l + 1];
                }
            } else {
                for (int yp = y1; yp <= y2; ++yp) {
                    const int i = s_.Index(xp, yp);
                    if (s_.mask[i] != 1 || s_.count1[i] < 0) continue;
                    const std::size_t o = row + yp;
                    const int f = first[o], l = last[o];
                    if (f > l) continue;
                    ++w.dA[f];
                    --w.dA[l + 1];
                }
            }
            for (int e = points_.Begin(xp, y1), end = points_.Begin(xp, y2 + 1); e < end; ++e) {
                const std::size_t o = row + points_.y[e];
                const int f = first[o], l = last[o];
                if (f > l) continue;
                const int c1 = points_.c1[e], c2 = points_.c2[e];
                w.d1[f] += c1;
                w.d1[l + 1] -= c1;
                w.d2[f] += c2;
                w.d2[l + 1] -= c2;
            }
        }
        // A point does not see itself.
        const std::size_t o0 = static_cast<std::size_t>(R) * side + R;
        if (first[o0] <= last[o0]) {
            --w.d1[first[o0]];
            ++w.d1[last[o0] + 1];
        }
    }

    bool UsesBox() const { return useBox_; }

private:
    const RingSnapshot& s_;
    const RingOffsetTable& t_;
    bool useBox_;
    ColumnLists points_, invalid_;
};

void Prefix(const std::vector<std::int64_t>& diff, int K, std::vector<double>& out, const std::int64_t* base) {
    out.assign(K, 0.0);
    std::int64_t run = 0;
    for (int k = 0; k < K; ++k) {
        run += diff[k];
        out[k] = static_cast<double>(run + (base ? base[k] : 0));
    }
}

RingCounts CountInteger(const RingSnapshot& s, const RingOffsetTable& t, const RingCoreOptions& opt) {
    const int K = t.classes;
    RingCounts out;
    std::vector<int> work;  // focal cells with evaluated points
    for (int i = 0; i < static_cast<int>(s.focal.size()); ++i)
        if (s.focal[i].evaluated > 0) {
            work.push_back(i);
            out.evaluatedPoints += s.focal[i].evaluated;
        }
    if (opt.localSums) out.local.resize(work.size());
    IntegerCounter counter(s, t, opt.useBoxTable);
    const bool box = counter.UsesBox();

    int threads = opt.threads > 0 ? opt.threads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    threads = std::max(1, std::min<int>(threads, static_cast<int>(work.size() / 8)));
    std::vector<Accumulator> acc(threads, Accumulator(K));
    std::atomic<std::size_t> next{0};
    constexpr std::size_t kChunk = 8;

    auto run = [&](int tid) {
        Accumulator& a = acc[tid];
        CellWork w(K);
        for (;;) {
            const std::size_t begin = next.fetch_add(kChunk);
            if (begin >= work.size()) break;
            const std::size_t end = std::min(work.size(), begin + kChunk);
            for (std::size_t n = begin; n < end; ++n) {
                const RingFocalCell& f = s.focal[work[n]];
                counter.Cell(f.x, f.y, w);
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
    };
    if (threads == 1) {
        run(0);
    } else {
        std::vector<std::thread> pool;
        for (int i = 0; i < threads; ++i) pool.emplace_back(run, i);
        for (auto& th : pool) th.join();
    }
    Accumulator total(K);
    for (const Accumulator& a : acc)
        for (int k = 0; k <= K; ++k) {
            total.area[k] += a.area[k];
            total.areaDiff[k] += a.areaDiff[k];
            total.diff1[k] += a.diff1[k];
            total.diff2[k] += a.diff2[k];
        }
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
    std::vector<double> areaP(K), countP1(K), countP2(K);
    for (const RingFocalCell& f : s.focal) {
        const int x = f.x, y = f.y;
        const int fi = s.Index(x, y);
        const int dxLo = std::max(-R, s.xLo - x), dxHi = std::min(R, s.xHi - x);
        const int dyLo = std::max(-R, s.yLo - y), dyHi = std::min(R, s.yHi - y);
        for (int point = 0; point < f.evaluated; ++point) {
            ++out.evaluatedPoints;
            std::fill(areaP.begin(), areaP.end(), 0.0);
            std::fill(countP1.begin(), countP1.end(), 0.0);
            std::fill(countP2.begin(), countP2.end(), 0.0);
            for (int dx = dxLo; dx <= dxHi; ++dx) {
                const int m = t.band[dx + R];
                for (int dy = std::max(dyLo, -m); dy <= std::min(dyHi, m); ++dy) {
                    const int pi = s.Index(x + dx, y + dy);
                    if (s.mask[pi] != 1) continue;
                    double count1 = s.count1[pi], count2 = s.count2[pi];
                    double weight = 1;
                    if (count1 > 0 && s.weight1) {
                        weight = s.inverseIntensity1[pi] * s.inverseIntensity1[fi];
                        count1 = count1 * weight;
                    }
                    if (count2 > 0 && s.weight2) count2 = count2 * (s.inverseIntensity2[pi] * s.inverseIntensity1[fi]);
                    if (count1 < 0) continue;
                    if (dx == 0 && dy == 0) count1 = count1 - weight;
                    const std::size_t o = static_cast<std::size_t>(dx + R) * side + (dy + R);
                    for (int k = t.first[o]; k <= t.last[o]; ++k) {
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

std::shared_ptr<const RingOffsetTable> GetRingOffsetTable(const RingClassRule& rule) {
    static std::mutex mutex;
    static std::shared_ptr<const RingOffsetTable> last;
    std::lock_guard<std::mutex> lock(mutex);
    if (!last || !(last->rule == rule)) last = BuildTable(rule);
    return last;
}

RingSnapshot MakeRingSnapshot(const std::vector<std::vector<std::vector<int>>>& patterns,
                              const std::vector<std::vector<std::uint8_t>>& mask, int nx, int ny, int margin) {
    RingSnapshot s;
    s.nx = nx;
    s.ny = ny;
    s.stride = ny + 2;
    s.xLo = margin + 1;
    s.xHi = nx - margin;
    s.yLo = margin + 1;
    s.yHi = ny - margin;
    const std::size_t cells = static_cast<std::size_t>(nx + 2) * s.stride;
    s.count1.assign(cells, 0);
    s.count2.assign(cells, 0);
    s.mask.assign(cells, 0);
    for (int x = 1; x <= nx; ++x)
        for (int y = 1; y <= ny; ++y) {
            const int i = s.Index(x, y);
            s.count1[i] = patterns[0][x][y];
            s.count2[i] = patterns[1][x][y];
            s.mask[i] = mask[x][y];
        }
    for (int x = s.xLo; x <= s.xHi; ++x)
        for (int y = s.yLo; y <= s.yHi; ++y) {
            const int i = s.Index(x, y);
            if (s.mask[i] != 1) continue;
            if (s.count1[i] > 0) {
                s.focal.push_back({x, y, s.count1[i], s.count1[i]});
                s.countPattern1 += s.count1[i];
            }
        }
    return s;
}

void DrawSubsample(RingSnapshot& snap, Generator& rand) {
    const double limit = 1000.0 * 6000.0 / snap.countPattern1;
    for (RingFocalCell& f : snap.focal) {
        f.evaluated = 0;
        for (int p = 0; p < f.points; ++p) {
            std::uint32_t draw = rand.Draw(1000);
            if (snap.countPattern1 < 6000) draw = 0;
            if (draw < limit) ++f.evaluated;
        }
    }
}

RingCounts CountRingsAndCircles(const RingSnapshot& snap, const RingClassRule& rule, const RingCoreOptions& opt) {
    auto table = GetRingOffsetTable(rule);
    if (table->classes == 0) return {};
    return snap.weighted ? CountWeighted(snap, *table, opt) : CountInteger(snap, *table, opt);
}
