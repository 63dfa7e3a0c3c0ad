/*
 * Records which grid cells a realisation set, so that later steps can visit those cells instead of
 * the whole grid. A realisation starts with BeginOccupiedCells, appends keys to `placed` and ends
 * with EndOccupiedCells; the sorted list and the lists of untouched layers are built only when
 * asked for. All of it lives in State's Occupied, stamped with a run number and a handler count,
 * and a stamp that no longer matches makes the readers return nullptr or false. Callers must be
 * ready for that answer and scan the grid.
 */
#include "engine/occupied_cells.h"

#include <algorithm>

#include "state/grid_wrap.h"

namespace {

// The runs that kept cells in a State so far: each run's number.
struct RunsKeepingCells {
    std::uint64_t last = 0;
};

// Undoes PlacedKey: x in the high 32 bits, y above the lowest bit, the layer in that bit. Layer 1
// at (3, 5) has the low word 5 * 2 + 1 = 11, which gives back y = 5 and layer 1.
int KeyX(std::uint64_t k) { return static_cast<int>(k >> 32); }
int KeyY(std::uint64_t k) { return static_cast<int>((k & 0xffffffffu) >> 1); }
int KeyLayer(std::uint64_t k) { return static_cast<int>(k & 1); }

// Run 0 means that no run keeps cells, so stamps of 0 never match.
bool MadeNow(const State& st, std::uint64_t run, std::uint64_t handlers) {
    return st.Occupied.run != 0 && run == st.Occupied.run && handlers == st.Handlers.Now();
}

// The cells other than 0 of one layer, x outer, y inner.
void CollectLayer(const State& st, int layer, std::vector<OccupiedCell>& out) {
    out.clear();
    for (int x = 1; x <= st.GridNX; ++x) {
        const int* column = st.PatternGrid[layer][x].data();
        for (int y = 1; y <= st.GridNY; ++y)
            if (column[y] != 0) {
                OccupiedCell c{x, y};
                c.count[layer] = column[y];
                out.push_back(c);
            }
    }
}

// The placed values summed per cell: sorted by row, then (stably) by column.
void CountPlaced(const std::vector<OccupiedCells::Placed>& placed, int nx, int ny, std::vector<OccupiedCell>& out) {
    using Placed = OccupiedCells::Placed;
    auto sortBy = [](const std::vector<Placed>& from, std::vector<Placed>& to, int buckets, auto key) {
        std::vector<int> start(static_cast<std::size_t>(buckets) + 1, 0);
        // Counting sort: the count goes one slot up, so that after the sums start[k] is the first
        // position of key k. Keys 2, 1, 2 with 3 buckets give start = 0, 0, 1, 3: key 1 lands at
        // 0, the two 2s at 1 and 2. Keys must lie in 0..buckets - 1.
        for (const Placed& p : from) ++start[key(p.key) + 1];
        for (int i = 1; i <= buckets; ++i) start[i] += start[i - 1];
        to.resize(from.size());
        for (const Placed& p : from) to[start[key(p.key)]++] = p;
    };
    std::vector<Placed> byRow, byCell;
    sortBy(placed, byRow, ny + 1, KeyY);
    // The second pass must be the one by x: being stable, it keeps the y order within each x, and
    // equal cells end up side by side for the summing below.
    sortBy(byRow, byCell, nx + 1, KeyX);
    out.clear();
    for (const Placed& p : byCell) {
        const int x = KeyX(p.key), y = KeyY(p.key);
        if (out.empty() || out.back().x != x || out.back().y != y) out.push_back(OccupiedCell{x, y});
        out.back().count[KeyLayer(p.key)] += p.value;
    }
}

bool Before(const OccupiedCell& a, const OccupiedCell& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; }

// Two sorted lists of cells of different layers as one.
void Join(std::vector<OccupiedCell>& into, const std::vector<OccupiedCell>& other) {
    std::vector<OccupiedCell> both;
    both.reserve(into.size() + other.size());
    std::size_t i = 0, j = 0;
    while (i < into.size() || j < other.size()) {
        // The size tests come first so that neither list is read past its end; equal cells fail
        // both comparisons and reach the last branch.
        if (j == other.size() || (i < into.size() && Before(into[i], other[j]))) {
            both.push_back(into[i++]);
        } else if (i == into.size() || Before(other[j], into[i])) {
            both.push_back(other[j++]);
        } else {
            OccupiedCell c = into[i++];
            c.count[0] += other[j].count[0];
            c.count[1] += other[j].count[1];
            ++j;
            both.push_back(c);
        }
    }
    into = std::move(both);
}

}  // namespace

OccupiedCellsRun::OccupiedCellsRun(State& st) : st_(st) {
    st_.Occupied = OccupiedCells{};
    // The counter is kept outside Occupied, so the reset above does not restart it and each run
    // gets a number of its own, from 1 up.
    st_.Occupied.run = ++st_.Kept.Of<RunsKeepingCells>().last;
}

OccupiedCellsRun::~OccupiedCellsRun() { st_.Occupied = OccupiedCells{}; }

bool KeepingOccupiedCells(const State& st) { return st.Occupied.run != 0; }

bool OccupiedCellsHold(const State& st) {
    const OccupiedCells& o = st.Occupied;
    return o.valid && MadeNow(st, o.madeInRun, o.madeAtHandler) && o.nx == st.GridNX && o.ny == st.GridNY &&
           o.nx >= 1 && o.ny >= 1 && CoversCells(st.PatternGrid, 2, o.nx, o.ny);
}

void BeginOccupiedCells(State& st, bool zero0, bool zero1) {
    OccupiedCells& o = st.Occupied;
    o.valid = false;
    o.sortedValid = false;
    o.placed.clear();
    // A new number stops CopyEqualsPatterns from matching a copy noted for an earlier realisation.
    ++o.realisation;
    o.madeInRun = o.run;
    o.madeAtHandler = st.Handlers.Now();
    o.nx = st.GridNX;
    o.ny = st.GridNY;
    o.zero[0] = zero0;
    o.zero[1] = zero1;
    // Only layers about to be set from 0 lose their list. The list of an untouched layer serves
    // further realisations, which saves scanning the grid each time.
    for (int l = 0; l < 2; ++l)
        if (o.zero[l]) o.kept[l].valid = false;
}

void EndOccupiedCells(State& st) {
    OccupiedCells& o = st.Occupied;
    // Without a run both numbers are 0, and the cells stay invalid.
    o.valid = o.run != 0 && o.madeInRun == o.run;
}

void ForgetOccupiedCells(State& st) {
    OccupiedCells& o = st.Occupied;
    o.valid = false;
    o.sortedValid = false;
    o.placed.clear();
    ++o.realisation;
    o.kept[0].valid = o.kept[1].valid = false;
}

void ExchangeOccupiedCells(State& st) {
    OccupiedCells& o = st.Occupied;
    ++o.exchanges;
    std::swap(o.zero[0], o.zero[1]);
    std::swap(o.kept[0], o.kept[1]);
    // Lists not in force are made anew before they are read.
    auto swapCounts = [](std::vector<OccupiedCell>& cells, bool valid) {
        if (valid)
            for (OccupiedCell& c : cells) std::swap(c.count[0], c.count[1]);
    };
    swapCounts(o.kept[0].cells, o.kept[0].valid);
    swapCounts(o.kept[1].cells, o.kept[1].valid);
    swapCounts(o.sorted, o.sortedValid);
    // The lowest bit of the key is the layer, so flipping it moves the value to the other pattern
    // at the same x and y.
    for (OccupiedCells::Placed& p : o.placed) p.key ^= 1;
}

void ClearOccupiedCells(State& st, int layer) {
    Grid2<int>& grid = st.PatternGrid[layer];
    const OccupiedCells& o = st.Occupied;
    if (o.sortedValid) {
        // In the order of the grid.
        for (const OccupiedCell& c : o.sorted)
            if (c.count[layer] != 0) grid[c.x][c.y] = 0;
        return;
    }
    // `placed` may name a cell twice; setting it to 0 again does no harm.
    for (const OccupiedCells::Placed& p : o.placed)
        if (KeyLayer(p.key) == layer) grid[KeyX(p.key)][KeyY(p.key)] = 0;
}

const std::vector<OccupiedCell>* KeptLayerCells(State& st, int l) {
    if (!OccupiedCellsHold(st)) return nullptr;
    OccupiedCells& o = st.Occupied;
    // The values of such a layer are all in `placed`; listing them here too would count them twice
    // in the join.
    if (o.zero[l]) return nullptr;
    OccupiedCells::Kept& k = o.kept[l];
    if (!k.valid || !MadeNow(st, k.madeInRun, k.madeAtHandler)) {
        CollectLayer(st, l, k.cells);
        k.valid = true;
        k.madeInRun = o.run;
        k.madeAtHandler = st.Handlers.Now();
    }
    return &k.cells;
}

void JoinOccupiedCells(const std::vector<OccupiedCells::Placed>& placed, const std::vector<OccupiedCell>* kept0,
                       const std::vector<OccupiedCell>* kept1, int nx, int ny, std::vector<OccupiedCell>& out) {
    // Join needs both lists ordered by x, then y: CountPlaced sorts its result, and CollectLayer
    // scans in that order.
    CountPlaced(placed, nx, ny, out);
    for (const std::vector<OccupiedCell>* kept : {kept0, kept1})
        if (kept && !kept->empty()) Join(out, *kept);
}

const std::vector<OccupiedCell>* OccupiedCellsNow(State& st) {
    if (!OccupiedCellsHold(st)) return nullptr;
    OccupiedCells& o = st.Occupied;
    // Begin and Forget clear this flag, so the join is made at most once per realisation.
    if (o.sortedValid) return &o.sorted;
    const std::vector<OccupiedCell>* kept0 = KeptLayerCells(st, 0);
    const std::vector<OccupiedCell>* kept1 = KeptLayerCells(st, 1);
    JoinOccupiedCells(o.placed, kept0, kept1, o.nx, o.ny, o.sorted);
    o.sortedValid = true;
    return &o.sorted;
}

const std::vector<std::uint64_t>* CopyCellsNow(State& st) {
    const OccupiedCells::CopyCells& c = st.Occupied.copy;
    // The copy carries its own stamps and sizes, so its list can still hold after a later
    // realisation has begun.
    if (!c.valid || !MadeNow(st, c.madeInRun, c.madeAtHandler) || c.nx != st.GridNX || c.ny != st.GridNY ||
        !CoversCells(st.PatternGridCopy, 2, c.nx, c.ny))
        return nullptr;
    return &c.cells;
}

bool PlacedCellsTellAll(const State& st) {
    const OccupiedCells& o = st.Occupied;
    if (!o.zero[0] || !o.zero[1]) return false;
    // A value of 0 or below could leave a placed cell at 0, as 1 and -1 on one cell do. An empty
    // list passes.
    for (const OccupiedCells::Placed& p : o.placed)
        if (p.value <= 0) return false;
    return true;
}

void NoteCopyOfPatterns(State& st) {
    OccupiedCells::CopyCells& c = st.Occupied.copy;
    // Cleared first, so that the early return below leaves no stale list in force.
    c.valid = false;
    c.cells.clear();
    if (!OccupiedCellsHold(st)) return;
    if (PlacedCellsTellAll(st)) {
        const std::vector<OccupiedCells::Placed>& placed = st.Occupied.placed;
        c.cells.resize(placed.size());
        // These keys keep their layer bit and may repeat, while the other branch gives one key per
        // cell with layer 0. Readers can rely on x and y only.
        for (std::size_t i = 0; i < placed.size(); ++i) c.cells[i] = placed[i].key;
    } else {
        for (const OccupiedCell& k : *OccupiedCellsNow(st))
            c.cells.push_back(PlacedKey(0, k.x, k.y));
    }
    c.madeInRun = st.Occupied.run;
    c.madeAtHandler = st.Handlers.Now();
    c.nx = st.GridNX;
    c.ny = st.GridNY;
    c.sameAsRealisation = st.Occupied.realisation;
    c.valid = true;
}

bool CopyEqualsPatterns(State& st) {
    const OccupiedCells::CopyCells& c = st.Occupied.copy;
    return c.sameAsRealisation != 0 && c.sameAsRealisation == st.Occupied.realisation && CopyCellsNow(st) &&
           OccupiedCellsHold(st);
}

OccupiedCellsMoment OccupiedCellsNowMoment(const State& st) { return {st.Occupied.run, st.Handlers.Now()}; }
