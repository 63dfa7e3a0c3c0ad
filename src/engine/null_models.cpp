#include "engine/null_models.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>
#include <vector>

#include <immintrin.h>
#include <sys/stat.h>

#include "data/readers.h"
#include "data/temp_files.h"
#include "state/grid_wrap.h"
#include "engine/hard_core.h"
#include "engine/mask_from_pattern.h"
#include "engine/occupied_cells.h"
#include "engine/thomas_process.h"
#include "model/not_available.h"
#include "platform/controls.h"
#include "platform/errors.h"
#include "platform/hooks.h"
#include "platform/pascal.h"
#include "state/state.h"
#include "model/form1.h"

namespace {

// The generator's step applied `lanes` times: seed k + lanes = mul * seed k + add.
struct LaneStep {
    std::uint32_t mul = 1, add = 0;
};
constexpr LaneStep StepOfLanes(int lanes) {
    LaneStep s;
    for (int i = 0; i < lanes; ++i) s = {s.mul * 134775813u, s.add * 134775813u + 1u};
    return s;
}

// ExchangeDraws in eight lanes, compiled into each of its callers below.
[[gnu::always_inline]] inline void DrawExchanges(std::uint32_t& seed, int rounds, std::uint32_t na, std::uint32_t nb,
                                                 std::uint32_t* index) {
    constexpr int kLanes = 8;
    constexpr LaneStep kLane = StepOfLanes(kLanes);
    const int draws = 2 * rounds;
    if (draws <= 0) return;
    std::uint32_t seeds[2 * 2048 + kLanes];
    std::uint32_t x = seed;
    const int first = std::min(draws, kLanes);
    for (int d = 0; d < first; ++d) seeds[d] = x = x * 134775813u + 1u;
    for (int d = kLanes; d < draws; ++d) seeds[d] = seeds[d - kLanes] * kLane.mul + kLane.add;
    seed = seeds[draws - 1];
    for (int d = 0; d < draws; d += 2) {
        index[d] = static_cast<std::uint32_t>((static_cast<std::uint64_t>(na) * seeds[d]) >> 32);
        index[d + 1] = static_cast<std::uint32_t>((static_cast<std::uint64_t>(nb) * seeds[d + 1]) >> 32);
    }
}

// Eight draws of a vector as indices: the even ones over na, the odd over nb.
__attribute__((target("avx2"))) inline __m256i ExchangeIndices(__m256i draws, __m256i na, __m256i nb) {
    const __m256i even = _mm256_srli_epi64(_mm256_mul_epu32(draws, na), 32);
    const __m256i odd = _mm256_mul_epu32(_mm256_srli_epi64(draws, 32), nb);
    return _mm256_blend_epi32(even, odd, 0xAA);
}

// The draws 24 on from those of three vectors.
__attribute__((target("avx2"))) inline void NextDraws(__m256i& v0, __m256i& v1, __m256i& v2, __m256i mul,
                                                      __m256i add) {
    v0 = _mm256_add_epi32(_mm256_mullo_epi32(v0, mul), add);
    v1 = _mm256_add_epi32(_mm256_mullo_epi32(v1, mul), add);
    v2 = _mm256_add_epi32(_mm256_mullo_epi32(v2, mul), add);
}

// Processors with AVX2: 24 lanes, three vectors of eight side by side, each
// turned into indices as it is drawn.
__attribute__((target("avx2"))) void ExchangeDrawsWide(std::uint32_t& seed, int rounds, std::uint32_t na,
                                                       std::uint32_t nb, std::uint32_t* index) {
    constexpr int kLanes = 24;
    const int draws = 2 * rounds;
    if (draws < kLanes) {
        DrawExchanges(seed, rounds, na, nb, index);
        return;
    }
    constexpr LaneStep kLane = StepOfLanes(kLanes);
    alignas(32) std::uint32_t lanes[kLanes];
    std::uint32_t x = seed;
    for (int d = 0; d < kLanes; ++d) lanes[d] = x = x * 134775813u + 1u;
    __m256i v0 = _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes));
    __m256i v1 = _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes + 8));
    __m256i v2 = _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes + 16));
    const __m256i m = _mm256_set1_epi32(static_cast<int>(kLane.mul));
    const __m256i a = _mm256_set1_epi32(static_cast<int>(kLane.add));
    const __m256i n1 = _mm256_set1_epi64x(na), n2 = _mm256_set1_epi64x(nb);
    // The lanes hold draws d .. d + 23.
    int d = 0;
    for (;;) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(index + d), ExchangeIndices(v0, n1, n2));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(index + d + 8), ExchangeIndices(v1, n1, n2));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(index + d + 16), ExchangeIndices(v2, n1, n2));
        if (d + 2 * kLanes > draws) break;
        NextDraws(v0, v1, v2, m, a);
        d += kLanes;
    }
    d += kLanes;
    // The draws short of a whole block of lanes, one by one; the seed is the last draw.
    if (d < draws) NextDraws(v0, v1, v2, m, a);
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), v0);
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes + 8), v1);
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes + 16), v2);
    if (d == draws) {
        seed = lanes[kLanes - 1];
        return;
    }
    for (int k = 0; d + k < draws; ++k)
        index[d + k] = static_cast<std::uint32_t>((static_cast<std::uint64_t>(k % 2 ? nb : na) * lanes[k]) >> 32);
    seed = lanes[draws - d - 1];
}

void ExchangeDrawsPlain(std::uint32_t& seed, int rounds, std::uint32_t na, std::uint32_t nb, std::uint32_t* index) {
    DrawExchanges(seed, rounds, na, nb, index);
}

const bool kWideDraws = __builtin_cpu_supports("avx2");

}  // namespace

void ExchangeDraws(std::uint32_t& seed, int rounds, std::uint32_t na, std::uint32_t nb, std::uint32_t* index) {
    if (rounds <= 0) return;
    if (kWideDraws)
        ExchangeDrawsWide(seed, rounds, na, nb, index);
    else
        ExchangeDrawsPlain(seed, rounds, na, nb, index);
}

namespace {

constexpr int kPlacementTries = 2000;  // a point gets this many tries plus one
constexpr int kFeroltTries = 8000;
constexpr long long kPermutationTries = 100000000;

struct Cell {
    int x, y;
};

bool IsPointPlacing(const std::string& k) { return k == "12random" || k == "2random" || IsThomasKeyword(k); }

std::uint32_t Count(int n) { return static_cast<std::uint32_t>(std::max(0, n)); }

// Long placement and exchange loops give the message loop a turn every
// kTurnEvery steps, so that Stop (SimulationIndex past SimulationCount) ends
// them; the realisation is then not evaluated. Patterns below that size
// never take a turn here.
constexpr long long kTurnEvery = 1 << 20;

struct Heed {
    TForm1& form;
    long long steps = 0;
    bool Stopped() {
        if (++steps % kTurnEvery != 0) return false;
        form.ProcessMessages();
        return form.st.SimulationIndex > form.st.SimulationCount;
    }
};

// The pattern grids and the mask cover the cells 0..GridNX x 0..GridNY.
bool GridsReady(const State& st) {
    return st.GridNX >= 1 && st.GridNY >= 1 && CoversCells(st.PatternGrid, 2, st.GridNX, st.GridNY) &&
           CoversCells(st.StudyMask, st.GridNX, st.GridNY);
}

// Intensity test of one candidate: one draw in 0..999; a cell of intensity
// 0 (or below) never passes.
bool PassesIntensity(State& st, bool intensityReady, int layer, int x, int y) {
    const double r = st.Rand.Draw(1000);
    const double i = intensityReady ? st.Intensity[layer][x][y] : 0.0;
    return i > 0 && 1000.0 * i >= r;
}

// Places `count` points of pattern 1 or 2, each with up to 2001 tries; a
// point that finds no admissible cell is dropped. Returns the number placed.
// With a cluster process the uniform candidate is replaced by an offspring.
int PlacePoints(Heed& heed, State& st, int pattern, int count, int process, bool record) {
    const int layer = pattern - 1;
    const int nx = st.GridNX, ny = st.GridNY;
    const bool hardCore = st.HardCoreMode == 12 || st.HardCoreMode == pattern;
    const bool intensityReady = CoversCells(st.Intensity, 2, nx, ny);
    int placed = 0;
    for (int point = 0; point < count && !heed.Stopped(); ++point) {
        for (int tries = 1; tries <= kPlacementTries + 1; ++tries) {
            int x = static_cast<int>(st.Rand.Draw(Count(nx))) + 1;
            int y = static_cast<int>(st.Rand.Draw(Count(ny))) + 1;
            if (process != 0 && !DrawOffspring(st, process, x, y)) continue;
            if (x < 1 || x > nx || y < 1 || y > ny) continue;
            if (hardCore && !HardCoreAccept(st, x, y, pattern)) continue;
            if (st.HeteroPoisson) {
                if (pattern == 1) {
                    if (st.HomPattern1 || st.HomPattern12) {
                        if (!PassesIntensity(st, intensityReady, 0, x, y)) continue;
                    } else if (st.HomPattern2) {
                        if (!PassesIntensity(st, intensityReady, 1, x, y)) continue;
                    }
                } else {
                    if ((st.HomPattern2 || st.HomPattern12) && !PassesIntensity(st, intensityReady, 1, x, y)) continue;
                    if (st.HomPattern1 && !PassesIntensity(st, intensityReady, 0, x, y)) continue;
                }
            }
            if (st.OnePointPerCell) {
                const bool own = st.PatternGrid[layer][x][y] > 0;
                const bool other = st.PatternGrid[1 - layer][x][y] > 0;
                if (own || (!st.OnePointPerPattern && other)) continue;
            }
            if (st.StudyMask[x][y] != 1) continue;
            ++st.PatternGrid[layer][x][y];
            if (record) AddOccupiedCell(st, layer, x, y);
            ++placed;
            break;
        }
    }
    return placed;
}

double Share(int placed, int requested) { return requested > 0 ? static_cast<double>(placed) / requested : 1.0; }

// The point-placing models ("12random", "2random" and the cluster models):
// placement under the study area, the occupancy rule, the hard core and the
// heterogeneous intensity.
void PlaceRandomPatterns(Heed& heed, State& st, int count1, int count2, const std::string& keyword) {
    const bool places1 = keyword == "12random" || OffspringProcess(keyword, 1) != 0;
    const bool shape = st.ShapeMode == "1shape" || st.ShapeMode == "2shape" || st.ShapeMode == "12shape";
    // Objects of real shape were placed before: the cells kept no longer hold.
    if (shape) ForgetOccupiedCells(st);
    if (!GridsReady(st)) {
        ForgetOccupiedCells(st);
        // No grid to place in: nothing is placed, and the shares say so.
        if (st.ShapeMode != "1shape") st.NullModelShare[0] += !places1 || count1 <= 0 ? 1.0 : 0.0;
        if (st.ShapeMode != "2shape") st.NullModelShare[1] += count2 <= 0 ? 1.0 : 0.0;
        return;
    }
    if (IsThomasKeyword(keyword)) PrepareClusterRealisation(st, keyword, count1, count2);
    const bool clear1 = (keyword == "12random" && st.ShapeMode != "1shape") ||
                        (places1 && keyword != "12random");
    const bool clear2 = st.ShapeMode != "2shape" || keyword == "cluster2" || keyword == "cluster12";
    // A layer that the latest realisation set from 0 is 0 outside its cells:
    // clearing those is clearing all.
    const bool listed = OccupiedCellsHold(st);
    const bool clearListed[2] = {clear1 && listed && st.Occupied.zero[0], clear2 && listed && st.Occupied.zero[1]};
    const bool clearAll[2] = {clear1 && !clearListed[0], clear2 && !clearListed[1]};
    if (clearAll[0] || clearAll[1])
        for (int x = 1; x <= st.GridNX; ++x)
            for (int y = 1; y <= st.GridNY; ++y) {
                if (clearAll[0]) st.PatternGrid[0][x][y] = 0;
                if (clearAll[1]) st.PatternGrid[1][x][y] = 0;
            }
    for (int l = 0; l < 2; ++l)
        if (clearListed[l]) ClearOccupiedCells(st, l);
    // The cells set now are kept when every layer is either set from 0 or
    // left as it is.
    const bool record = KeepingOccupiedCells(st) && !shape && (clear1 || !places1) && clear2;
    if (record)
        BeginOccupiedCells(st, clear1, clear2);
    else
        ForgetOccupiedCells(st);

    int placed1 = 0, requested1 = 0;
    if (places1) {
        requested1 = std::max(0, count1);
        placed1 = PlacePoints(heed, st, 1, requested1, OffspringProcess(keyword, 1), record);
    }
    if (st.ShapeMode != "1shape") st.NullModelShare[0] += Share(placed1, requested1);

    const int requested2 = std::max(0, count2);
    const int placed2 = PlacePoints(heed, st, 2, requested2, OffspringProcess(keyword, 2), record);
    if (st.ShapeMode != "2shape") st.NullModelShare[1] += Share(placed2, requested2);
    if (record) EndOccupiedCells(st);
}

// Exchanges entries of two lists `rounds` times; no exchange (the draws are
// still made) when either list is empty.
template <class Entry>
void ExchangeEntries(Heed& heed, State& st, std::vector<Entry>& a, std::vector<Entry>& b) {
    const long long rounds = (static_cast<long long>(a.size()) + static_cast<long long>(b.size())) * 50;
    long long k = 0;
    while (k < rounds) {
        // The rounds before the one whose step takes a turn run as a block.
        const long long free = kTurnEvery - 1 - heed.steps % kTurnEvery;
        if (free == 0) {
            if (heed.Stopped()) return;
            ExchangeRounds(st.Rand, 1, a, b);
            ++k;
            continue;
        }
        const long long n = std::min(rounds - k, free);
        heed.steps += n;
        ExchangeRounds(st.Rand, n, a, b);
        k += n;
    }
}

using LabelCell = OccupiedCells::LabelCell;

// What the temporary grid files are now: size and time of change of each.
std::vector<long long> TempFilesNow() {
    std::vector<long long> v;
    for (const char* name : {"tempp1.dat", "tempp2.dat", "temphab.dat"}) {
        struct stat info {};
        if (::stat(name, &info) != 0) return {};
        v.push_back(static_cast<long long>(info.st_size));
        v.push_back(static_cast<long long>(info.st_mtim.tv_sec));
        v.push_back(static_cast<long long>(info.st_mtim.tv_nsec));
    }
    return v;
}

// The files are looked at again once this has passed since they were last
// found unchanged, which is within the steps of the times of change they
// carry. Three looks before every simulation took a tenth of a small run.
constexpr std::chrono::milliseconds kFilesLookedAtEvery{1};

// The kept observed points of random labelling hold: made in this run with
// no handler since, on this grid, from the files as they are now (when
// `files`); and the pattern grids hold only the cells of the latest
// realisation, set from 0.
bool KeptLabelsHold(State& st, bool files = true) {
    OccupiedCells& o = st.Occupied;
    OccupiedCells::Labels& l = o.labels;
    if (!l.valid || o.run == 0 || l.madeInRun != o.run || l.madeAtHandler != st.Handlers.Now() ||
        l.nx != st.GridNX || l.ny != st.GridNY || !OccupiedCellsHold(st) || !o.zero[0] || !o.zero[1])
        return false;
    if (!files) return true;
    const auto at = std::chrono::steady_clock::now();
    if (at - l.filesSeen < kFilesLookedAtEvery) return true;
    const std::vector<long long> now = TempFilesNow();
    if (now.empty() || now != l.files) return false;
    l.filesSeen = at;
    return true;
}

// The keepings of the observed points in a State so far.
struct LabelKeepings {
    std::uint64_t last = 0;
};

// The points of both patterns in the grid, one entry per point in the order
// of the grid, and per pattern the indices of its points there.
void ListLabelledPoints(const State& st, std::vector<LabelCell>& positions, std::vector<std::uint32_t> (&points)[2]) {
    positions.clear();
    for (auto& p : points) p.clear();
    for (int x = 1; x <= st.GridNX; ++x)
        for (int y = 1; y <= st.GridNY; ++y)
            for (int layer = 0; layer < 2; ++layer)
                for (int k = 0; k < st.PatternGrid[layer][x][y]; ++k) {
                    points[layer].push_back(static_cast<std::uint32_t>(positions.size()));
                    positions.push_back({x, y});
                }
}

// Whether the values set are the points at `positions` one by one, in their
// order, each 1; then `layer` holds the layer of each.
bool LayersOfPoints(const std::vector<OccupiedCells::Placed>& placed, const std::vector<LabelCell>& positions,
                    std::vector<std::uint8_t>& layer) {
    if (placed.size() != positions.size()) return false;
    layer.resize(placed.size());
    bool same = true;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const std::uint64_t key = placed[i].key;
        same &= placed[i].value == 1 && CellKeyX(key) == positions[i].x && CellKeyY(key) == positions[i].y;
        layer[i] = static_cast<std::uint8_t>(key & 1);
    }
    return same;
}

// Keeps what the temporary files just gave (PatternGrid, StudyMask and the
// counts as ReadPatternTempFiles left them) for the next simulations of the run.
void KeepLabels(State& st, const std::vector<long long>& files) {
    OccupiedCells::Labels& l = st.Occupied.labels;
    l = OccupiedCells::Labels{};
    if (files.empty()) return;
    std::vector<LabelCell> positions;
    std::vector<std::uint32_t> points[2];
    ListLabelledPoints(st, positions, points);
    for (int x = 1; x <= st.GridNX; ++x)
        for (int y = 1; y <= st.GridNY; ++y)
            if (st.StudyMask[x][y] != 1) {
                l.maskCells.push_back({x, y});
                l.maskValues.push_back(st.StudyMask[x][y]);
            }
    l.positions = std::make_shared<const std::vector<LabelCell>>(std::move(positions));
    for (int layer = 0; layer < 2; ++layer)
        l.points[layer] = std::make_shared<const std::vector<std::uint32_t>>(std::move(points[layer]));
    l.points1 = st.NumPoints1;
    l.points2 = st.NumPoints2;
    l.habitatCells = st.NumHabitatCells;
    l.files = files;
    l.filesSeen = std::chrono::steady_clock::now();
    l.nx = st.GridNX;
    l.ny = st.GridNY;
    l.madeInRun = st.Occupied.run;
    l.madeAtHandler = st.Handlers.Now();
    l.made = ++st.Kept.Of<LabelKeepings>().last;
    l.valid = true;
}

// The exchange of a simulation worked out ahead, taken in place of drawing
// it: the turns the exchange gives are given at the same steps, and a Stop
// at one of them leaves the lists as the rounds before it left them.
void TakeExchange(Heed& heed, State& st, OccupiedCells::LabelExchange& ahead, std::vector<std::uint32_t>& l1,
                  std::vector<std::uint32_t>& l2) {
    const long long rounds = (static_cast<long long>(l1.size()) + static_cast<long long>(l2.size())) * 50;
    const long long start = heed.steps;
    const Generator before = st.Rand;
    // Round r takes a turn when start + r + 1 is a multiple of kTurnEvery.
    for (long long r = kTurnEvery - 1 - start % kTurnEvery; r < rounds; r += kTurnEvery) {
        heed.steps = start + r;
        if (heed.Stopped()) {
            ExchangeRounds(st.Rand, r, l1, l2);
            return;
        }
    }
    heed.steps = start + rounds;
    st.Rand.seed = ahead.seedAfter;
    st.Rand.drawn = before.drawn + static_cast<std::uint64_t>(2 * rounds);
    l1 = std::move(ahead.points[0]);
    l2 = std::move(ahead.points[1]);
}

// "subsample": the observed points keep their positions, the labels are
// exchanged between them. Within a run that keeps its cells, the observed
// points are read from the files once: later simulations clear the cells of
// the one before, put the mask back where it differs from the files, and
// relabel the kept points (the same draws and grids as reading them again);
// their exchange may have been worked out ahead.
void Subsample(Heed& heed, State& st) {
    st.NullModelShare[0] += 1.0;
    st.NullModelShare[1] += 1.0;
    if (!GridsReady(st)) {
        ForgetOccupiedCells(st);
        return;
    }
    const bool record = KeepingOccupiedCells(st);
    // The labels are exchanged between indices of the points; the grids are
    // set from the points in the order of the grid.
    std::vector<std::uint32_t> l1, l2;
    std::vector<LabelCell> listed;
    const std::vector<LabelCell>* positions = &listed;
    OccupiedCells::LabelExchange* ahead = nullptr;
    // The layer of each kept point in the grids now, where the values set
    // are those points one by one: then only the points that change layer
    // are moved.
    thread_local std::vector<std::uint8_t> before;
    bool moveOnly = false;
    if (record && KeptLabelsHold(st)) {
        const OccupiedCells::Labels& kept = st.Occupied.labels;
        // Both layers were set from 0: a layer holds values only where it was set.
        const std::vector<OccupiedCells::Placed>& set = st.Occupied.placed;
        moveOnly = LayersOfPoints(set, *kept.positions, before);
        if (!moveOnly) {
            const std::size_t askUntil = CellsAheadUntil(st.GridNX, st.GridNY, set.size());
            for (std::size_t i = 0; i < set.size(); ++i) {
                if (i < askUntil) {
                    const std::uint64_t a = set[i + kCellsAhead].key;
                    __builtin_prefetch(&st.PatternGrid[a & 1][CellKeyX(a)][CellKeyY(a)], 1);
                }
                st.PatternGrid[set[i].key & 1][CellKeyX(set[i].key)][CellKeyY(set[i].key)] = 0;
            }
        }
        for (std::size_t i = 0; i < kept.maskCells.size(); ++i)
            st.StudyMask[kept.maskCells[i].x][kept.maskCells[i].y] = kept.maskValues[i];
        st.NumPoints1 = kept.points1;
        st.NumPoints2 = kept.points2;
        st.NumHabitatCells = kept.habitatCells;
        positions = kept.positions.get();
        l1 = *kept.points[0];
        l2 = *kept.points[1];
        if (st.Occupied.labelsAhead) ahead = st.Occupied.labelsAhead(st.Rand.seed, kept.made);
    } else {
        const std::vector<long long> files = record ? TempFilesNow() : std::vector<long long>{};
        ReadPatternTempFiles(st);
        if (record) KeepLabels(st, files == TempFilesNow() ? files : std::vector<long long>{});
        const OccupiedCells::Labels& kept = st.Occupied.labels;
        if (record && kept.valid) {
            positions = kept.positions.get();
            l1 = *kept.points[0];
            l2 = *kept.points[1];
        } else {
            std::vector<std::uint32_t> points[2];
            ListLabelledPoints(st, listed, points);
            l1 = std::move(points[0]);
            l2 = std::move(points[1]);
        }
        for (int x = 1; x <= st.GridNX; ++x)
            for (int y = 1; y <= st.GridNY; ++y) st.PatternGrid[0][x][y] = st.PatternGrid[1][x][y] = 0;
    }
    // Both layers are set from 0: the cells are kept for the evaluations and
    // the map (from before the exchange, which may give the message loop a
    // turn).
    if (record) BeginOccupiedCells(st, true, true);
    if (ahead)
        TakeExchange(heed, st, *ahead, l1, l2);
    else
        ExchangeEntries(heed, st, l1, l2);
    // Every point is in one of the lists: its layer, then the grids in order.
    thread_local std::vector<std::uint8_t> layerOf;
    layerOf.assign(positions->size(), 0);
    for (const std::uint32_t i : l2) layerOf[i] = 1;
    const std::size_t n = positions->size();
    if (moveOnly) {
        // The points that change layer, listed without a branch, then moved.
        thread_local std::vector<std::uint32_t> moved;
        moved.resize(n);
        std::size_t m = 0;
        for (std::size_t i = 0; i < n; ++i) {
            moved[m] = static_cast<std::uint32_t>(i);
            m += layerOf[i] != before[i];
        }
        const std::size_t askUntil = CellsAheadUntil(st.GridNX, st.GridNY, m);
        for (std::size_t j = 0; j < m; ++j) {
            if (j < askUntil) {
                const LabelCell& a = (*positions)[moved[j + kCellsAhead]];
                __builtin_prefetch(&st.PatternGrid[0][a.x][a.y], 1);
                __builtin_prefetch(&st.PatternGrid[1][a.x][a.y], 1);
            }
            const std::uint32_t i = moved[j];
            const LabelCell& c = (*positions)[i];
            --st.PatternGrid[before[i]][c.x][c.y];
            ++st.PatternGrid[layerOf[i]][c.x][c.y];
        }
        // The values set, as AddOccupiedCell notes them, without growing the list one by one.
        std::vector<OccupiedCells::Placed>& set = st.Occupied.placed;
        set.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            const LabelCell& c = (*positions)[i];
            set[i] = {PlacedKey(layerOf[i], c.x, c.y), 1};
        }
    } else {
        const std::size_t askUntil = CellsAheadUntil(st.GridNX, st.GridNY, n);
        for (std::size_t i = 0; i < n; ++i) {
            // The cells are far apart: each a line of its own, asked for ahead.
            if (i < askUntil) {
                const LabelCell& a = (*positions)[i + kCellsAhead];
                __builtin_prefetch(&st.PatternGrid[layerOf[i + kCellsAhead]][a.x][a.y], 1);
            }
            const LabelCell& c = (*positions)[i];
            ++st.PatternGrid[layerOf[i]][c.x][c.y];
            if (record) AddOccupiedCell(st, layerOf[i], c.x, c.y);
        }
    }
    if (record) EndOccupiedCells(st);
}

// "2randomlabeling": pattern 2 re-placed over its own cells and the empty
// cells listed in the data file; pattern 1 stays.
void RandomLabelPattern2(Heed& heed, State& st) {
    if (!GridsReady(st)) return;
    if (!(st.CellSize > 0))
        throw FileError(st.DataFileName, 0, "the cell size must be above 0 to place the listed cells");
    for (auto& column : st.PatternGrid[1]) std::fill(column.begin(), column.end(), 0);
    for (auto& column : st.StudyMask) std::fill(column.begin(), column.end(), 0);
    st.NumPoints1 = st.NumPoints2 = st.NumHabitatCells = 0;

    auto readHeader = [&](TextReader& in) {
        st.XMin = in.ReadReal();
        st.XMax = in.ReadReal();
        st.YMin = in.ReadReal();
        st.YMax = in.ReadReal();
        const long long n = in.ReadInt("the number of lines");
        in.ReadLn();
        return n;
    };
    {
        TextReader in(st.DataFileName);
        const long long n = readHeader(in);
        long long total1 = 0, total2 = 0;  // in 64 bits, against the limit
        for (long long row = 0; row < n; ++row) {
            in.ReadInt("x");
            in.ReadInt("y");
            const long long c1 = in.ReadInt("a number of points"), c2 = in.ReadInt("a number of points");
            total1 += c1 < 0 ? -c1 : c1;
            total2 += c2 < 0 ? -c2 : c2;
            if (total1 > kMaxPatternPoints || total2 > kMaxPatternPoints)
                throw FileError(st.DataFileName, in.Line(),
                                "the points add up to more than " + std::to_string(kMaxPatternPoints) +
                                    ", the most a pattern may hold");
            in.ReadLn();
            st.NumPoints1 += static_cast<int>(c1);
            st.NumPoints2 += static_cast<int>(c2);
            if (c1 == 0 && c2 == 0) ++st.NumHabitatCells;
        }
    }
    std::vector<Cell> a, b;
    {
        TextReader in(st.DataFileName);
        const long long n = readHeader(in);
        for (long long row = 0; row < n; ++row) {
            const double x = static_cast<double>(in.ReadInt("x"));
            const double y = static_cast<double>(in.ReadInt("y"));
            const long long c1 = in.ReadInt("a number of points"), c2 = in.ReadInt("a number of points");
            in.ReadLn();
            const double fx = (x - st.XMin) / st.CellSize + 1.00001, fy = (y - st.YMin) / st.CellSize + 1.00001;
            // A row outside the grid has no cell to carry.
            if (!(fx >= 1 && fx < st.GridNX + 1 && fy >= 1 && fy < st.GridNY + 1)) continue;
            const int cx = static_cast<int>(Trunc(fx)), cy = static_cast<int>(Trunc(fy));
            st.StudyMask[cx][cy] = 1;
            if (static_cast<long long>(a.size()) + c2 > kMaxPatternPoints)
                throw FileError(st.DataFileName, in.Line(), "the points of pattern 2 add up to more than " +
                                                                std::to_string(kMaxPatternPoints));
            for (long long k = 0; k < c2; ++k) a.push_back({cx, cy});
            if (c1 == 0 && c2 == 0) b.push_back({cx, cy});
        }
    }
    ExchangeEntries(heed, st, a, b);
    for (const Cell& c : a) ++st.PatternGrid[1][c.x][c.y];
}

// quorbel: the pattern-2 contents (and with QuorbelTogether the pattern-1
// contents) of the study-area cells are shuffled.
void Quorbel(TForm1& form, State& st) {
    st.OnePointPerCell = false;
    st.OnePointPerPattern = false;
    if (!GridsReady(st)) return;
    std::vector<Cell> cells;
    long long s2 = 0;
    for (int x = 1; x <= st.GridNX; ++x)
        for (int y = 1; y <= st.GridNY; ++y) {
            if (st.StudyMask[x][y] == 1) cells.push_back({x, y});
            s2 += std::max(0, st.PatternGrid[1][x][y]);
        }
    if (!st.QuorbelTogether && s2 == 0) {
        // The run ends here: a simulation of the unchanged pattern would
        // give envelopes equal to the observed curve.
        st.MessageResult = form.MessageBox("No second pattern, null model does not apply!", "   Error!!   ", MB_OK);
        st.SimulationCount = 0;
        throw ActionStopped();
    }
    const auto m = static_cast<std::uint32_t>(cells.size());
    for (std::uint32_t i = 0; i < m; ++i) {
        const Cell a = cells[i], b = cells[st.Rand.Draw(m)];
        std::swap(st.PatternGrid[1][a.x][a.y], st.PatternGrid[1][b.x][b.y]);
        if (st.QuorbelTogether) std::swap(st.PatternGrid[0][a.x][a.y], st.PatternGrid[0][b.x][b.y]);
    }
}

// Weight of a cell with c pattern-1 points under ferolt: Trunc(100 c^e).
// A cell without points weighs 0 for a negative exponent (it lies outside
// the study area then anyway); weights are capped so that Wmax + 1 draws.
int FeroltWeight(int c, double exponent) {
    if (c <= 0 && exponent < 0) return 0;
    const double w = 100.0 * Power(std::max(0, c), exponent);
    if (!(w >= 0)) return 0;
    return w >= 2147483646.0 ? 2147483646 : static_cast<int>(Trunc(w));
}

// ferolt: pattern 2 only in cells of pattern 1, drawn by weight.
void Ferolt(State& st, int count2) {
    if (!GridsReady(st)) return;
    MaskFromPattern1(st);
    const int nx = st.GridNX, ny = st.GridNY;
    Grid2<int> weight;
    SetLength(weight, nx + 1, ny + 1);
    int wmax = 0;
    for (int x = 1; x <= nx; ++x)
        for (int y = 1; y <= ny; ++y) {
            st.PatternGrid[1][x][y] = 0;
            weight[x][y] = FeroltWeight(st.PatternGrid[0][x][y], st.FeroltExponent);
            wmax = std::max(wmax, weight[x][y]);
        }
    const auto range = static_cast<std::uint32_t>(wmax) + 1u;
    for (int point = 0; point < count2; ++point) {
        for (int tries = 1; tries <= kFeroltTries + 1; ++tries) {
            const int x = static_cast<int>(st.Rand.Draw(Count(nx))) + 1;
            const int y = static_cast<int>(st.Rand.Draw(Count(ny))) + 1;
            if (st.StudyMask[x][y] != 1) continue;
            if (static_cast<int>(st.Rand.Draw(range)) <= weight[x][y]) {
                ++st.PatternGrid[1][x][y];
                break;
            }
        }
    }
}

// "move": the observed pattern 2 shifted on the torus against pattern 1.
void ToroidalShift(State& st) {
    if (!GridsReady(st)) {
        ForgetOccupiedCells(st);
        return;
    }
    ReadPatternTempFiles(st);
    const int nx = st.GridNX, ny = st.GridNY;
    const Grid2<int> copy = st.PatternGrid[1];
    const int dx = static_cast<int>(st.Rand.Draw(Count(nx + 1)));
    const int dy = static_cast<int>(st.Rand.Draw(Count(ny + 1)));
    // Pattern 1 stays as the files hold it; the cells of pattern 2 other
    // than 0 are kept.
    const bool record = KeepingOccupiedCells(st);
    if (record) BeginOccupiedCells(st, false, true);
    for (int x = 1; x <= nx; ++x)
        for (int y = 1; y <= ny; ++y) {
            const int v = copy[WrapX(st, x + dx)][WrapY(st, y + dy)];
            st.PatternGrid[1][x][y] = v;
            if (v != 0 && record) AddOccupiedCell(st, 1, x, y, v);
        }
    if (record) EndOccupiedCells(st);
}

// The observed values of the correlation analysis: from memory at full
// precision when the run kept them, else from the temporary grid files.
void RestoreCellData(State& st) {
    if (!CoversCells(st.CellDataObserved, 2, st.GridNX, st.GridNY)) {
        ReadCellDataTempFiles(st);
        return;
    }
    st.NumPoints1 = 0;
    for (int layer = 0; layer < 2; ++layer)
        for (int x = 1; x <= st.GridNX; ++x)
            for (int y = 1; y <= st.GridNY; ++y) st.CellData[layer][x][y] = st.CellDataObserved[layer][x][y];
    for (int x = 1; x <= st.GridNX; ++x)
        for (int y = 1; y <= st.GridNY; ++y)
            if (st.CellData[0][x][y] > 0) ++st.NumPoints1;
}

// "permutation": the values of both CellData layers exchanged between
// random pairs of cells with data.
void PermuteCellData(State& st) {
    if (st.GridNX < 1 || st.GridNY < 1 || !CoversCells(st.CellData, 2, st.GridNX, st.GridNY)) return;
    RestoreCellData(st);
    const auto nx = Count(st.GridNX), ny = Count(st.GridNY);
    auto& d0 = st.CellData[0];
    auto& d1 = st.CellData[1];
    long long swaps = 0, tries = 0;
    while (swaps < st.NumPoints1 && tries < kPermutationTries) {
        ++tries;
        const int ax = static_cast<int>(st.Rand.Draw(nx)) + 1, ay = static_cast<int>(st.Rand.Draw(ny)) + 1;
        const int bx = static_cast<int>(st.Rand.Draw(nx)) + 1, by = static_cast<int>(st.Rand.Draw(ny)) + 1;
        if (d0[ax][ay] == -9999 || d0[bx][by] == -9999) continue;
        ++swaps;
        std::swap(d1[ax][ay], d1[bx][by]);
        std::swap(d0[ax][ay], d0[bx][by]);
    }
}

}  // namespace

bool FillStudyMaskOfKeptLabels(State& st) {
    // The realisation restored the mask from the kept points (whatever the
    // files say now): its cells other than 1 are those kept.
    if (!KeptLabelsHold(st, false)) return false;
    for (const LabelCell& c : st.Occupied.labels.maskCells) st.StudyMask[c.x][c.y] = 1;
    return true;
}

void SimulateNullModel(TForm1& form, int count1, int count2, const std::string& keyword) {
    State& st = form.st;
    // "clusterP12" has no simulation of its own: its envelopes would be the
    // observed curve.
    if (keyword == "clusterP12") AnalysisNotAvailable(form);
    Heed heed{form};
    // Only the point-placing models, random labelling and the toroidal
    // shift keep the cells they set.
    if (!IsPointPlacing(keyword) && keyword != "subsample" && keyword != "move") ForgetOccupiedCells(st);
    if (IsPointPlacing(keyword))
        PlaceRandomPatterns(heed, st, count1, count2, keyword);
    else if (keyword == "subsample")
        Subsample(heed, st);
    else if (keyword == "2randomlabeling")
        RandomLabelPattern2(heed, st);
    else if (keyword == "quorbel")
        Quorbel(form, st);
    else if (keyword == "ferolt")
        Ferolt(st, count2);
    else if (keyword == "move")
        ToroidalShift(st);
    else if (keyword == "permutation")
        PermuteCellData(st);
}
