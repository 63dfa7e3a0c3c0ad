#include "engine/ring_counting_core.h"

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
    t->range.assign(static_cast<std::size_t>(side) * side, {0, -1});
    t->band.assign(side, -1);
    for (int dx = -R; dx <= R; ++dx) {
        for (int dy = -R; dy <= R; ++dy) {
            int f, l;
            RingClassRange(rule, dx, dy, f, l);
            t->range[static_cast<std::size_t>(dx + R) * side + (dy + R)] = {f, l};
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
    explicit CellWork(int K) : boxArea(K, 0), dA(K + 1, 0), d1(K + 1, 0), d2(K + 1, 0) {}
    std::vector<std::int64_t> boxArea, dA, d1, d2;
};

void CountCell(const RingSnapshot& s, const RingOffsetTable& t, bool box, int x, int y, CellWork& w) {
    const int R = t.R, side = t.side, K = t.classes;
    std::fill(w.dA.begin(), w.dA.end(), 0);
    std::fill(w.d1.begin(), w.d1.end(), 0);
    std::fill(w.d2.begin(), w.d2.end(), 0);
    const int dxLo = std::max(-R, s.xLo - x), dxHi = std::min(R, s.xHi - x);
    const int dyLo = std::max(-R, s.yLo - y), dyHi = std::min(R, s.yHi - y);
    if (box) {
        const std::size_t n1 = side + 1;
        const std::size_t i1 = dxLo + R, i2 = dxHi + R + 1, j1 = dyLo + R, j2 = dyHi + R + 1;
        const std::int32_t* a = t.box.data() + (i2 * n1 + j2) * K;
        const std::int32_t* b = t.box.data() + (i1 * n1 + j2) * K;
        const std::int32_t* c = t.box.data() + (i2 * n1 + j1) * K;
        const std::int32_t* d = t.box.data() + (i1 * n1 + j1) * K;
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
            for (; inv != iEnd && *inv <= y2; ++inv) {
                const RingOffsetTable::Range r = rowBase[*inv];
                if (r.first > r.last) continue;
                --dA[r.first];
                ++dA[r.last + 1];
            }
        } else {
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
            const int c2 = std::max(0, p->count2);
            d1[r.first] += p->count1;
            d1[r.last + 1] -= p->count1;
            d2[r.first] += c2;
            d2[r.last + 1] -= c2;
        }
    }
    // A point does not see itself.
    const RingOffsetTable::Range r0 = t.range[static_cast<std::size_t>(R) * side + R];
    if (r0.first <= r0.last) {
        --d1[r0.first];
        ++d1[r0.last + 1];
    }
}

struct Accumulator {
    explicit Accumulator(int K) : area(K + 1, 0), areaDiff(K + 1, 0), diff1(K + 1, 0), diff2(K + 1, 0) {}
    std::vector<std::int64_t> area, areaDiff, diff1, diff2;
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
    std::vector<double> areaP(K), countP1(K), countP2(K);
    for (std::size_t fi = 0; fi < s.focal.size(); ++fi) {
        const RingFocalCell& f = s.focal[fi];
        const int x = f.x, y = f.y;
        const double focalInverse = s.focalInverse1[fi];
        const int dxLo = std::max(-R, s.xLo - x), dxHi = std::min(R, s.xHi - x);
        const int dyLo = std::max(-R, s.yLo - y), dyHi = std::min(R, s.yHi - y);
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
                    double weight = 1;
                    if (p != pEnd && p->y == yp) {
                        const std::size_t pi = p - s.points.data();
                        count1 = p->count1;
                        count2 = p->count2;
                        if (count1 > 0 && s.weight1) {
                            weight = s.pointInverse1[pi] * focalInverse;
                            count1 = count1 * weight;
                        }
                        if (count2 > 0 && s.weight2) count2 = count2 * (s.pointInverse2[pi] * focalInverse);
                        ++p;
                    }
                    if (dx == 0 && yp == y) count1 = count1 - weight;
                    const RingOffsetTable::Range r = t.range[static_cast<std::size_t>(dx + R) * side + (yp - y + R)];
                    for (int k = r.first; k <= r.last; ++k) {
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
            if (m[y] != 1 || c1 < 0) {
                s.invalidY.push_back(y);
                continue;
            }
            if (c1 > 0 || c2 > 0) s.points.push_back({y, c1, c2});
            if (c1 > 0) {
                s.focal.push_back({x, y, c1, c1});
                s.countPattern1 += c1;
            }
        }
        s.pointStart[x - s.xLo + 1] = static_cast<int>(s.points.size());
        s.invalidStart[x - s.xLo + 1] = static_cast<int>(s.invalidY.size());
    }
    return s;
}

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
            if (weight2) s.pointInverse2[i] = 1 / intensity[1][x][y];
        }
    s.focalInverse1.resize(s.focal.size());
    for (std::size_t i = 0; i < s.focal.size(); ++i) s.focalInverse1[i] = 1 / intensity[0][s.focal[i].x][s.focal[i].y];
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
