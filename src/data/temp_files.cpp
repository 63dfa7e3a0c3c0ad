/*
 * Saves the observed grids as text in fixed-name files of the working directory and parses them
 * back into the shared state. The grid files have one header line, then a line per x with a value
 * per y, and the readers take the grid size from the state, not from the header. Count grids and
 * real-valued cell data go to the same two names, so the reader used has to match the writer that
 * ran last. The full pattern read keeps its parsed result beside the bytes it came from, and
 * repeated reads of unchanged files skip the parsing.
 */
#include "data/temp_files.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "data/readers.h"
#include "platform/errors.h"
#include "platform/file_guards.h"
#include "platform/pascal.h"
#include "state/state.h"

#include <sys/stat.h>

namespace {

// Gives the index ranges of x and y, both from 1: a grid of 50 by 40 cells yields "1 50 1 40".
// Callers append the separator and any count themselves.
std::string Header(const State& st) {
    return "1 " + std::to_string(st.GridNX) + " 1 " + std::to_string(st.GridNY);
}

// Runs the writes; on failure removes the whole set and rethrows. A file
// that the action reads is not the program's to remove.
void WriteSet(std::initializer_list<const char*> names, const std::function<void()>& write) {
    // Writers local to the callback are destroyed during unwinding, before the handler removes
    // anything. The whole set goes, including names this attempt had not reached, since those may
    // still hold an earlier grid. The bare throw passes on the original exception unchanged.
    try {
        write();
    } catch (...) {
        for (const char* n : names)
            if (!IsProtectedInput(n)) std::remove(n);
        throw;
    }
}

// The callback formats the value and its trailing separator, which is why the real-valued cell
// data can use this function too. Rows are x and columns are y, the order ReadGrid expects.
void WriteIntGrid(const State& st, const char* name, const std::string& header,
                  const std::function<void(TextWriter&, int, int)>& cell) {
    TextWriter w(name);
    w.Str(header).Ln();
    for (int x = 1; x <= st.GridNX; ++x) {
        for (int y = 1; y <= st.GridNY; ++y) cell(w, x, y);
        w.Ln();
    }
    w.Close();
}

// Reads GridNX lines of GridNY values after the header line.
template <class Cell>
void ReadGrid(const State& st, TextReader&& in, Cell cell) {
    // The header is skipped without being compared, so GridNX and GridNY must still be what they
    // were when the file was written.
    in.ReadLn();
    for (int x = 1; x <= st.GridNX; ++x) {
        for (int y = 1; y <= st.GridNY; ++y) cell(in, x, y);
        in.ReadLn();
    }
}

// The files hold what the readers accepted: a count beyond what a pattern may
// hold, or a total beyond it, marks a damaged file.
int ReadCount(TextReader& in) {
    const long long v = in.ReadInt("a whole number of points");
    // Negative counts pass, because cells outside the study area are stored as -1. Checking both
    // bounds while the value is still a long long keeps the later cast to int from losing
    // anything.
    if (v < -kMaxPatternPoints || v > kMaxPatternPoints)
        throw FileError(in.FileName(), in.Line(),
                        "the count " + std::to_string(v) + " is beyond the " + std::to_string(kMaxPatternPoints) +
                            " points a pattern may hold");
    return static_cast<int>(v);
}

// Adds one cell's count to a running total that stays within 0..kMaxPatternPoints. Zero and the -1
// of a masked cell add nothing: cells 3, -1, 2 total 5. The sum is formed in long long, and total
// changes only once the limit has been checked.
void AddPoints(TextReader& in, int& total, int v) {
    if (v <= 0) return;
    const long long t = static_cast<long long>(total) + v;
    if (t > kMaxPatternPoints)
        throw FileError(in.FileName(), in.Line(),
                        "the points add up to more than " + std::to_string(kMaxPatternPoints) +
                            ", the most a pattern may hold");
    total = static_cast<int>(t);
}

int ReadMaskValue(TextReader& in) {
    const long long v = in.ReadInt("0 or 1");
    if (v != 0 && v != 1) throw FileError(in.FileName(), in.Line(), "expected 0 or 1, found " + std::to_string(v));
    return static_cast<int>(v);
}

}  // namespace

// Saves from PatternGridCopy, not from PatternGrid, so the copy and StudyMask must both be current
// when this is called.
void WriteGridTempFiles(State& st) {
    WriteSet({"tempp1.dat", "tempp2.dat", "tempp12.dat", "temphab.dat"}, [&] {
        for (int layer = 0; layer < 2; ++layer) {
            const std::string header = Header(st) + (layer == 0 ? "  " : "  " + std::to_string(st.DataCellCount));
            WriteIntGrid(st, layer == 0 ? "tempp1.dat" : "tempp2.dat", header, [&](TextWriter& w, int x, int y) {
                // The -1 survives the round trip: ReadPatternTempFiles puts it back into
                // PatternGrid, where a masked cell stays distinct from an empty study cell holding
                // 0.
                if (st.StudyMask[x][y] == 0)
                    w.Str(" -1 ");
                else
                    w.Int(st.PatternGridCopy[layer][x][y], 3).Str(" ");
            });
        }
        // The list's header states how many rows follow, so the cells are counted before the file
        // is begun. A 2 by 2 grid with one masked cell gives 3 and then three rows of x, y and the
        // two counts.
        int cells = 0;
        for (int x = 1; x <= st.GridNX; ++x)
            for (int y = 1; y <= st.GridNY; ++y) cells += st.StudyMask[x][y] != 0;
        TextWriter list("tempp12.dat");
        list.Str(Header(st) + "  ").Int(cells, 5).Ln();
        for (int x = 1; x <= st.GridNX; ++x)
            for (int y = 1; y <= st.GridNY; ++y)
                if (st.StudyMask[x][y] != 0)
                    list.Int(x, 6).Str(" ").Int(y, 6).Str(" ").Int(st.PatternGridCopy[0][x][y], 5).Str(" ")
                        .Int(st.PatternGridCopy[1][x][y], 5).Str(" ").Ln();
        list.Close();
        WriteIntGrid(st, "temphab.dat", Header(st),
                     [&](TextWriter& w, int x, int y) { w.Int(st.StudyMask[x][y], 3).Str(" "); });
    });
}

// Takes the counts from PatternGrid and does not mark masked cells with -1. The mask file is left
// alone, so a later ReadPatternTempFiles combines these counts with whatever temphab.dat already
// holds.
void WriteCountTempFiles(State& st) {
    WriteSet({"tempp1.dat", "tempp2.dat"}, [&] {
        for (int layer = 0; layer < 2; ++layer) {
            const std::string header = Header(st) + (layer == 0 ? "  " : "  " + std::to_string(st.DataCellCount));
            WriteIntGrid(st, layer == 0 ? "tempp1.dat" : "tempp2.dat", header,
                         [&](TextWriter& w, int x, int y) { w.Int(st.PatternGrid[layer][x][y], 3).Str(" "); });
        }
    });
}

// Overwrites the same two files with real numbers. ReadCellDataTempFiles is the matching reader;
// the pattern readers ask for whole numbers.
void WriteCellDataTempFiles(State& st) {
    WriteSet({"tempp1.dat", "tempp2.dat"}, [&] {
        for (int layer = 0; layer < 2; ++layer) {
            const std::string header = Header(st) + (layer == 0 ? "  " : "  " + std::to_string(st.DataCellCount));
            WriteIntGrid(st, layer == 0 ? "tempp1.dat" : "tempp2.dat", header,
                         [&](TextWriter& w, int x, int y) { w.Real(st.CellData[layer][x][y], 6, 2).Str("   "); });
        }
    });
}

namespace {

// The three files as ReadPatternTempFiles last read them: random labelling
// and the toroidal shift read them again for every simulation, so the parse
// is kept while the files hold the same bytes and the grid has the same size.
struct PatternFilesRead {
    int nx = -1, ny = -1;
    std::array<std::string, 3> bytes;
    std::vector<int> pattern1, pattern2;  // (nx + 1) x (ny + 1), x outer
    std::vector<std::uint8_t> mask;
    int points1 = 0, points2 = 0, habitatCells = 0;
};

// The whole file in one read of its size, then to its end in case it grew.
bool FileBytes(const char* name, std::string& bytes) {
    std::FILE* in = std::fopen(name, "rb");
    if (!in) return false;
    bytes.clear();
    struct stat info {};
    if (fstat(fileno(in), &info) == 0 && info.st_size > 0) {
        // The buffer is cut back to what fread delivered, so a file that shrank after fstat leaves
        // no padding of zero bytes. The loop below also covers a file whose size was reported as
        // 0.
        bytes.resize(static_cast<std::size_t>(info.st_size));
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in));
    }
    char more[4096];
    for (std::size_t n; (n = std::fread(more, 1, sizeof more, in)) > 0;) bytes.append(more, n);
    const bool ok = !std::ferror(in);
    std::fclose(in);
    return ok;
}

}  // namespace

void ReadPatternTempFiles(State& st) {
    PatternFilesRead& kept = st.Kept.Of<PatternFilesRead>();
    constexpr const char* kNames[3] = {"tempp1.dat", "tempp2.dat", "temphab.dat"};
    std::array<std::string, 3> bytes;
    bool readable = true;
    for (int i = 0; i < 3; ++i) readable = readable && FileBytes(kNames[i], bytes[i]);
    const int nx = st.GridNX, ny = st.GridNY;
    const std::size_t rows = static_cast<std::size_t>(std::max(0, ny + 1));
    // Whole contents are compared, not times or sizes, so a file rewritten with identical text
    // still matches. The grid size is checked as well because the same bytes would be spread over
    // the cells differently.
    if (readable && kept.nx == nx && kept.ny == ny && kept.bytes == bytes) {
        for (int x = 0; x <= nx; ++x) {
            const std::size_t at = static_cast<std::size_t>(x) * rows;
            // Each x owns a block of ny + 1 entries: with ny = 3, cell (2, 1) lies at 2 * 4 + 1 =
            // 9. Every destination row must already hold at least ny + 1 entries.
            std::copy(kept.pattern1.begin() + at, kept.pattern1.begin() + at + rows, st.PatternGrid[0][x].begin());
            std::copy(kept.pattern2.begin() + at, kept.pattern2.begin() + at + rows, st.PatternGrid[1][x].begin());
            std::copy(kept.mask.begin() + at, kept.mask.begin() + at + rows, st.StudyMask[x].begin());
        }
        st.NumPoints1 = kept.points1;
        st.NumPoints2 = kept.points2;
        st.NumHabitatCells = kept.habitatCells;
        return;
    }
    kept.nx = -1;  // kept again only after a complete read
    // ReadGrid fills from index 1, so row 0 and column 0 get their zeros here. They are kept with
    // the rest, and a later copy from the kept values restores them too.
    for (int x = 0; x <= st.GridNX; ++x)
        for (int y = 0; y <= st.GridNY; ++y) {
            st.PatternGrid[0][x][y] = 0;
            st.PatternGrid[1][x][y] = 0;
            st.StudyMask[x][y] = 0;
        }
    st.NumPoints1 = st.NumPoints2 = st.NumHabitatCells = 0;
    // The bytes just read, where all three could be read (else the reader
    // says which cannot be opened): the values kept are those of the bytes kept.
    auto file = [&](int i) { return readable ? TextReader(kNames[i], bytes[i]) : TextReader(kNames[i]); };
    ReadGrid(st, file(0), [&](TextReader& in, int x, int y) {
        const int v = ReadCount(in);
        st.PatternGrid[0][x][y] = v;
        AddPoints(in, st.NumPoints1, v);
    });
    ReadGrid(st, file(1), [&](TextReader& in, int x, int y) {
        const int v = ReadCount(in);
        st.PatternGrid[1][x][y] = v;
        AddPoints(in, st.NumPoints2, v);
    });
    ReadGrid(st, file(2), [&](TextReader& in, int x, int y) {
        const int v = ReadMaskValue(in);
        st.StudyMask[x][y] = static_cast<std::uint8_t>(v);
        st.NumHabitatCells += v;
    });
    // Without the bytes of all three files there is nothing to compare a later read against, so
    // the parsed values are not kept.
    if (!readable || nx < 0 || ny < 0) return;
    const std::size_t cells = static_cast<std::size_t>(nx + 1) * rows;
    kept.pattern1.resize(cells);
    kept.pattern2.resize(cells);
    kept.mask.resize(cells);
    for (int x = 0; x <= nx; ++x) {
        const std::size_t at = static_cast<std::size_t>(x) * rows;
        std::copy(st.PatternGrid[0][x].begin(), st.PatternGrid[0][x].begin() + rows, kept.pattern1.begin() + at);
        std::copy(st.PatternGrid[1][x].begin(), st.PatternGrid[1][x].begin() + rows, kept.pattern2.begin() + at);
        std::copy(st.StudyMask[x].begin(), st.StudyMask[x].begin() + rows, kept.mask.begin() + at);
    }
    kept.points1 = st.NumPoints1;
    kept.points2 = st.NumPoints2;
    kept.habitatCells = st.NumHabitatCells;
    // Moved only now, after the readers built on these bytes are gone. Setting nx and ny last
    // makes the entry valid once everything else is in place.
    kept.bytes = std::move(bytes);
    kept.nx = nx;
    kept.ny = ny;
}

// Refreshes layer 0 and NumPoints1 alone; the second pattern, the mask and their totals stay as
// they are. It parses the file on each call and neither uses nor updates the kept values.
void ReadPattern1TempFile(State& st) {
    st.NumPoints1 = 0;
    ReadGrid(st, TextReader("tempp1.dat"), [&](TextReader& in, int x, int y) {
        const int v = ReadCount(in);
        st.PatternGrid[0][x][y] = v;
        AddPoints(in, st.NumPoints1, v);
    });
}

// NumPoints1 becomes the number of cells above 0 in the first layer, not the sum of their values:
// 2.5, 0 and 1 give 2. NumPoints2 is not touched.
void ReadCellDataTempFiles(State& st) {
    st.NumPoints1 = 0;
    ReadGrid(st, TextReader("tempp1.dat"), [&](TextReader& in, int x, int y) {
        const double v = in.ReadReal();
        st.CellData[0][x][y] = v;
        if (v > 0) ++st.NumPoints1;
    });
    ReadGrid(st, TextReader("tempp2.dat"), [&](TextReader& in, int x, int y) { st.CellData[1][x][y] = in.ReadReal(); });
}
