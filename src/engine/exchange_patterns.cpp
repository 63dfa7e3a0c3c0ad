#include "engine/exchange_patterns.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/occupied_cells.h"
#include "model/app.h"
#include "model/form1.h"
#include "state/state.h"

namespace {

// Cell (x, y) of a layer, 0 where the grid does not reach.
int CellOf(const Grid3<int>& g, int layer, int x, int y) {
    // Only the upper ends are tested, so layer, x and y must not be negative.
    if (layer >= static_cast<int>(g.size()) || x >= static_cast<int>(g[layer].size()) ||
        y >= static_cast<int>(g[layer][x].size()))
        return 0;
    return g[layer][x][y];
}

void GrowTo(Grid3<int>& g, int nx, int ny) {
    if (g.size() >= 2 && !g[0].empty() && g[0].size() >= static_cast<std::size_t>(nx) + 1 &&
        g[0][0].size() >= static_cast<std::size_t>(ny) + 1 && g[1].size() == g[0].size())
        return;
    // Takes the larger of the old and the needed size, so no dimension shrinks. Cells count from
    // 1, so nx = 3 needs 4 entries.
    const std::size_t n1 = std::max<std::size_t>(g.size(), 2);
    const std::size_t n2 = std::max<std::size_t>(g.empty() ? 0 : g[0].size(), nx + 1);
    const std::size_t n3 = std::max<std::size_t>(g.empty() || g[0].empty() ? 0 : g[0][0].size(), ny + 1);
    SetLength(g, n1, n2, n3);
}

// Whether a cell of 1..GridNX x 1..GridNY has StudyMask above 0: the cell
// found last time, else a search that keeps the one it finds.
bool HasStudyAreaCell(State& st) {
    const int nx = st.GridNX, ny = st.GridNY;
    auto inside = [&](int x, int y) {
        return x < static_cast<int>(st.StudyMask.size()) && y < static_cast<int>(st.StudyMask[x].size()) &&
               st.StudyMask[x][y] > 0;
    };
    int& wx = st.Occupied.maskWitnessX;
    int& wy = st.Occupied.maskWitnessY;
    if (wx >= 1 && wx <= nx && wy >= 1 && wy <= ny && inside(wx, wy)) return true;
    for (int x = 1; x <= nx; ++x)
        for (int y = 1; y <= ny; ++y)
            if (inside(x, y)) {
                wx = x;
                wy = y;
                return true;
            }
    return false;
}

// Whether layers 0 and 1 of g have the same shape, cover 1..nx x 1..ny and
// agree at every cell outside it: then exchanging them whole exchanges
// those cells and leaves every other as it was.
bool LayersAgreeOutside(const Grid3<int>& g, int nx, int ny) {
    if (g.size() < 2 || g[0].size() != g[1].size() || g[0].size() < static_cast<std::size_t>(nx) + 1) return false;
    for (std::size_t x = 0; x < g[0].size(); ++x) {
        const std::vector<int>& a = g[0][x];
        const std::vector<int>& b = g[1][x];
        if (a.size() != b.size()) return false;
        if (x == 0 || x > static_cast<std::size_t>(nx)) {
            if (a != b) return false;
            continue;
        }
        if (a.size() < static_cast<std::size_t>(ny) + 1 || a[0] != b[0] ||
            !std::equal(a.begin() + ny + 1, a.end(), b.begin() + ny + 1))
            return false;
    }
    return true;
}

// Whether the cells of `copied` and of the values set are the same cells,
// both in ascending order (a cell's entries side by side).
bool SameCellsInOrder(const std::vector<std::uint64_t>& copied, const std::vector<OccupiedCells::Placed>& placed) {
    if (copied.size() == placed.size()) {
        // Entry by entry (the copy noted from the values set before).
        bool same = copied.empty() || (copied[0] >> 1) == (placed[0].key >> 1);
        for (std::size_t i = 1; i < copied.size(); ++i)
            same &= ((copied[i] >> 1) == (placed[i].key >> 1)) & ((placed[i - 1].key >> 1) <= (placed[i].key >> 1));
        if (same) return true;
    }
    std::size_t i = 0, j = 0;
    std::uint64_t last = 0;
    bool first = true;
    while (i < copied.size() || j < placed.size()) {
        if (i == copied.size() || j == placed.size()) return false;
        const std::uint64_t cell = copied[i] >> 1;
        if ((placed[j].key >> 1) != cell || (!first && cell <= last)) return false;
        while (i < copied.size() && (copied[i] >> 1) == cell) ++i;
        while (j < placed.size() && (placed[j].key >> 1) == cell) ++j;
        last = cell;
        first = false;
    }
    return true;
}

}  // namespace

long long PatternPointTotal(const State& st, int layer) {
    long long n = 0;
    // Cells holding 2, -1 and 3 add up to 5, not 4.
    for (int x = 1; x <= st.GridNX; ++x)
        for (int y = 1; y <= st.GridNY; ++y) n += std::max(0, CellOf(st.PatternGrid, layer, x, y));
    return n;
}

bool ExchangePatterns(TForm1& form) {
    State& st = form.st;
    const int nx = st.GridNX, ny = st.GridNY;

    // Where the cells of the realisation and those of the copy hold, every
    // other cell is 0 in both grids: only those cells are visited, from the
    // values the realisation set where they tell the grids alone.
    const std::vector<std::uint64_t>* copied = OccupiedCellsHold(st) ? CopyCellsNow(st) : nullptr;
    long long s1 = 0, s2 = 0;
    // The values set tell the grids alone where both layers were set from 0
    // and every value is above 0. Summed without a branch: the layers of the
    // values set follow no order.
    bool placed = copied && st.Occupied.zero[0] && st.Occupied.zero[1];
    if (placed) {
        bool positive = true;
        for (const OccupiedCells::Placed& p : st.Occupied.placed) {
            const long long two = -static_cast<long long>(p.key & 1);
            const long long value = p.value;
            s2 += value & two;
            s1 += value & ~two;
            positive &= p.value > 0;
        }
        placed = positive;
        if (!placed) s1 = s2 = 0;
    }
    const std::vector<OccupiedCell>* cells = copied && !placed ? OccupiedCellsNow(st) : nullptr;
    if (cells) {
        for (const OccupiedCell& c : *cells) {
            s1 += std::max(0, c.count[0]);
            s2 += std::max(0, c.count[1]);
        }
    } else if (!placed) {
        s1 = PatternPointTotal(st, 0);
        s2 = PatternPointTotal(st, 1);
    }
    const bool area = HasStudyAreaCell(st);
    if (s1 == 0) st.MessageResult = form.MessageBox("No points of pattern 1!", kErrorCaption, MB_OK);
    if (s2 == 0) st.MessageResult = form.MessageBox("No points of pattern 2!", kErrorCaption, MB_OK);
    if (!area) st.MessageResult = form.MessageBox("No study area!", kErrorCaption, MB_OK);
    if (s1 == 0 || s2 == 0 || !area) return false;

    // Where the layers agree outside the cells of the grid, the grids (and
    // the copy, where it equals them) exchange their layers whole.
    const bool whole = placed && LayersAgreeOutside(st.PatternGrid, nx, ny);
    const bool wholeCopy = whole && CopyEqualsPatterns(st) && LayersAgreeOutside(st.PatternGridCopy, nx, ny);
    // The copy holds values only at the cells set now: each is written once.
    const bool sameCells = whole && !wholeCopy && SameCellsInOrder(*copied, st.Occupied.placed);
    if ((placed || cells) && !wholeCopy && !sameCells) {
        for (const std::uint64_t k : *copied)
            st.PatternGridCopy[0][CellKeyX(k)][CellKeyY(k)] = st.PatternGridCopy[1][CellKeyX(k)][CellKeyY(k)] = 0;
    }
    if (wholeCopy) {
        std::swap(st.PatternGrid[0], st.PatternGrid[1]);
        std::swap(st.PatternGridCopy[0], st.PatternGridCopy[1]);
    } else if (sameCells) {
        std::swap(st.PatternGrid[0], st.PatternGrid[1]);
        const std::vector<OccupiedCells::Placed>& set = st.Occupied.placed;
        const std::size_t askUntil = CellsAheadUntil(nx, ny, set.size());
        for (std::size_t i = 0; i < set.size();) {
            // The cells are far apart: each a line of its own, asked for ahead.
            if (i < askUntil) {
                const std::uint64_t a = set[i + kCellsAhead].key;
                __builtin_prefetch(&st.PatternGridCopy[0][CellKeyX(a)][CellKeyY(a)], 1);
                __builtin_prefetch(&st.PatternGridCopy[1][CellKeyX(a)][CellKeyY(a)], 1);
            }
            const std::uint64_t cell = set[i].key >> 1;
            int to0 = 0, to1 = 0;  // what the copy holds in layer 0 and 1
            for (; i < set.size() && (set[i].key >> 1) == cell; ++i) {
                const int from1 = static_cast<int>(set[i].key & 1);
                to0 += from1 * set[i].value;
                to1 += (1 - from1) * set[i].value;
            }
            const int x = CellKeyX(cell << 1), y = CellKeyY(cell << 1);
            st.PatternGridCopy[0][x][y] = to0;
            st.PatternGridCopy[1][x][y] = to1;
        }
    } else if (whole) {
        // The values set are the grids' only values other than 0; the copy
        // is 0 everywhere now.
        std::swap(st.PatternGrid[0], st.PatternGrid[1]);
        for (const OccupiedCells::Placed& p : st.Occupied.placed)
            st.PatternGridCopy[(p.key & 1) ^ 1][CellKeyX(p.key)][CellKeyY(p.key)] += p.value;
    } else if (placed) {
        // Each value set moves to the other layer, in the grids and in the
        // copy (0 everywhere now).
        for (const OccupiedCells::Placed& p : st.Occupied.placed) {
            const int from = static_cast<int>(p.key & 1), x = CellKeyX(p.key), y = CellKeyY(p.key);
            st.PatternGrid[from][x][y] -= p.value;
            st.PatternGrid[from ^ 1][x][y] += p.value;
            st.PatternGridCopy[from ^ 1][x][y] += p.value;
        }
    } else if (cells) {
        for (const OccupiedCell& c : *cells) {
            int& a = st.PatternGrid[0][c.x][c.y];
            int& b = st.PatternGrid[1][c.x][c.y];
            std::swap(a, b);
            st.PatternGridCopy[0][c.x][c.y] = a;
            st.PatternGridCopy[1][c.x][c.y] = b;
        }
    } else {
        // Both patterns hold points, so PatternGrid covers the cells.
        GrowTo(st.PatternGrid, nx, ny);
        GrowTo(st.PatternGridCopy, nx, ny);
        for (int x = 1; x <= nx; ++x)
            for (int y = 1; y <= ny; ++y) {
                std::swap(st.PatternGrid[0][x][y], st.PatternGrid[1][x][y]);
                st.PatternGridCopy[0][x][y] = st.PatternGrid[0][x][y];
                st.PatternGridCopy[1][x][y] = st.PatternGrid[1][x][y];
            }
    }
    ExchangeOccupiedCells(st);
    NoteCopyOfPatterns(st);

    if (st.DataMode != "standard" || st.AnalysisMode != "pp") return true;
    std::swap(st.PatternCode11, st.PatternCode21);
    std::swap(st.PatternCode12, st.PatternCode22);
    std::swap(st.PatternCode13, st.PatternCode23);
    std::swap(st.PatternCode14, st.PatternCode24);
    const EngineHooks& hooks = form.app.engine;
    hooks.ShowPatternCodes(form);

    // The real shape goes with its pattern.
    const MonteCarloSettings settings = hooks.ReadMonteCarloSettings(form);
    if (settings.realShape1 != settings.realShape2) {
        const int to = settings.realShape1 ? 2 : 1;
        st.ShapeMode = to == 2 ? "2shape" : "1shape";
        hooks.MoveRealShapeChoice(form, to);
    }
    return true;
}
