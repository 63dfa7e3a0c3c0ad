/*
 * Turns a border line into a mask of grid cells and passes the result on through temporary files.
 * BuildMaskFromPolygon reads and checks its two input files first, then draws the line into the
 * mask, floods the region around the first data point, may invert the mask, and writes the cells
 * with their counts to "tempshape.dat". ReadShapeTempFile reads that file back and drops the
 * counts of unlisted cells. The pattern counts must already be in memory for the inversion test,
 * and a failure while the mask is built puts the previous grid, mask and counts back.
 */
#include "data/border_polygon.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <fstream>
#include <utility>
#include <vector>

#include "data/readers.h"
#include "data/temp_files.h"
#include "state/grid_wrap.h"
#include "platform/errors.h"
#include "platform/pascal.h"
#include "state/state.h"
#include "model/form1.h"

namespace {

// The arrays share one index. The closing copy at m + 1 has coordinates but no entry in line, so
// line may be read only up to m.
struct Border {
    std::vector<double> x, y;  // 1..m + 1 (index 0 unused); vertex m + 1 = vertex 1
    std::vector<int> line;     // file line of each vertex
    int m = 0;
};

// Throws on fewer than 3 vertices or when the file ends early; lines after the announced vertices
// are not read.
Border ReadBorder(const std::string& fileName) {
    TextReader in(fileName);
    Border b;
    const long long m = in.ReadInt("the number of vertices");
    if (m < 3) throw FileError(fileName, 1, "a border line needs at least 3 vertices, the file gives " + std::to_string(m));
    in.ReadLn();
    b.x.push_back(0);
    b.y.push_back(0);
    b.line.push_back(0);
    for (long long i = 1; i <= m; ++i) {
        if (in.Eof())
            throw FileError(fileName, in.Line(),
                            "the file announces " + std::to_string(m) + " vertices but ends after " + std::to_string(i - 1));
        b.line.push_back(in.Line());
        b.x.push_back(in.ReadReal("the x coordinate of a vertex"));
        b.y.push_back(in.ReadReal("the y coordinate of a vertex"));
        in.ReadLn();
    }
    b.m = static_cast<int>(m);
    b.x.push_back(b.x[1]);
    b.y.push_back(b.y[1]);
    return b;
}

struct DataHead {
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0, x0 = 0, y0 = 0;
};

// The reads must follow the order of the file. The number of points is read only to get past it;
// the first point is kept because the fill starts from it.
DataHead ReadDataHead(const std::string& fileName) {
    TextReader in(fileName);
    DataHead h;
    h.xmin = in.ReadReal("XMin");
    h.xmax = in.ReadReal("XMax");
    h.ymin = in.ReadReal("YMin");
    h.ymax = in.ReadReal("YMax");
    in.ReadInt("the number of points");
    in.ReadLn();
    h.x0 = in.ReadReal("the x coordinate of the first point");
    h.y0 = in.ReadReal("the y coordinate of the first point");
    return h;
}

// Coordinates further than this many cells from the grid map to no cell.
constexpr double kFarCells = 1e9;

// A NaN coordinate fails this comparison and so counts as far away.
bool NearGrid(double v, double min, double cellSize) { return std::fabs((v - min) / cellSize) < kFarCells; }

std::string Point(double x, double y) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%.6g, %.6g)", x, y);
    return buf;
}

// Gives a cell number from 1 to n: v = 12.5 with min = 10 and cells of size 1 gives Trunc(2.50001)
// + 1 = 3. The small addend lifts a quotient that rounding left just under a whole number, and the
// clamp puts a value on the upper edge, which would give n + 1, into the last cell. Callers check
// NearGrid first, which bounds the value given to Trunc.
int CellOf(double v, double min, double cellSize, int n) {
    const long long c = Trunc((v - min) / cellSize + 1e-5) + 1;
    return static_cast<int>(std::clamp<long long>(c, 1, n));
}

// True when the temporary count file exists and its header names this grid.
bool CountFilesFit(const char* name, int nx, int ny) {
    std::ifstream in(name);
    long long one = 0, fx = 0, one2 = 0, fy = 0;
    // A missing file or an unreadable header gives false, as a different grid does.
    return in && (in >> one >> fx >> one2 >> fy) && fx == nx && fy == ny;
}

}  // namespace

// On a 10 x 10 grid (12, 5) marks (10, 5), while (12, -1) marks nothing. The mask must already
// reach index GridNX and GridNY.
void MarkMaskCellClamped(State& st, int x, int y) {
    const bool xIn = x >= 0 && x <= st.GridNX;
    const bool yIn = y >= 0 && y <= st.GridNY;
    if (!xIn && !yIn) return;
    st.StudyMask[std::clamp(x, 0, st.GridNX)][std::clamp(y, 0, st.GridNY)] = 1;
}

// The vertices are discarded; the exception is the only result.
void CheckBorderFile(const std::string& borderFile) { ReadBorder(borderFile); }

void BuildMaskFromPolygon(TForm1& form, const std::string& borderFile, const std::string& dataFile) {
    State& st = form.st;
    const Border b = ReadBorder(borderFile);
    const DataHead h = ReadDataHead(dataFile);
    if (!(st.CellSize > 0)) throw TessavoError("The cell size must be above 0 to lay a border line onto the grid.");
    // The addend keeps the last cell when rounding leaves the quotient just short: 0.3 / 0.1 is
    // slightly below 3 in doubles and would be truncated to 2.
    const double spanX = (h.xmax - h.xmin) / st.CellSize + 1e-8;
    const double spanY = (h.ymax - h.ymin) / st.CellSize + 1e-8;
    // The negated test also refuses NaN. Both spans are at least 1 and their product is limited,
    // so neither exceeds the limit by itself before the casts to int below.
    if (!(spanX >= 1 && spanY >= 1) || spanX * spanY > static_cast<double>(kMaxGridCells))
        throw FileError(dataFile, 1, "the header's extent does not give a grid of at least one and at most " +
                                         std::to_string(kMaxGridCells) + " cells for the cell size " +
                                         FormatRealVisible(st.CellSize, 4));

    for (int i = 1; i <= b.m; ++i)
        if (!NearGrid(b.x[i], h.xmin, st.CellSize) || !NearGrid(b.y[i], h.ymin, st.CellSize))
            throw FileError(borderFile, b.line[i],
                            "the vertex " + Point(b.x[i], b.y[i]) + " lies too far from the grid to map to a cell");
    // The start of the fill truncates the undivided coordinates as well as their difference from
    // the minimum, so these quotients need a bound of their own; 1e15 fits a 64-bit integer and is
    // still exact to whole units in a double.
    const bool firstNear = NearGrid(h.x0, h.xmin, st.CellSize) && NearGrid(h.y0, h.ymin, st.CellSize) &&
                           std::fabs(h.x0 / st.CellSize) < 1e15 && std::fabs(h.y0 / st.CellSize) < 1e15 &&
                           std::fabs(h.xmin / st.CellSize) < 1e15 && std::fabs(h.ymin / st.CellSize) < 1e15;
    if (!firstNear)
        throw FileError(dataFile, 2,
                        "the first point " + Point(h.x0, h.y0) + " lies too far from the grid to map to a cell");

    // Keep the previous area should a temporary file fail below.
    const int oldNX = st.GridNX, oldNY = st.GridNY, oldCells = st.DataCellCount;
    Grid2<std::uint8_t> oldMask = st.StudyMask;
    Grid3<int> oldGrid = st.PatternGrid;
    try {
        st.PolygonX = b.x;
        st.PolygonY = b.y;
        st.GridNX = static_cast<int>(Trunc(spanX));
        st.GridNY = static_cast<int>(Trunc(spanY));
        const int nx = st.GridNX, ny = st.GridNY;
        // The new mask is all 0, so nothing of an earlier area remains. The spare rows and columns
        // lie beyond the cells counted and written below.
        st.StudyMask.assign(nx + 6, std::vector<std::uint8_t>(ny + 6, 0));
        if (!CoversCells(st.PatternGrid, 2, nx, ny)) SetLength(st.PatternGrid, 2, nx + 1, ny + 1);

        // The line: vertex cells and the edges between consecutive vertices.
        for (int i = 1; i <= b.m + 1; ++i) {
            const int cx = CellOf(b.x[i], h.xmin, st.CellSize, nx);
            const int cy = CellOf(b.y[i], h.ymin, st.CellSize, ny);
            st.StudyMask[cx][cy] = 1;
            // Vertex 1 has no predecessor, and the step to the copy at m + 1 draws no edge, so a
            // file closes its line by repeating the first vertex.
            if (i < 2 || i > b.m) continue;
            const int px = CellOf(b.x[i - 1], h.xmin, st.CellSize, nx);
            const int py = CellOf(b.y[i - 1], h.ymin, st.CellSize, ny);
            const int dx = cx - px, dy = cy - py;
            // Steps along the longer axis so that the edge has no gap: dx = 4, dy = 2 marks the
            // offsets (1, 0), (2, 1), (3, 1) and (4, 2). The squares compare lengths whatever the
            // sign, in 64 bits because the square of a difference above 46340 overflows an int.
            if (static_cast<long long>(dx) * dx >= static_cast<long long>(dy) * dy) {
                // Multiplying by s lets one loop condition serve both directions: dx = -3 runs k =
                // -1, -2, -3. Two vertices in the same cell draw nothing more.
                const int s = dx > 0 ? 1 : -1;
                for (int k = s; dx != 0 && k * s <= dx * s; k += s)
                    MarkMaskCellClamped(st, px + k, py + static_cast<int>(Trunc(static_cast<double>(k) * dy / dx)));
            } else {
                // dy cannot be 0 here, since its square is larger than that of dx.
                const int s = dy > 0 ? 1 : -1;
                for (int k = s; k * s <= dy * s; k += s)
                    MarkMaskCellClamped(st, px + static_cast<int>(Trunc(static_cast<double>(k) * dx / dy)), py + k);
            }
        }

        // Fill from the first data point, four neighbours, first in first out.
        const int sx = std::clamp<long long>(Trunc(h.x0 / st.CellSize) - Trunc(h.xmin / st.CellSize), 0, nx);
        const int sy = std::clamp<long long>(Trunc(h.y0 / st.CellSize) - Trunc(h.ymin / st.CellSize), 0, ny);
        st.StudyMask[sx][sy] = 1;
        std::deque<std::pair<int, int>> queue{{sx, sy}};
        while (!queue.empty()) {
            const auto [x, y] = queue.front();
            queue.pop_front();
            const std::pair<int, int> next[4] = {{x, y + 1}, {x, y - 1}, {x + 1, y}, {x - 1, y}};
            for (const auto& [ax, ay] : next) {
                const int qx = ClampX(st, ax), qy = ClampY(st, ay);
                // Cells of the line already hold 1, so they stop the fill and belong to the area.
                // A cell is marked when it is queued, not when it is taken out; otherwise several
                // neighbours could queue it again.
                if (st.StudyMask[qx][qy] == 0) {
                    st.StudyMask[qx][qy] = 1;
                    queue.emplace_back(qx, qy);
                }
            }
        }

        long long total = 0, inside = 0;
        for (int x = 1; x <= nx; ++x)
            for (int y = 1; y <= ny; ++y) {
                const long long n = st.PatternGrid[0][x][y] + st.PatternGrid[1][x][y];
                total += n;
                if (st.StudyMask[x][y] == 1) inside += n;
            }
        // Without points there is no share to judge, so nothing is asked and the mask stays as
        // filled.
        if (total > 0) {
            bool invert = false;
            // The question comes only below the limit: 15 of 100 points inside asks, 20 of 100
            // does not. The answer is stored, so later calls follow it without asking, whatever
            // their share is.
            if (st.InvertMaskAnswer == -1) {
                if (static_cast<double>(inside) / static_cast<double>(total) < 0.2) {
                    st.MessageResult = form.MessageBox(
                        "More than 80% of the points are outside the study region. Invert?", "   Error!!   ", MB_YESNO);
                    st.InvertMaskAnswer = st.MessageResult == IDYES ? 1 : 0;
                    invert = st.MessageResult == IDYES;
                }
            } else if (st.InvertMaskAnswer == 1) {
                st.MessageResult = IDYES;
                invert = true;
            } else {
                st.MessageResult = IDNO;
            }
            if (invert)
                for (int x = 1; x <= nx; ++x)
                    for (int y = 1; y <= ny; ++y) st.StudyMask[x][y] = st.StudyMask[x][y] == 1 ? 0 : 1;
        }

        // Counted after a possible inversion, because the header of "tempshape.dat" must announce
        // exactly the rows written below.
        st.DataCellCount = 0;
        for (int x = 1; x <= nx; ++x)
            for (int y = 1; y <= ny; ++y) st.DataCellCount += st.StudyMask[x][y] == 1;

        TextWriter hab("temphab.dat");
        hab.Str("1 " + std::to_string(nx) + " 1 " + std::to_string(ny)).Ln();
        for (int x = 1; x <= nx; ++x) {
            for (int y = 1; y <= ny; ++y) hab.Int(st.StudyMask[x][y], 3).Str(" ");
            hab.Ln();
        }
        hab.Close();

        // Before the first run of these points (a border chosen in the panel)
        // there are no count files of this grid: the counts in memory stand.
        if (CountFilesFit("tempp1.dat", nx, ny) && CountFilesFit("tempp2.dat", nx, ny)) ReadPatternTempFiles(st);

        st.OutputBaseName = "tempshape";
        TextWriter shape(st.OutputBaseName + ".dat");
        shape.Str("1 " + std::to_string(nx) + " 1 " + std::to_string(ny) + "  " + std::to_string(st.DataCellCount)).Ln();
        for (int x = 1; x <= nx; ++x)
            for (int y = 1; y <= ny; ++y)
                if (st.StudyMask[x][y] == 1)
                    shape.Int(x, 4).Str(" ").Int(y, 4).Str(" ").Int(st.PatternGrid[0][x][y], 3).Str(" ")
                        .Int(st.PatternGrid[1][x][y], 3).Ln();
        shape.Close();
    } catch (...) {
        st.GridNX = oldNX;
        st.GridNY = oldNY;
        st.DataCellCount = oldCells;
        st.StudyMask = std::move(oldMask);
        st.PatternGrid = std::move(oldGrid);
        throw;
    }
}

// The whole file is read into a list before the state changes, so a malformed file leaves the
// current grid and counts alone.
void ReadShapeTempFile(State& st) {
    TextReader in("tempshape.dat");
    in.ReadInt("1");
    const long long nx = in.ReadInt("the number of columns");
    in.ReadInt("1");
    const long long ny = in.ReadInt("the number of rows");
    const long long cells = in.ReadInt("the number of study-area cells");
    if (nx < 1 || ny < 1 || nx * ny > kMaxGridCells || cells < 0 || cells > nx * ny)
        throw FileError("tempshape.dat", 1, "the grid size or the cell count is out of range");
    in.ReadLn();
    struct Cell { int x, y, c1, c2; };
    std::vector<Cell> list;
    for (long long i = 0; i < cells; ++i) {
        Cell c{};
        c.x = in.ReadInteger("a column");
        c.y = in.ReadInteger("a row");
        c.c1 = in.ReadInteger("a pattern-1 count");
        c.c2 = in.ReadInteger("a pattern-2 count");
        // The columns and rows index the grids directly further down, so this check keeps those
        // writes in range.
        if (c.x < 1 || c.x > nx || c.y < 1 || c.y > ny)
            throw FileError("tempshape.dat", in.Line(), "a cell lies outside the grid");
        list.push_back(c);
        in.ReadLn();
    }
    st.GridNX = static_cast<int>(nx);
    st.GridNY = static_cast<int>(ny);
    if (!CoversCells(st.PatternGrid, 2, st.GridNX, st.GridNY)) SetLength(st.PatternGrid, 2, nx + 1, ny + 1);
    if (!CoversCells(st.StudyMask, st.GridNX, st.GridNY)) SetLength(st.StudyMask, nx + 6, ny + 6);
    st.DataCellCount = static_cast<int>(cells);
    for (int x = 1; x <= st.GridNX; ++x)
        for (int y = 1; y <= st.GridNY; ++y) st.PatternGrid[0][x][y] = st.PatternGrid[1][x][y] = 0;
    for (const Cell& c : list) {
        st.StudyMask[c.x][c.y] = 1;
        // The counts were set to 0 above, so a cell listed twice ends with the sum of its rows.
        st.PatternGrid[0][c.x][c.y] += c.c1;
        st.PatternGrid[1][c.x][c.y] += c.c2;
    }
}
