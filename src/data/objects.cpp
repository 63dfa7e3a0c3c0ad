/*
 * Reads and writes object files, and writes the grid files made from patterns. WriteObjectFile and
 * ReadObjects share one layout, so a change to the field order in one must be made in the other.
 * ReadObjectFile and ReadChosenObjectFile both run ReadObjects; their flag decides whether an
 * empty list and overlapping cells are refused. Reading throws at the first bad value, so a
 * partial list is never returned.
 */
#include "data/objects.h"

#include <unordered_map>

#include "platform/errors.h"
#include "platform/pascal.h"
#include "platform/safe_save.h"

// Pass only 1 or 2: another number selects ShapeFile2 yet appears in the default name. With
// ShapeFile2 empty, pattern 2 gives "temppatch2.dat".
std::string ObjectFileName(const State& st, int pattern) {
    const std::string& chosen = pattern == 1 ? st.ShapeFile1 : st.ShapeFile2;
    return chosen.empty() ? "temppatch" + std::to_string(pattern) + ".dat" : chosen;
}

// CellX and CellY must each hold at least NCells entries: the inner loop is bounded by NCells, not
// by the sizes of the vectors.
void WriteObjectFile(const std::string& fileName, const std::vector<Individuum>& objects) {
    TextWriter w(fileName);
    w.Int(static_cast<long long>(objects.size())).Ln();
    for (const Individuum& o : objects) {
        for (int v : {o.X0, o.Y0, o.Width, o.Height, o.NCells}) w.Int(v, 6).Str(" ");
        for (int i = 0; i < o.NCells; ++i) w.Int(o.CellX[i], 4).Str(" ").Int(o.CellY[i], 4).Str(" ");
        w.Ln();
    }
    w.Close();
}

namespace {

int ReadCount(TextReader& in) {
    const long long n = in.ReadInt("the number of objects");
    if (n < 0 || n > 100000000)
        throw FileError(in.FileName(), in.Line(), "the number of objects must be 0 or more, not " + std::to_string(n));
    return static_cast<int>(n);
}

std::vector<Individuum> ReadObjects(const std::string& fileName, int nx, int ny, bool chosen) {
    TextReader in(fileName);
    const int n = ReadCount(in);
    if (chosen && n == 0)
        throw FileError(fileName, in.Line(), "the file lists no object; an object file holds at least one object");
    std::vector<Individuum> objects;
    // The object that holds each cell of a chosen file, so that no cell is taken twice.
    std::unordered_map<long long, int> owner;
    // The corner and the extent of an object lie on the grid like its cells,
    // so that no offset computed from them leaves the integers.
    auto onGrid = [&](int k, const char* what, int most) {
        const std::string field = std::string(what) + " of object " + std::to_string(k + 1);
        const int v = in.ReadInteger(field.c_str());
        if (v < 0 || v > most)
            throw FileError(fileName, in.Line(),
                            field + " is " + std::to_string(v) + "; it must lie in 0.." + std::to_string(most) +
                                " on the grid of " + std::to_string(nx) + " x " + std::to_string(ny) + " cells");
        return v;
    };
    for (int k = 0; k < n; ++k) {
        Individuum o;
        o.X0 = onGrid(k, "X0", nx);
        // Taken right after X0, so that a bad cell count is reported at the line where the object
        // starts, wherever the count itself stands.
        const int line = in.Line();
        o.Y0 = onGrid(k, "Y0", ny);
        o.Width = onGrid(k, "the width", nx);
        o.Height = onGrid(k, "the height", ny);
        const long long cells = in.ReadInt("the number of cells of an object");
        // Cell coordinates start at 0, so a grid of 10 x 5 admits 11 * 6 = 66 cells. The factor
        // 1LL makes the product 64 bits wide before it is compared.
        if (cells < 1 || cells > 1LL * (nx + 1) * (ny + 1))
            throw FileError(fileName, line,
                            "object " + std::to_string(k + 1) + " has " + std::to_string(cells) +
                                " cells; an object has 1 to " + std::to_string(1LL * (nx + 1) * (ny + 1)) +
                                " cells on this grid");
        o.NCells = static_cast<int>(cells);
        for (int i = 0; i < o.NCells; ++i) {
            const long long x = in.ReadInt("x of a cell");
            const long long y = in.ReadInt("y of a cell");
            if (x < 0 || x > nx || y < 0 || y > ny)
                throw FileError(fileName, in.Line(),
                                "cell (" + std::to_string(x) + ", " + std::to_string(y) + ") of object " +
                                    std::to_string(k + 1) + " lies outside the grid of " + std::to_string(nx) +
                                    " x " + std::to_string(ny) + " cells");
            if (chosen) {
                // The key is unique because y stays within 0..ny: with ny = 5, cell (1, 5) gives
                // 11 and cell (2, 0) gives 12. emplace leaves an existing entry alone, so a failed
                // insert still yields the first owner, and its number tells a cell listed twice
                // from one shared by two objects.
                const auto [at, fresh] = owner.emplace(x * (ny + 1LL) + y, k + 1);
                if (!fresh)
                    throw FileError(fileName, in.Line(),
                                    "cell (" + std::to_string(x) + ", " + std::to_string(y) + ") of object " +
                                        std::to_string(k + 1) +
                                        (at->second == k + 1 ? " is listed twice"
                                                             : " is also a cell of object " + std::to_string(at->second)) +
                                        "; the objects of a file do not overlap");
            }
            o.CellX.push_back(static_cast<int>(x));
            o.CellY.push_back(static_cast<int>(y));
        }
        objects.push_back(std::move(o));
    }
    return objects;
}

}  // namespace

std::vector<Individuum> ReadObjectFile(const std::string& fileName, int nx, int ny) {
    return ReadObjects(fileName, nx, ny, false);
}

std::vector<Individuum> ReadChosenObjectFile(const std::string& fileName, int nx, int ny) {
    return ReadObjects(fileName, nx, ny, true);
}

void WriteObjectNumberGrid(int pattern, const Grid2<int>& numbers, int nx, int ny) {
    TextWriter w("temppatchNr" + std::to_string(pattern) + ".dat");
    w.Str(" 1  ").Int(nx, 4).Str("  1  ").Int(ny, 4).Ln();
    // One line per x, with y running along the line. Index 0 is passed over, so numbers needs at
    // least nx + 1 columns of ny + 1 entries.
    for (int x = 1; x <= nx; ++x) {
        for (int y = 1; y <= ny; ++y) w.Int(numbers[x][y], 5).Str("  ");
        w.Ln();
    }
    w.Close();
}

void WriteShapePatternFile(const State& st, const std::string& fileName) {
    SavedTextFile w(fileName, st.DataFileName);
    w.Str("1 ").Int(st.GridNX).Str(" 1 ").Int(st.GridNY).Str("  ").Ln();
    // Cells beyond the stored extent of PatternGrid count as 0, so the file has GridNX lines of
    // GridNY codes even when the grids are smaller.
    auto count = [&](int layer, int x, int y) {
        if (layer >= static_cast<int>(st.PatternGrid.size()) || x >= static_cast<int>(st.PatternGrid[layer].size()) ||
            y >= static_cast<int>(st.PatternGrid[layer][x].size()))
            return 0;
        return st.PatternGrid[layer][x][y];
    };
    for (int x = 1; x <= st.GridNX; ++x) {
        for (int y = 1; y <= st.GridNY; ++y) {
            const int c1 = count(0, x, y), c2 = count(1, x, y);
            w.Str(c1 == 1 && c2 == 0 ? " 1 " : c1 == 0 && c2 == 1 ? " 2 " : c1 == 1 && c2 == 1 ? " 3 " : " 0 ");
        }
        w.Ln();
    }
    w.Close();
}
