/*
 * Turns list, matrix and point files into the grids and per-distance arrays of State. The work has
 * two halves: a Parse function reads the file through RecordReader, checks it and fills a plain
 * struct without changing State; a Store function then sizes the grids and copies the struct into
 * them. RunDataStep wraps the first half, so a file refused there leaves the grids of the previous
 * data in place. The Store functions index the grids without checks of their own and rely on those
 * made while parsing. CheckDataFile runs the first half alone.
 */
#include "data/readers.h"
#include "data/data_step.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/errors.h"
#include "platform/pascal.h"
#include "platform/work_turns.h"
#include "state/state.h"
#include "model/form1.h"

namespace {

// Reads a data file record by record. A record is a group of numbers that
// may run across line ends; after it the rest of its last line is skipped. A
// record cut short by the end of the file, or holding a word that is not a
// number, is a FileError naming the line where that was found.
class RecordReader {
public:
    explicit RecordReader(const std::string& fileName) : in_(fileName) {}

    const std::string& FileName() const { return in_.FileName(); }
    int Line() const { return line_; }

    // Starts a record of `count` numbers; `what` lists them for messages.
    void Begin(int count, std::string what) {
        while (!in_.Eof() && in_.Eoln()) in_.ReadLn();
        // Taken after the blank lines are skipped, so that a caller asking for Line() right after
        // Begin gets the line where the record starts.
        line_ = in_.Line();
        // The count serves the messages only: Begin(4, ...) does not stop a fifth read, so it must
        // be kept equal to the number of Int and Real calls that follow.
        count_ = count;
        taken_ = 0;
        what_ = std::move(what);
        if (in_.Eof()) Fail(Expected() + ", found the end of the file");
    }
    // The value fits an int but is returned in 64 bits, so that callers can do arithmetic on it:
    // 2147483647 - (-2147483648) + 1 = 4294967296 would overflow an int.
    long long Int() {
        const std::string t = Next();
        long long v = 0;
        const std::string problem = ParseIntWord(t, INT_MIN, INT_MAX, v);
        if (!problem.empty()) Fail(Expected() + ": " + problem);
        return v;
    }
    double Real() {
        const std::string t = Next();
        double v = 0;
        const std::string problem = ParseRealWord(t, v);
        if (!problem.empty()) Fail(Expected() + ": " + problem);
        return v;
    }
    // Skips the rest of the record's line.
    void End() { in_.ReadLn(); }
    // A whole line: a key of six characters followed by an integer.
    long long KeyedInt(const char* what) {
        // ReadLine moves on to the next line, so the number for the messages must be taken first.
        line_ = in_.Line();
        const std::string s = in_.ReadLine();
        // The key is cut off by position and not compared with anything: "ncols 200" loses "ncols
        // " and leaves "200". A line of six characters or fewer leaves nothing.
        std::string rest = s.size() > 6 ? s.substr(6) : std::string();
        const auto first = rest.find_first_not_of(" \t");
        const auto last = rest.find_last_not_of(" \t");
        rest = first == std::string::npos ? std::string() : rest.substr(first, last - first + 1);
        long long v = 0;
        // An empty rest gets the problem "-", which is not empty and lacks " is too ", so it ends
        // in the message that quotes the line.
        const std::string problem = rest.empty() ? "-" : ParseIntWord(rest, INT_MIN, INT_MAX, v);
        // The wording of ParseIntWord's message picks the branch: a text with " is too " is passed
        // on as it is, another one is replaced by a quote of the line. Rewording that message
        // would change which error the user sees.
        if (problem.find(" is too ") != std::string::npos)
            Fail(std::string("expected a key of 6 characters followed by ") + what + ", but " + problem);
        if (!problem.empty())
            Fail(std::string("expected a key of 6 characters followed by ") + what + ", found " + QuoteShort(s));
        return v;
    }
    void SkipLine() { in_.ReadLn(); }

    [[noreturn]] void Fail(const std::string& what) const { throw FileError(in_.FileName(), line_, what); }

private:
    std::string Expected() const { return "expected " + std::to_string(count_) + " numbers (" + what_ + ")"; }
    // Each number goes through here, which keeps taken_ and line_ right for the messages. The end
    // of the file is tested before taken_ grows, so a record of 4 cut after its second number
    // reports 2.
    std::string Next() {
        if (in_.Eof()) {
            line_ = in_.Line();
            Fail(Expected() + ", found " + std::to_string(taken_) + " before the end of the file");
        }
        ++taken_;
        std::string word = in_.ReadWord();
        line_ = in_.Line();
        return word;
    }

    TextReader in_;
    // The line of the last number read or of the record's start, not the position of in_. End
    // leaves it alone, so a check made after End still names the record it concerns.
    int line_ = 1;
    int count_ = 0, taken_ = 0;
    std::string what_;
};

[[noreturn]] void FailFile(const std::string& fileName, int line, const std::string& what) {
    throw FileError(fileName, line, what);
}

// Grid extents from a header: at least one cell each way and at most
// kMaxGridCells cells in all.
void CheckExtents(const std::string& fileName, int line, long long nx, long long ny) {
    // A reversed header ends here as well: xmin 10 and xmax 5 give 5 - 10 + 1 = -4 cells. Below,
    // each extent is compared with the limit before the two are multiplied, because header extents
    // can reach 2^32 each and their product would leave 64 bits. The margin term matters for thin
    // grids: 1 by 1000 cells take 8 * 1007 = 8056 entries.
    if (nx <= 0 || ny <= 0)
        FailFile(fileName, line,
                 "the header gives an empty grid of " + std::to_string(nx) + " by " + std::to_string(ny) + " cells");
    // Every column is held with a margin of a few cells, so a long thin grid
    // is mostly margin: its size with the margins is bounded too.
    if (nx > kMaxGridCells || ny > kMaxGridCells || nx * ny > kMaxGridCells || (nx + 7) * (ny + 7) > 2 * kMaxGridCells)
        FailFile(fileName, line,
                 "the grid of " + std::to_string(nx) + " by " + std::to_string(ny) + " cells exceeds the limit of " +
                     std::to_string(kMaxGridCells) + " cells");
}

void CheckCellSize(const std::string& fileName, double cellSize) {
    // Written as a negated comparison so that a NaN, for which every comparison is false, is
    // refused too. Both scaled parsers divide by the cell size, so they call this before they open
    // the file.
    if (!(cellSize > 0))
        FailFile(fileName, 0, "the cell size must be greater than 0 (it is " + FormatRealVisible(cellSize, 4) + ")");
}

// The points of the two patterns summed in 64 bits as the lines come; the
// line whose count takes a pattern past kMaxPatternPoints is refused. Counts
// add by their size, so no cell can pass the limit either.
class PointTotals {
public:
    void Add(RecordReader& in, int pattern, long long count) {
        // pattern must be 1 or 2, as it indexes total_ directly. One PointTotals belongs to one
        // parse, so the sums start at 0 for each file.
        long long& t = total_[pattern - 1];
        t += count < 0 ? -count : count;
        if (t > kMaxPatternPoints)
            in.Fail("the points of pattern " + std::to_string(pattern) + " add up to more than " +
                    std::to_string(kMaxPatternPoints) + ", the most a pattern may hold");
    }

private:
    long long total_[2] = {0, 0};
};

// A coordinate for a message: in full when short, else in exponent form.
std::string Coordinate(double v) {
    // Fixed notation would write a value such as 1e300 with some 300 digits. So 1234.5 becomes
    // "1234.50", while 2500000000000 becomes "2.5e+12".
    if (std::fabs(v) < 1e9) return FormatReal(v, 0, 2);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

enum class MatrixKind { Asc, Dat };

MatrixKind MatrixKindOf(const std::string& fileName) {
    // Just the last three characters count, in either case and without a look at the dot:
    // "MAP.ASC" gives "asc". A shorter name is compared whole.
    std::string end = fileName.size() >= 3 ? fileName.substr(fileName.size() - 3) : fileName;
    // tolower is undefined for negative values other than EOF, which a plain char above 127 can
    // be; hence the step through unsigned char.
    for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (end == "asc") return MatrixKind::Asc;
    if (end == "dat") return MatrixKind::Dat;
    FailFile(fileName, 0, "a matrix file must be an ArcView grid (*.asc) or a matrix data file (*.dat)");
}

int RadMaxFor(const State& st, int nx, int ny) {
    // The user's radius is taken as it stands. Otherwise it is half the shorter side, at most 50:
    // a grid of 60 x 200 gives 30, one of 300 x 400 gives 50.
    if (st.UseUserRadMax) return st.UserRadMax;
    return std::min(std::min(nx, ny) / 2, 50);
}

// A negative length becomes 0; converted straight to size_t it would turn into a huge allocation.
// It can arise from a negative UserRadMax.
std::size_t Len(long long n) { return n < 0 ? 0 : static_cast<std::size_t>(n); }

// The per-distance arrays: `base` entries beyond RadMax, one more for the
// univariate result arrays; the transformed L curves only when asked.
void SizeDistanceArrays(State& st, int base, bool withTrans) {
    // Summed in 64 bits, as RadMax may be a large user value. With RadMax 50 and base 6 most
    // arrays get 56 entries, and those sized with n + 1 get 57. RadMax must be set before this
    // call.
    const long long n = static_cast<long long>(st.RadMax) + base;
    SetLength(st.RingMean, Len(n));
    SetLength(st.Stat11, Len(n));
    SetLength(st.Stat12, Len(n));
    SetLength(st.ResultArrayB, Len(n));
    SetLength(st.ResultBi, Len(n));
    SetLength(st.RingArea, Len(n));
    SetLength(st.ResultArrayA, Len(n + 1));
    SetLength(st.ResultUni, Len(n + 1));
    SetLength(st.RingCount, 2, Len(n));
    if (withTrans) {
        SetLength(st.Stat12Trans, Len(n));
        SetLength(st.Stat11Trans, Len(n + 1));
    }
}

bool IsPointMode(const State& st) { return st.AnalysisMode == "pp" || st.AnalysisMode == "hom"; }

// ---- ReadDataFile -------------------------------------------------------------

struct CellLine {
    // Counted from 1 in both directions, whatever xmin and ymin the header gives.
    int x = 0, y = 0;       // cell in grid numbering
    long long c1 = 0, c2 = 0;  // counts ("pp", "hom")
    double v1 = 0, v2 = 0;     // values (other modes)
};

// What a Parse run hands to StoreGridFile. A list fills lines; a matrix fills codes in the point
// modes and values in the others, so the store step must see the same AnalysisMode as the parse
// step.
struct GridFile {
    bool list = false;
    int nx = 0, ny = 0;
    std::vector<CellLine> lines;  // list file
    std::vector<int> codes;       // matrix, "pp" and "hom": (x-1)*ny + (y-1)
    std::vector<double> values;   // matrix, other modes
};

// The list header "xmin xmax ymin ymax n" as integers.
struct ListHeader {
    long long xmin = 0, xmax = 0, ymin = 0, ymax = 0, n = 0;
    int line = 1;
};

ListHeader ReadIntListHeader(RecordReader& in) {
    ListHeader h;
    in.Begin(5, "xmin, xmax, ymin, ymax, n");
    // Kept apart because the reads that follow move the reader's line when the header runs over
    // several lines.
    h.line = in.Line();
    h.xmin = in.Int();
    h.xmax = in.Int();
    h.ymin = in.Int();
    h.ymax = in.Int();
    h.n = in.Int();
    in.End();
    // Both bounds belong to the grid: xmin 5 and xmax 14 give 10 cells. Passing this check is what
    // lets the callers narrow the extents to int.
    CheckExtents(in.FileName(), h.line, h.xmax - h.xmin + 1, h.ymax - h.ymin + 1);
    if (h.n < 0) in.Fail("the number of lines n must not be negative (it is " + std::to_string(h.n) + ")");
    return h;
}

GridFile ParseGridFile(const State& st, const std::string& fileName, const std::string& format) {
    const bool pointMode = IsPointMode(st);
    GridFile g;
    PointTotals totals;
    if (format == "list") {
        RecordReader in(fileName);
        const ListHeader h = ReadIntListHeader(in);
        g.list = true;
        g.nx = static_cast<int>(h.xmax - h.xmin + 1);
        g.ny = static_cast<int>(h.ymax - h.ymin + 1);
        for (long long i = 0; i < h.n; ++i) {
            CellLine c;
            in.Begin(4, pointMode ? "x, y, count1, count2" : "x, y, value1, value2");
            // Shifts file coordinates to cells counted from 1: with xmin 5, x 7 becomes cell 3.
            // The result stays in 64 bits until the bounds test has passed, and the message adds
            // xmin back to show the user's own number.
            const long long x = in.Int() - h.xmin + 1;
            const long long y = in.Int() - h.ymin + 1;
            if (pointMode) {
                c.c1 = in.Int();
                c.c2 = in.Int();
                totals.Add(in, 1, c.c1);
                totals.Add(in, 2, c.c2);
            } else {
                c.v1 = in.Real();
                c.v2 = in.Real();
            }
            if (x < 1 || x > g.nx || y < 1 || y > g.ny)
                in.Fail("the cell (" + std::to_string(x + h.xmin - 1) + ", " + std::to_string(y + h.ymin - 1) +
                        ") lies outside the header's bounds " + std::to_string(h.xmin) + ".." + std::to_string(h.xmax) +
                        " by " + std::to_string(h.ymin) + ".." + std::to_string(h.ymax));
            c.x = static_cast<int>(x);
            c.y = static_cast<int>(y);
            in.End();
            g.lines.push_back(c);
        }
        return g;
    }
    // Reached by any format but "list", so the two accepted names are told apart here, before the
    // file is opened.
    if (format != "matrix") FailFile(fileName, 0, "unknown data format \"" + format + "\"");

    const MatrixKind kind = MatrixKindOf(fileName);
    RecordReader in(fileName);
    if (kind == MatrixKind::Asc) {
        // The rows of an ASC grid become x and its columns become y, so one line of the file is
        // one x. This matches the DAT layout, and the loop below serves both.
        const long long cols = in.KeyedInt("the number of columns");
        const long long rows = in.KeyedInt("the number of rows");
        CheckExtents(fileName, 1, rows, cols);
        // Four more header lines are passed over unread. They must be skipped by line, since their
        // keys are not numbers and would fail in Begin.
        for (int i = 0; i < 4; ++i) in.SkipLine();
        g.nx = static_cast<int>(rows);
        g.ny = static_cast<int>(cols);
    } else {
        in.Begin(4, "xmin, xmax, ymin, ymax");
        const long long xmin = in.Int(), xmax = in.Int(), ymin = in.Int(), ymax = in.Int();
        in.End();
        CheckExtents(fileName, in.Line(), xmax - xmin + 1, ymax - ymin + 1);
        g.nx = static_cast<int>(xmax - xmin + 1);
        g.ny = static_cast<int>(ymax - ymin + 1);
    }
    // Both extents have passed CheckExtents, so this product is bounded and the reserve below
    // cannot be driven by a wild header.
    const std::size_t cells = static_cast<std::size_t>(g.nx) * g.ny;
    if (pointMode)
        g.codes.reserve(cells);
    else
        g.values.reserve(cells);
    for (int x = 1; x <= g.nx; ++x) {
        // Each x opens a new record: its ny values may be spread over several lines, but the next
        // x must start on a fresh one, as End drops whatever remains of the last line.
        in.Begin(g.ny, "the values of grid column " + std::to_string(x));
        for (int y = 1; y <= g.ny; ++y) {
            if (pointMode) {
                g.codes.push_back(static_cast<int>(in.Int()));
                // Outside a coded map the values are counts of pattern 2.
                if (st.DataMode != "standard" && g.codes.back() > 0) totals.Add(in, 2, g.codes.back());
            } else
                g.values.push_back(in.Real());
        }
        in.End();
    }
    return g;
}

bool IsOneOf(int c, int a, int b, int d, int e) { return c == a || c == b || c == d || c == e; }

// SetLength with a turn of the window after each column: a large grid takes
// its time to be allocated.
template <class T> void SizeWithTurns(Grid2<T>& a, std::size_t n1, std::size_t n2) {
    // resize keeps the entries that survive and initialises just the new ones. Values of an
    // earlier file can therefore remain, and the Store functions write cells explicitly after
    // sizing.
    a.resize(n1);
    for (auto& column : a) {
        column.resize(n2);
        WorkTurn();
    }
}
template <class T> void SizeWithTurns(Grid3<T>& a, std::size_t n1, std::size_t n2, std::size_t n3) {
    a.resize(n1);
    for (auto& layer : a) SizeWithTurns(layer, n2, n3);
}

void StoreGridFile(State& st, const GridFile& g) {
    const bool pointMode = IsPointMode(st);
    const bool habitat = st.AreaMode == "habitat";
    const int nx = g.nx, ny = g.ny;
    // A handler that runs at a turn while the grids are resized finds no grid
    // rather than a grid half resized.
    st.GridNX = 0;
    st.GridNY = 0;
    // Must precede SizeDistanceArrays, which takes its lengths from RadMax.
    st.RadMax = RadMaxFor(st, nx, ny);

    SizeDistanceArrays(st, 6, true);
    if (pointMode) {
        // Cells are numbered from 1, so index 0 and a few entries past the end are margin: 100
        // cells give indices 0..105 here and 0..106 in the grids sized with 7.
        SizeWithTurns(st.StudyMask, nx + 6, ny + 6);
        SizeWithTurns(st.PatternGrid, 2, nx + 6, ny + 6);
        SizeWithTurns(st.CellCategory, nx + 7, ny + 7);
        SizeWithTurns(st.MarkGrid, nx + 7, ny + 7);
    } else {
        SizeWithTurns(st.CellData, 2, nx + 6, ny + 6);
    }
    SizeWithTurns(st.Intensity, 2, nx + 6, ny + 6);
    SizeWithTurns(st.CellValue, nx + 6, ny + 6);
    // Set once all grids have their new size, so that a nonzero extent means the cells up to it
    // exist.
    st.GridNX = nx;
    st.GridNY = ny;

    for (int x = 1; x <= nx; ++x, WorkTurn())
        for (int y = 1; y <= ny; ++y) {
            if (pointMode) {
                // In habitat mode every cell starts outside the study area and a cell named in the
                // file brings itself in. Otherwise all cells start inside.
                st.StudyMask[x][y] = habitat ? 0 : 1;
                st.PatternGrid[0][x][y] = 0;
                st.PatternGrid[1][x][y] = 0;
                st.CellCategory[x][y] = -1;
            } else {
                // The mark of a cell outside the area depends on the analysis: -9999 for "corr"
                // and -1 for the other value modes. The matrix branch below writes the same two
                // marks.
                const double outside = st.AnalysisMode == "corr" ? -9999.0 : -1.0;
                st.CellData[0][x][y] = habitat ? outside : 0.0;
                st.CellData[1][x][y] = 0.0;
            }
        }

    if (g.list) {
        if (pointMode) {
            st.CountPattern1 = 0;
            st.CountPattern2 = 0;
        }
        for (const CellLine& c : g.lines) {
            if (pointMode) {
                // Lines for the same cell add up here: counts 2 and 3 leave 5. The casts lose
                // nothing, as Int refused values beyond an int and PointTotals bounded the sums.
                st.PatternGrid[0][c.x][c.y] += static_cast<int>(c.c1);
                st.PatternGrid[1][c.x][c.y] += static_cast<int>(c.c2);
                st.StudyMask[c.x][c.y] = 1;
                st.CountPattern1 += static_cast<double>(c.c1);
                st.CountPattern2 += static_cast<double>(c.c2);
            } else {
                // Values replace instead of adding, so of two lines for one cell the later one
                // stays.
                st.CellData[0][c.x][c.y] = c.v1;
                st.CellData[1][c.x][c.y] = c.v2;
            }
        }
    } else {
        // k runs in the order in which ParseGridFile pushed the numbers, x outside and y inside;
        // the two loops must keep the same nesting.
        std::size_t k = 0;
        for (int x = 1; x <= nx; ++x, WorkTurn())
            for (int y = 1; y <= ny; ++y, ++k) {
                if (pointMode) {
                    const int v = g.codes[k];
                    st.CellCategory[x][y] = v;
                    st.MarkGrid[x][y] = 0;
                    // A negative value takes the cell out of the study area. Its pattern counts
                    // stay at the 0 written above, while CellCategory keeps the raw value.
                    if (v < 0) {
                        st.StudyMask[x][y] = 0;
                    } else {
                        st.StudyMask[x][y] = 1;
                        st.PatternGrid[1][x][y] = v;
                    }
                } else {
                    const double v = g.values[k];
                    // "corr" is tested first because its empty cells carry a mark in layer 0 and 0
                    // in layer 1, where the other modes put -1 in both. A value of 0 or more is
                    // data: 1 in layer 0 and the value itself in layer 1.
                    if (v < 0 && st.AnalysisMode == "corr") {
                        // Outside the study area: a cell without data of the correlation.
                        st.CellData[0][x][y] = -9999.0;
                        st.CellData[1][x][y] = 0.0;
                    } else if (v < 0) {
                        st.CellData[0][x][y] = -1.0;
                        st.CellData[1][x][y] = -1.0;
                    } else {
                        st.CellData[0][x][y] = 1.0;
                        st.CellData[1][x][y] = v;
                    }
                }
            }
    }

    // A coded matrix map: category codes become points and the mask.
    if (st.DataMode == "standard" && pointMode) {
        for (int x = 1; x <= nx; ++x, WorkTurn())
            for (int y = 1; y <= ny; ++y) {
                // The code was stored in layer 1 and must be copied before both layers are
                // cleared. The pattern tests are independent, so a code listed for both patterns
                // sets a point in each, and codes listed for neither leave the cell empty.
                const int c = st.PatternGrid[1][x][y];
                st.PatternGrid[0][x][y] = 0;
                st.PatternGrid[1][x][y] = 0;
                if (IsOneOf(c, st.PatternCode11, st.PatternCode12, st.PatternCode13, st.PatternCode14))
                    st.PatternGrid[0][x][y] = 1;
                if (IsOneOf(c, st.PatternCode21, st.PatternCode22, st.PatternCode23, st.PatternCode24))
                    st.PatternGrid[1][x][y] = 1;
                if (IsOneOf(c, st.MaskCode1, st.MaskCode2, st.MaskCode3, st.MaskCode4)) st.StudyMask[x][y] = 0;
            }
    }
}

// ---- ReadScaledDataFile -------------------------------------------------------

struct ScaledFile {
    int nx = 0, ny = 0;
    // One contribution to a cell, with x and y counted from 1 and already checked against the
    // grid. Several entries may name the same cell; StoreScaledFile sums them.
    struct Add {
        int x, y;
        long long c1, c2;
    };
    std::vector<Add> adds;  // in file order; list lines add both counts, matrix values layer 1
    bool list = false;
};

// The cell of an offset from the grid's origin; Trunc saturates for offsets
// beyond any cell, which the callers refuse.
long long ScaledCell(double offset, double cellSize) { return Trunc(offset / cellSize + 1.00001); }

// Lays a grid of CellSize over the file's coordinates. The extents come from the header, and each
// position or matrix value is then assigned to one cell, so a cell can collect many of them.
ScaledFile ParseScaledFile(const State& st, const std::string& fileName, const std::string& format) {
    if (format != "list" && format != "matrix") FailFile(fileName, 0, "unknown data format \"" + format + "\"");
    const bool list = format == "list";
    // The name's ending matters for a matrix alone. A list may have any ending, and the Dat given
    // here is not looked at again for it.
    const MatrixKind kind = list ? MatrixKind::Dat : MatrixKindOf(fileName);
    CheckCellSize(fileName, st.CellSize);

    RecordReader in(fileName);
    // An ASC header gives no lower bounds, so the 1.0 stays and the row count serves as xmax: 10
    // rows run from 1 to 10. The other formats overwrite all four.
    double xmin = 1.0, xmax = 0, ymin = 1.0, ymax = 0;
    long long n = 0;
    int headerLine = 1;
    if (list) {
        in.Begin(5, "xmin, xmax, ymin, ymax, n");
        xmin = in.Real();
        xmax = in.Real();
        ymin = in.Real();
        ymax = in.Real();
        n = in.Int();
        in.End();
        if (n < 0) in.Fail("the number of lines n must not be negative (it is " + std::to_string(n) + ")");
    } else if (kind == MatrixKind::Asc) {
        ymax = static_cast<double>(in.KeyedInt("the number of columns"));
        xmax = static_cast<double>(in.KeyedInt("the number of rows"));
        for (int i = 0; i < 4; ++i) in.SkipLine();
    } else {
        in.Begin(4, "xmin, xmax, ymin, ymax");
        xmin = in.Real();
        xmax = in.Real();
        ymin = in.Real();
        ymax = in.Real();
        in.End();
        headerLine = in.Line();
    }
    if (xmax < xmin || ymax < ymin)
        FailFile(fileName, headerLine,
                 "the header gives an empty grid (x " + FormatReal(xmin, 0, 2) + ".." + FormatReal(xmax, 0, 2) + ", y " +
                     FormatReal(ymin, 0, 2) + ".." + FormatReal(ymax, 0, 2) + ")");
    // The small addend makes up for rounding in the division: 0.3 / 0.1 yields 2.9999999999999996,
    // which would be cut to 2 instead of 3. The span for 0.3 therefore gives 3 + 1 = 4 cells.
    const double spanX = (xmax - xmin) / st.CellSize + 0.00001;
    const double spanY = (ymax - ymin) / st.CellSize + 0.00001;
    // Tested on the doubles, before the casts to int below, which are undefined for values out of
    // range. The call passes extents just above the limit to raise the usual message.
    if (spanX >= static_cast<double>(kMaxGridCells) || spanY >= static_cast<double>(kMaxGridCells))
        CheckExtents(fileName, headerLine, kMaxGridCells + 1, kMaxGridCells + 1);
    ScaledFile g;
    PointTotals totals;
    g.list = list;
    // The upper bound is itself a position inside the grid, hence the + 1: bounds 1..10 with cell
    // size 1 span 9 and give 10 cells. ParsePointFile treats its bounds as edges and adds nothing.
    g.nx = static_cast<int>(Trunc(spanX)) + 1;
    g.ny = static_cast<int>(Trunc(spanY)) + 1;
    CheckExtents(fileName, headerLine, g.nx, g.ny);

    auto checkCell = [&](long long cx, long long cy, const std::string& where) {
        // Two messages for two cases: a cell number this far off may be a saturated result of
        // Trunc and would mean nothing to the user, so it is left out. Nearer misses name the
        // cell.
        if (cx < -kMaxGridCells || cx > 2 * kMaxGridCells || cy < -kMaxGridCells || cy > 2 * kMaxGridCells)
            in.Fail(where + " lies far outside the grid of " + std::to_string(g.nx) + " by " + std::to_string(g.ny) +
                    " cells");
        if (cx < 1 || cx > g.nx || cy < 1 || cy > g.ny)
            in.Fail(where + " falls into cell (" + std::to_string(cx) + ", " + std::to_string(cy) +
                    "), outside the grid of " + std::to_string(g.nx) + " by " + std::to_string(g.ny) + " cells");
    };
    if (list) {
        for (long long i = 0; i < n; ++i) {
            in.Begin(4, "x, y, count1, count2");
            const double x = in.Real(), y = in.Real();
            const long long c1 = in.Int(), c2 = in.Int();
            totals.Add(in, 1, c1);
            totals.Add(in, 2, c2);
            // The first position lands in cell 1, as 0 + 1.00001 is cut to 1. With cell size 10,
            // an offset of 25 gives 3.50001 and so cell 3.
            const long long cx = ScaledCell(x - xmin, st.CellSize), cy = ScaledCell(y - ymin, st.CellSize);
            checkCell(cx, cy, "the position (" + Coordinate(x) + ", " + Coordinate(y) + ")");
            in.End();
            g.adds.push_back({static_cast<int>(cx), static_cast<int>(cy), c1, c2});
        }
        return g;
    }
    if (!(xmax - xmin + 1.0 <= kMaxGridCells && ymax - ymin + 1.0 <= kMaxGridCells))
        CheckExtents(fileName, headerLine, kMaxGridCells + 1, kMaxGridCells + 1);
    // A matrix has one number per unit of its header range, whatever the cell size. Bounds 1..100
    // with cell size 10 mean 100 lines, while spanX = 9.90001 gives 10 cells; ten lines fall into
    // each cell. This second extent therefore needs its own check.
    const long long lines = Trunc(xmax - xmin + 1.0), perLine = Trunc(ymax - ymin + 1.0);
    CheckExtents(fileName, headerLine, lines, perLine);
    // A coded matrix map adds its decoded patterns, one point per coded
    // cell, not the category codes; a cell of a mask code adds nothing.
    const bool coded = st.DataMode == "standard" && IsPointMode(st);
    for (long long i = 1; i <= lines; ++i) {
        in.Begin(static_cast<int>(perLine), "the values of grid column " + std::to_string(i));
        for (long long j = 1; j <= perLine; ++j) {
            const long long v = in.Int();
            const long long cx = ScaledCell(static_cast<double>(i - 1), st.CellSize);
            const long long cy = ScaledCell(static_cast<double>(j - 1), st.CellSize);
            checkCell(cx, cy, "value " + std::to_string(j));
            // A negative value leaves no entry in adds. In habitat mode a cell that receives no
            // entry at all stays outside the study area.
            if (v < 0) continue;
            long long c1 = 0, c2 = v;
            if (coded) {
                const int c = static_cast<int>(v);
                if (IsOneOf(c, st.MaskCode1, st.MaskCode2, st.MaskCode3, st.MaskCode4)) continue;
                // A cell can collect points of both patterns, and from several matrix values: four
                // values coded for pattern 1 in one cell add up to a count of 4.
                c1 = IsOneOf(c, st.PatternCode11, st.PatternCode12, st.PatternCode13, st.PatternCode14) ? 1 : 0;
                c2 = IsOneOf(c, st.PatternCode21, st.PatternCode22, st.PatternCode23, st.PatternCode24) ? 1 : 0;
                totals.Add(in, 1, c1);
            }
            totals.Add(in, 2, c2);
            // Entries of 0 and 0 are pushed too, because StoreScaledFile takes the mere presence
            // of an entry as the sign that the cell belongs to the study area.
            g.adds.push_back({static_cast<int>(cx), static_cast<int>(cy), c1, c2});
        }
        in.End();
    }
    return g;
}

void StoreScaledFile(State& st, const ScaledFile& g) {
    const int nx = g.nx, ny = g.ny;
    // No grid for a handler at a turn while the grids are resized.
    st.GridNX = 0;
    st.GridNY = 0;
    st.RadMax = RadMaxFor(st, nx, ny);
    // Relies on the RadMax just set. The transformed L curves are not asked for, so Stat11Trans
    // and Stat12Trans keep their former size.
    SizeDistanceArrays(st, 7, false);
    SizeWithTurns(st.PatternGrid, 2, nx + 7, ny + 7);
    SizeWithTurns(st.StudyMask, nx + 7, ny + 7);
    SizeWithTurns(st.CellCategory, nx + 7, ny + 7);
    SizeWithTurns(st.MarkGrid, nx + 7, ny + 7);
    SizeWithTurns(st.CellValue, nx + 7, ny + 7);
    SizeWithTurns(st.Intensity, 2, nx + 7, ny + 7);
    st.GridNX = nx;
    st.GridNY = ny;
    const bool habitat = st.AreaMode == "habitat";
    for (int x = 1; x <= nx; ++x, WorkTurn())
        for (int y = 1; y <= ny; ++y) {
            st.StudyMask[x][y] = habitat ? 0 : 1;
            st.PatternGrid[0][x][y] = 0;
            st.PatternGrid[1][x][y] = 0;
        }
    // Must follow the clearing loop, as the counts are added to what the cell holds.
    for (const ScaledFile::Add& a : g.adds) {
        st.PatternGrid[0][a.x][a.y] += static_cast<int>(a.c1);
        st.PatternGrid[1][a.x][a.y] += static_cast<int>(a.c2);
        st.StudyMask[a.x][a.y] = 1;
    }
}

// ---- ReadPointListFile --------------------------------------------------------

struct PointFile {
    // The header's bounds widened to take in every point, so they can differ from what the file
    // states. StorePointFile measures its offsets from these.
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    int nx = 0, ny = 0;
    struct Point {
        double x, y;
        long long c1, c2;
    };
    std::vector<Point> points;
};

int PointCell(double offset, double cellSize) {
    // The same small addend as in the spans of ParsePointFile. It keeps the cell number of a point
    // at the upper edge at most one above the grid, the case StorePointFile folds back.
    return static_cast<int>(Trunc(offset / cellSize + 0.00000001)) + 1;
}

PointFile ParsePointFile(const State& st, const std::string& fileName) {
    CheckCellSize(fileName, st.CellSize);
    RecordReader in(fileName);
    PointFile p;
    in.Begin(5, "xmin, xmax, ymin, ymax, n");
    const int headerLine = in.Line();
    p.xmin = in.Real();
    p.xmax = in.Real();
    p.ymin = in.Real();
    p.ymax = in.Real();
    const long long n = in.Int();
    in.End();
    // Stricter than the other lists, which accept 0 lines: the bounds and the grid here are meant
    // to enclose at least one point.
    if (n <= 0) in.Fail("the number of points n must be at least 1 (it is " + std::to_string(n) + ")");
    PointTotals totals;
    for (long long i = 0; i < n; ++i) {
        in.Begin(4, "x, y, count1, count2");
        PointFile::Point q;
        q.x = in.Real();
        q.y = in.Real();
        q.c1 = in.Int();
        q.c2 = in.Int();
        totals.Add(in, 1, q.c1);
        totals.Add(in, 2, q.c2);
        in.End();
        // A point outside the header's bounds extends them instead of being refused: with xmax 100
        // and a point at 104.5, the grid reaches to 104.5.
        p.xmin = std::min(p.xmin, q.x);
        p.xmax = std::max(p.xmax, q.x);
        p.ymin = std::min(p.ymin, q.y);
        p.ymax = std::max(p.ymax, q.y);
        p.points.push_back(q);
    }
    const double spanX = (p.xmax - p.xmin) / st.CellSize + 0.00000001;
    const double spanY = (p.ymax - p.ymin) / st.CellSize + 0.00000001;
    if (spanX >= static_cast<double>(kMaxGridCells) || spanY >= static_cast<double>(kMaxGridCells))
        CheckExtents(fileName, headerLine, kMaxGridCells + 1, kMaxGridCells + 1);
    // The bounds are edges, so no cell is added: 0..10 with cell size 1 gives 10 cells, and
    // 0..10.5 gives 10 as well. A span shorter than one cell gives 0 and is refused next.
    p.nx = static_cast<int>(Trunc(spanX));
    p.ny = static_cast<int>(Trunc(spanY));
    if (p.nx <= 0 || p.ny <= 0)
        FailFile(fileName, headerLine,
                 "the points span less than one cell of size " + FormatRealVisible(st.CellSize, 4) + " (" +
                     std::to_string(p.nx) + " by " + std::to_string(p.ny) + " cells)");
    CheckExtents(fileName, headerLine, p.nx, p.ny);
    return p;
}

// Grows a grid so that it covers n1 by n2 cells, keeping every value.
template <class T> void Cover(Grid2<T>& g, std::size_t n1, std::size_t n2) {
    std::size_t inner = n2;
    // The longest row sets the inner length for all rows, since a shorter one passed to SetLength
    // would cut values off.
    for (const auto& row : g) inner = std::max(inner, row.size());
    SetLength(g, std::max(g.size(), n1), inner);
}

void StorePointFile(TForm1& form, const PointFile& p, bool allocateGrids) {
    State& st = form.st;
    const int nx = p.nx, ny = p.ny;
    // The widened bounds are stored before the counting loop, which uses the CellSize the parse
    // step used; a change of CellSize between the two would move points past the grid.
    st.XMin = p.xmin;
    st.XMax = p.xmax;
    st.YMin = p.ymin;
    st.YMax = p.ymax;
    // No grid for a handler at a turn while the grids are resized.
    st.GridNX = 0;
    st.GridNY = 0;
    st.RadMax = RadMaxFor(st, nx, ny);

    // In JoinedStatisticMode the per-distance arrays are left alone, with the size and the values
    // they have. Otherwise base 1 gives one entry for each distance 0..RadMax, and the four
    // envelope arrays get the same length when the confidence box is ticked.
    if (!st.JoinedStatisticMode) {
        SizeDistanceArrays(st, 1, true);
        if (form.CheckBoxConfidence.Checked()) {
            const std::size_t n = Len(static_cast<long long>(st.RadMax) + 1);
            SetLength(st.EnvelopeArray1, n);
            SetLength(st.EnvelopeArray2, n);
            SetLength(st.EnvelopeArray3, n);
            SetLength(st.EnvelopeArray4, n);
        }
    }
    if (allocateGrids) {
        // No spare margin here, unlike the other Store functions: nx + 1 entries give indices
        // 0..nx, just enough for cells counted from 1.
        SizeWithTurns(st.PatternGrid, 2, nx + 1, ny + 1);
        SizeWithTurns(st.CellCategory, nx + 7, ny + 7);
        SizeWithTurns(st.MarkGrid, nx + 7, ny + 7);
        SizeWithTurns(st.StudyMask, nx + 1, ny + 1);
    } else {
        // The kept grids must reach cell (GridNX, GridNY).
        if (st.PatternGrid.size() < 2) st.PatternGrid.resize(2);
        // Kept grids may be smaller than the new data needs, and the loop below writes up to (nx,
        // ny). They are grown and never shrunk, so they can stay larger than GridNX by GridNY.
        for (auto& layer : st.PatternGrid) Cover(layer, nx + 1, ny + 1);
        Cover(st.StudyMask, nx + 1, ny + 1);
    }
    SizeWithTurns(st.CellValue, nx + 1, ny + 1);
    SizeWithTurns(st.Intensity, 2, nx + 1, ny + 1);
    st.GridNX = nx;
    st.GridNY = ny;
    // Starts at 0, so row and column 0 are cleared as well. There is no habitat case: a point file
    // puts the whole grid into the study area.
    for (int x = 0; x <= nx; ++x, WorkTurn())
        for (int y = 0; y <= ny; ++y) {
            st.PatternGrid[0][x][y] = 0;
            st.PatternGrid[1][x][y] = 0;
            st.StudyMask[x][y] = 1;
        }
    for (const PointFile::Point& q : p.points) {
        int cx = PointCell(q.x - p.xmin, st.CellSize);
        int cy = PointCell(q.y - p.ymin, st.CellSize);
        // Points at the upper edge, or in the part cell left over beyond it, join the last cell:
        // with bounds 0..10 and cell size 1, x = 10 gives 11 and is moved to 10. Larger numbers
        // cannot occur, because the bounds enclose every point.
        if (cx == nx + 1) cx = nx;
        if (cy == ny + 1) cy = ny;
        st.PatternGrid[0][cx][cy] += static_cast<int>(q.c1);
        st.PatternGrid[1][cx][cy] += static_cast<int>(q.c2);
    }
    st.MinCount1 = 1000000;
    st.MinCount2 = 10000000;
    st.MaxCount1 = 0;
    st.MaxCount2 = 0;
    // Runs after all points are in, so it compares whole cell counts and not single lines. Empty
    // cells take part: one cell without a point brings the minimum down to 0.
    for (int x = 1; x <= nx; ++x)
        for (int y = 1; y <= ny; ++y) {
            const int a = st.PatternGrid[0][x][y], b = st.PatternGrid[1][x][y];
            st.MinCount1 = std::min(st.MinCount1, a);
            st.MaxCount1 = std::max(st.MaxCount1, a);
            st.MinCount2 = std::min(st.MinCount2, b);
            st.MaxCount2 = std::max(st.MaxCount2, b);
        }
    if (st.MinCount1 > st.MaxCount1) st.MinCount1 = st.MaxCount1;
}

}  // namespace

void ReadDataFile(TForm1& form, const std::string& fileName, const std::string& format) {
    State& st = form.st;
    if (st.PointsData) return;
    // Cleared so that DataStepRefused, asked after a successful read, does not see the IDOK of an
    // earlier message.
    st.MessageResult = 0;
    if (fileName.empty()) {
        if (st.CellSizeLock != 12345) st.CellSize = 1.0;
        st.RegridRequested = false;
        RefuseDataStep(form, kNoDataFileSelected, kReaderErrorCaption);
        return;
    }
    GridFile g;
    // Parsing fills the local g, and a refusal returns before StoreGridFile has touched a grid.
    // The settings below are changed after this point for the same reason.
    if (!RunDataStep(form, [&] { g = ParseGridFile(st, fileName, format); }, kReaderErrorCaption)) return;
    // This reader takes the file cell by cell, so the cell size goes back to 1 unless CellSizeLock
    // prevents it.
    if (st.CellSizeLock != 12345) st.CellSize = 1.0;
    st.RegridRequested = false;
    StoreGridFile(st, g);
    st.SimulationInGrids = false;
}

void ReadScaledDataFile(TForm1& form, const std::string& fileName, const std::string& format) {
    State& st = form.st;
    ScaledFile g;
    if (fileName.empty()) {
        RefuseDataStep(form, kNoDataFileSelected, kReaderErrorCaption);
        return;
    }
    // CellSize is used as it is set, both for the check and for the grid; unlike ReadDataFile,
    // this reader does not reset it.
    if (!RunDataStep(form, [&] { g = ParseScaledFile(st, fileName, format); }, kReaderErrorCaption)) return;
    StoreScaledFile(st, g);
    st.SimulationInGrids = false;
}

void ReadPointListFile(TForm1& form, const std::string& fileName, bool /*shapeCheck*/, bool allocateGrids) {
    PointFile p;
    if (fileName.empty()) {
        RefuseDataStep(form, kNoDataFileSelected, kReaderErrorCaption);
        return;
    }
    // form.st is captured by reference but passed on as a const State, so a refusal here leaves
    // bounds, grids and arrays as they were.
    if (!RunDataStep(form, [&] { p = ParsePointFile(form.st, fileName); }, kReaderErrorCaption)) return;
    StorePointFile(form, p, allocateGrids);
    form.st.SimulationInGrids = false;
}

void ReadListFileHeader(TForm1& form, const std::string& fileName) {
    State& st = form.st;
    ListHeader h;
    if (fileName.empty()) {
        RefuseDataStep(form, kNoDataFileSelected, kReaderErrorCaption);
        return;
    }
    if (!RunDataStep(form, [&] {
            RecordReader in(fileName);
            // Reads and checks the header alone. The lines after it are not looked at, so errors
            // in them appear when the file is read in full.
            h = ReadIntListHeader(in);
        }, kReaderErrorCaption))
        return;
    st.GridNX = static_cast<int>(h.xmax - h.xmin + 1);
    st.GridNY = static_cast<int>(h.ymax - h.ymin + 1);
    // Fewer lines than cells means that some cells are not listed: 80 lines for a grid of 10 x 10
    // leave at least 20 out. Such a list switches to habitat mode, in which unlisted cells lie
    // outside the study area, and the radio button is set to match.
    if (h.n < static_cast<long long>(st.GridNX) * st.GridNY) {
        st.AreaMode = "habitat";
        form.RadioButtonhab.SetChecked(true);
    }
}

DataFileGrid CheckDataFile(const State& settings, const std::string& fileName, const std::string& format,
                           DataFileReader reader) {
    // Failures travel to the caller as exceptions: no message box is shown, and settings is const,
    // so a file can be tried without changing the current data. The whole file is parsed, not just
    // its header.
    if (fileName.empty()) FailFile("", 0, "no data file selected");
    switch (reader) {
    case DataFileReader::Grid: {
        const GridFile g = ParseGridFile(settings, fileName, format);
        return {g.nx, g.ny};
    }
    case DataFileReader::Scaled: {
        const ScaledFile g = ParseScaledFile(settings, fileName, format);
        return {g.nx, g.ny};
    }
    case DataFileReader::Points: {
        // A point file has one layout, so format is not used in this case.
        const PointFile p = ParsePointFile(settings, fileName);
        return {p.nx, p.ny};
    }
    }
    return {};
}
