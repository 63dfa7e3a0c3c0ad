/*
 * Divides the cells of a pattern grid that hold exactly one point into connected objects by a
 * breadth-first flood fill, and writes the objects and a grid of their numbers to files. Each
 * object can keep its real cells, be redrawn as a disc of equal size, or shrink to its centroid
 * cell. The settings come from the shared State, which also receives the marks, the object count
 * and, for centroids, a rewritten pattern layer.
 */
#include "engine/object_labelling.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <tuple>

#include "data/objects.h"
#include "platform/errors.h"
#include "platform/pascal.h"
#include "state/grid_wrap.h"
#include "state/state.h"

namespace {

// The order matters, since a neighbourhood of 4, 8 or 12 uses that many leading entries: edge
// neighbours, then diagonals, then cells two steps away along an axis.
constexpr int kOffsets[12][2] = {{0, 1},  {0, -1}, {1, 0},  {-1, 0}, {1, 1},  {-1, -1},
                                 {1, -1}, {-1, 1}, {0, 2},  {0, -2}, {2, 0},  {-2, 0}};

// A cell outside the category grid counts as category 0, so a grid that was never filled puts all
// cells in one category.
int Category(const State& st, int x, int y) {
    if (x < 0 || y < 0 || x >= static_cast<int>(st.CellCategory.size()) ||
        y >= static_cast<int>(st.CellCategory[x].size()))
        return 0;
    return st.CellCategory[x][y];
}

void Mark(State& st, int x, int y, int c) {
    if (x < static_cast<int>(st.MarkGrid.size()) && y < static_cast<int>(st.MarkGrid[x].size())) st.MarkGrid[x][y] = c;
}

// Extent of the object's cells.
void SetExtent(Individuum& o) {
    const auto [x0, x1] = std::minmax_element(o.CellX.begin(), o.CellX.end());
    const auto [y0, y1] = std::minmax_element(o.CellY.begin(), o.CellY.end());
    o.X0 = *x0;
    o.Y0 = *y0;
    o.Width = *x1 - *x0;
    o.Height = *y1 - *y0;
}

}  // namespace

// The n offsets nearest to the centre, ties ordered by dx, then dy, so the result is the same on
// every call. For n = 10 the search starts at radius 3, whose 29 offsets suffice; kept are the
// centre, its 8 neighbours and (-2, 0).
std::vector<std::pair<int, int>> DiscOffsets(int n) {
    std::vector<std::pair<int, int>> disc;
    if (n <= 0) return disc;
    for (int r = static_cast<int>(std::ceil(std::sqrt(n / 3.0))) + 1;; ++r) {
        disc.clear();
        for (int dx = -r; dx <= r; ++dx)
            for (int dy = -r; dy <= r; ++dy)
                if (dx * dx + dy * dy <= r * r) disc.emplace_back(dx, dy);
        if (static_cast<int>(disc.size()) >= n) break;
    }
    std::sort(disc.begin(), disc.end(), [](const auto& a, const auto& b) {
        return std::make_tuple(a.first * a.first + a.second * a.second, a.first, a.second) <
               std::make_tuple(b.first * b.first + b.second * b.second, b.first, b.second);
    });
    disc.resize(static_cast<std::size_t>(n));
    return disc;
}

// Objects are numbered from 1 in scan order, x before y. NumObjects is overwritten by each call,
// so after both patterns it holds the count of pattern 2.
void LabelObjects(State& st, int pattern, int) {
    const int nx = st.GridNX, ny = st.GridNY;
    const int layer = pattern - 1;
    if (nx < 1 || ny < 1 || !CoversCells(st.PatternGrid, 2, nx, ny))
        throw TessavoError("There is no pattern to divide into objects.");
    const int neighbours = st.PatchNeighbourhood == 4 || st.PatchNeighbourhood == 12 ? st.PatchNeighbourhood : 8;
    const int maxSize = pattern == 1 ? st.MaxPatchSize1 : st.MaxPatchSize2;

    // Work grid: 1 = takes part, 0 = not; the object number once labelled.
    Grid2<int> taking(nx + 1, std::vector<int>(ny + 1, 0));
    Grid2<int> number(nx + 1, std::vector<int>(ny + 1, 0));
    // A cell with two or more points takes no part, just like an empty one.
    for (int x = 1; x <= nx; ++x)
        for (int y = 1; y <= ny; ++y) taking[x][y] = st.PatternGrid[layer][x][y] == 1 ? 1 : 0;

    std::vector<Individuum> objects;
    std::vector<std::pair<int, int>> centroids;
    std::deque<std::pair<int, int>> queue;
    for (int x = 1; x <= nx; ++x)
        for (int y = 1; y <= ny; ++y) {
            if (taking[x][y] != 1) continue;
            const int c = Category(st, x, y);
            const int id = static_cast<int>(objects.size()) + 1;
            Individuum o;
            auto join = [&](int cx, int cy) {
                // Cleared on joining, not on leaving the queue, so that no cell is queued twice.
                taking[cx][cy] = 0;
                number[cx][cy] = id;
                o.CellX.push_back(cx);
                o.CellY.push_back(cy);
                queue.emplace_back(cx, cy);
            };
            join(x, y);
            while (!queue.empty()) {
                const auto [qx, qy] = queue.front();
                queue.pop_front();
                for (int k = 0; k < neighbours; ++k) {
                    // Row and column 0 never take part, so clamping to 0 drops neighbours beyond
                    // the low edge; at the high edge it lands on the cell itself or one adjacent
                    // to it.
                    const int ax = std::clamp(qx + kOffsets[k][0], 0, nx);
                    const int ay = std::clamp(qy + kOffsets[k][1], 0, ny);
                    // At the size limit the queue only drains; cells left over seed further
                    // objects later in the scan.
                    if (taking[ax][ay] != 1 || static_cast<int>(o.CellX.size()) >= maxSize) continue;
                    if (st.UseCategories && Category(st, ax, ay) != c) continue;
                    join(ax, ay);
                }
            }
            o.NCells = static_cast<int>(o.CellX.size());
            SetExtent(o);
            double sx = 0, sy = 0;
            for (int i = 0; i < o.NCells; ++i) {
                Mark(st, o.CellX[i], o.CellY[i], c);
                sx += o.CellX[i];
                sy += o.CellY[i];
            }
            // The mean rounded to the nearest cell, halves upwards: x of 3 and 4 give 3.5 + 0.5 =
            // 4. It is taken before the cells are replaced below.
            const int cx = std::clamp(static_cast<int>(Trunc(sx / o.NCells + 0.5)), 0, nx);
            const int cy = std::clamp(static_cast<int>(Trunc(sy / o.NCells + 0.5)), 0, ny);
            centroids.emplace_back(cx, cy);
            if (st.ShapeApproximation == 1) {
                // A disc of as many cells at the grid centre, with its own origin and extent.
                const auto disc = DiscOffsets(o.NCells);
                for (int i = 0; i < o.NCells; ++i) {
                    o.CellX[i] = nx / 2 + disc[i].first;
                    o.CellY[i] = ny / 2 + disc[i].second;
                }
                SetExtent(o);
            } else if (st.ShapeApproximation == 2) {
                o.X0 = cx;
                o.Y0 = cy;
                o.NCells = 1;
                o.Width = 1;
                o.Height = 1;
                o.CellX.assign(1, cx);
                o.CellY.assign(1, cy);
            }
            objects.push_back(std::move(o));
        }

    st.NumObjects = static_cast<int>(objects.size());
    WriteObjectFile("temppatch" + std::to_string(pattern) + ".dat", objects);
    // Objects sharing a centroid cell add up there, so a cell may then hold 2 or more.
    if (st.ShapeApproximation == 2) {
        for (int x = 1; x <= nx; ++x)
            for (int y = 1; y <= ny; ++y) st.PatternGrid[layer][x][y] = 0;
        for (const auto& [cx, cy] : centroids) ++st.PatternGrid[layer][cx][cy];
    }
    // The numbers stand at the real cells, whatever shape approximation the object file holds.
    WriteObjectNumberGrid(pattern, number, nx, ny);
}

void LabelShapeModeObjects(State& st) {
    const std::string& mode = st.ShapeMode;
    if (mode == "12shape" || mode == "1shape") LabelObjects(st, 1, 4);
    if (mode == "12shape" || mode == "2shape") LabelObjects(st, 2, 4);
}
