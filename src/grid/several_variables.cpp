/*
 * Splits a data file with several value columns into one list file per column, and later joins the
 * running means of those columns into one table. SplitVariablesFile has to run first: it fills
 * VariableNames, MapFileCount, NumDataLines, VarXMin and VarYMin in State. CombineVariableResults
 * uses them to name the per-radius files, to know how many rows each must hold and to turn grid
 * coordinates back into those of the data file. The per-radius files have to be written between
 * the two calls. The split makes its checks before its first write, so a refused data file leaves
 * no half-written set of column files.
 */
#include "grid/several_variables.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <utility>

#include "data/data_step.h"
#include "data/readers.h"
#include "grid/running_mean.h"
#include "model/app.h"
#include "model/number_entry.h"
#include "platform/errors.h"
#include "platform/hooks.h"
#include "platform/pascal.h"
#include "platform/safe_save.h"

namespace {

// A refusal at a line of the data file (0: the whole file), as the readers word it.
[[noreturn]] void StopAt(TForm1& form, const std::string& file, int line, const std::string& what) {
    // The FileError is built only for its wording and is not thrown; StopRun ends the run with
    // that text.
    StopRun(form, FileError(file, line, what).what());
}

// A shorter text comes back whole. Names that differ only after the 20th byte become equal here,
// and CheckNames then refuses them as duplicates.
std::string Cut20(const std::string& s) { return s.substr(0, 20); }

// std::getline can leave a carriage return at the end of a line; it would otherwise become part of
// the last column name and so of a file name.
std::string DropTrailingCr(std::string s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.pop_back();
    return s;
}

// This is k, the number of smoothed columns. The file must hold k + 1 value columns, because the
// first one is carried along without smoothing.
int VariableCount(const SeveralVariablesSettings& settings) { return TextToInt(TrimBlanks(settings.variables)); }

// RadiusFile(2, true, 5) gives "V2_R5.txt" and RadiusFile(2, false, 5) gives "V2_C5.txt".
std::string RadiusFile(int v, bool ring, int r) {
    return "V" + std::to_string(v) + (ring ? "_R" : "_C") + std::to_string(r) + ".txt";
}

// A text right-aligned in at least `width` characters.
std::string Aligned(const std::string& t, std::size_t width) {
    // A text longer than the width is kept whole, never cut.
    return t.size() < width ? std::string(width - t.size(), ' ') + t : t;
}

// Accepts digits with an optional leading minus. A plus sign, blanks, an empty text and a lone "-"
// all fail.
bool IsInteger(const std::string& t) {
    std::size_t i = t.size() > 1 && t[0] == '-' ? 1 : 0;
    if (i == t.size()) return false;
    for (; i < t.size(); ++i)
        if (t[i] < '0' || t[i] > '9') return false;
    return true;
}

// A real with 5 decimals as the split writes it.
bool IsFiveDecimals(const std::string& t) {
    const std::size_t dot = t.find('.');
    // Exactly five characters must follow the point: in "-0.50000" the point is at 2 and the size
    // is 8 = 2 + 6. The last test is needed because IsInteger alone would take "-2345" as the
    // decimals of "1.-2345".
    return dot != std::string::npos && dot + 6 == t.size() && IsInteger(t.substr(0, dot)) &&
           t.substr(0, dot) != "-" && IsInteger(t.substr(dot + 1)) && t[dot + 1] != '-';
}

// Splits at any white space and so loses the exact blanks; the layout check therefore also
// compares the whole line.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> w;
    std::istringstream in(line);
    for (std::string t; in >> t;) w.push_back(t);
    return w;
}

// A file in the exact layout of a column file of the split: the header of
// five integers, then as many rows "x  y  1  value" with the split's widths
// and blanks, and nothing else. Only such a file may be replaced by the
// copy named after a column.
bool IsColumnFileOfTheSplit(const std::string& file) {
    // Binary mode keeps a carriage return in the line where text mode might drop it, so the exact
    // comparison sees it.
    std::ifstream in(file, std::ios::binary);
    std::string line;
    if (!in || !std::getline(in, line)) return false;
    std::vector<std::string> w = Words(line);
    if (w.size() != 5) return false;
    // The header is rebuilt from its own words with the widths of the split. Any other spacing
    // then shows up as a difference from the line read.
    std::string want;
    for (std::size_t i = 0; i < 5; ++i) {
        if (!IsInteger(w[i])) return false;
        want += (i > 0 ? "  " : "") + Aligned(w[i], 10);
    }
    // At most nine characters for the row count keep std::stoll within range.
    if (line != want || w[4].size() > 9) return false;
    const long long rows = std::stoll(w[4]);
    if (rows < 0) return false;
    for (long long n = 0; n < rows; ++n) {
        if (!std::getline(in, line)) return false;
        w = Words(line);
        if (w.size() != 4 || !IsInteger(w[0]) || !IsInteger(w[1]) || w[2] != "1" || !IsFiveDecimals(w[3]))
            return false;
        if (line != Aligned(w[0], 10) + "  " + Aligned(w[1], 10) + "  1  " + Aligned(w[3], 20)) return false;
    }
    // Nothing may follow the last announced row, not even an empty line.
    return in.peek() == std::char_traits<char>::eof();
}

// Every file the run writes from the names, the table and the data file.
void CheckNames(TForm1& form, int k, const std::string& tableName) {
    // `written` grows in two steps. It first holds only the numbered work files, so that a column
    // name can be tested against them, and takes the column files and the table afterwards for the
    // test against the data file.
    const State& st = form.st;
    std::set<std::string> written;
    for (int v = 1; v <= k + 1; ++v) written.insert("V" + std::to_string(v) + ".dat");
    const std::string table = tableName + ".dat";
    if (!IsPlainFileName(tableName))
        StopRun(form, "The output file name \"" + tableName +
                          "\" must be a plain file name without folders.");
    std::set<std::string> names;
    for (int v = 1; v <= k + 1; ++v) {
        // Entries 1 and 2 name the x and y columns, so value column v has its name at v + 2:
        // column 1 at entry 3.
        const std::string& name = st.VariableNames[v + 2];
        if (!IsPlainFileName(name))
            StopRun(form, "The column name \"" + name + "\" of value column " + std::to_string(v) +
                              " cannot name a file: it is empty or holds a folder.");
        if (!names.insert(name).second)
            StopRun(form, "Two value columns are named \"" + name + "\": each column needs a name of its own.");
        const std::string file = name + ".dat";
        // A column named "V2", for example, would give "V2.dat", the numbered file of value column
        // 2, and one would replace the other.
        if (written.count(file) || file == table)
            StopRun(form, "The column name \"" + name + "\" would overwrite the work file \"" + file +
                              "\": rename the column.");
    }
    for (int v = 1; v <= k + 1; ++v) written.insert(st.VariableNames[v + 2] + ".dat");
    written.insert(table);
    // The first test compares bare names, so a data file in another folder is refused as well when
    // its name matches one of these files.
    for (const std::string& file : written)
        if (file == StripFolder(st.DataFileName) || SameExistingFile(file, st.DataFileName))
            StopRun(form, "The data file \"" + st.DataFileName + "\" has the name of a file that this run writes (\"" +
                              file + "\"): rename the data file or the columns.");
    // A name from the file's content replaces no file of the user's own.
    for (int v = 1; v <= k + 1; ++v) {
        const std::string& name = st.VariableNames[v + 2];
        const std::string file = name + ".dat";
        std::error_code ec;
        // A column file left by an earlier run passes the layout check and may be replaced, so the
        // same data can be run again.
        if (std::filesystem::exists(file, ec) && !IsColumnFileOfTheSplit(file))
            StopRun(form, "The column name \"" + name + "\" of value column " + std::to_string(v) +
                              " would replace the file \"" + file +
                              "\", which is not a column file of this program: rename the column or move the file.");
    }
}

}  // namespace

// A single tab anywhere makes tabs the only separators, so names may then contain blanks. Without
// a tab, runs of blanks separate the names. Names beyond entry k + 3 are ignored.
std::vector<std::string> SplitVariableNames(const std::string& raw, int k) {
    const std::string line = DropTrailingCr(raw);
    std::vector<std::string> names(static_cast<std::size_t>(std::max(0, k + 4)));
    const int last = k + 3;
    if (line.find('\t') != std::string::npos) {
        std::size_t from = 0;
        // For k = 0, "x<tab>y<tab>soil type" fills entries 1 to 3 with "x", "y" and "soil type".
        // When the line ends early, the remaining entries stay empty.
        for (int e = 1; e <= last; ++e) {
            const std::size_t tab = line.find('\t', from);
            names[e] = Cut20(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
            if (tab == std::string::npos) break;
            from = tab + 1;
        }
        return names;
    }
    std::string rest = line;
    auto dropBlanks = [&] {
        const std::size_t p = rest.find_first_not_of(' ');
        rest = p == std::string::npos ? "" : rest.substr(p);
    };
    for (int e = 1; e <= last; ++e) {
        dropBlanks();
        const std::size_t blank = rest.find(' ');
        if (blank == std::string::npos) {
            names[e] = Cut20(TrimBlanks(rest));
        } else {
            names[e] = Cut20(rest.substr(0, blank));
            // The rest still starts with the blank that ended this name; dropBlanks removes it,
            // with any others, in the next round.
            rest = rest.substr(blank);
        }
    }
    return names;
}

void ReadVariableNames(State& st, int k) {
    std::ifstream in(st.DataFileName);
    if (!in) throw FileError(st.DataFileName, 0, "cannot be opened");
    std::string line;
    std::getline(in, line);
    if (!std::getline(in, line)) throw FileError(st.DataFileName, 2, "the line of the column names is missing");
    st.VariableNames = SplitVariableNames(line, k);
}

void SplitVariablesFile(TForm1& form, const SeveralVariablesSettings& settings) {
    State& st = form.st;
    if (st.DataFileName.empty()) StopRun(form, kNoDataFileSelected);
    const std::string& file = st.DataFileName;
    const int k = VariableCount(settings);
    if (k < 0) StopRun(form, "The number of variables must not be negative.");
    {
        // The value columns of the first row bound the variables, before
        // anything is held for them.
        TextReader in(file);
        const long long rows = in.ReadInt("the number of data rows");
        in.ReadLn();
        in.ReadLn();
        if (rows < 1) StopRun(form, "The data file \"" + file + "\" has no data rows.");
        const int line = in.Line();
        in.ReadInt("the x of a row");
        in.ReadInt("the y of a row");
        long long columns = 0;
        for (; !in.Eoln(); ++columns) in.ReadWord();
        // With k = 3 the row needs four value columns, the carried one and three to smooth. x and
        // y are read before the count starts.
        if (k > columns - 1)
            StopRun(form, "\"Number variables\" is " + std::to_string(k) + ", but the rows of the data file \"" + file +
                              "\" hold " + std::to_string(columns) + " value columns (line " + std::to_string(line) +
                              "): the first column is carried along, so at most " +
                              std::to_string(std::max(columns - 1, 0LL)) + " variables can be smoothed.");
    }
    // This comes after the bound on k, since the list of names is sized by k, and before
    // CheckNames, which reads that list.
    ReadVariableNames(st, k);
    CheckNames(form, k, settings.tableName);

    // The rows, in cell order (x outer, y inner); a cell listed twice would
    // make the files of the columns disagree with the rows.
    TextReader in(file);
    const long long rows = in.ReadInt("the number of data rows");
    in.ReadLn();
    in.ReadLn();
    constexpr long long kFar = 1000000000;  // the start values of the extents
    // The int beside the values is the line of the row, kept so that a repeated cell can be
    // reported with both its lines.
    std::map<std::pair<long long, long long>, std::pair<int, std::vector<double>>> cells;
    for (long long n = 0; n < rows; ++n) {
        const int line = in.Line();
        const long long x = in.ReadInt("the x of a row"), y = in.ReadInt("the y of a row");
        // The bound keeps the later arithmetic in range: a side is at most 2,000,000,001 cells, so
        // nx * ny stays near 4e18 and fits a long long, and the minima fit an int.
        if (x < -kFar || x > kFar || y < -kFar || y > kFar)
            StopAt(form, file, line,
                   "the cell (" + std::to_string(x) + ", " + std::to_string(y) + ") lies outside -1000000000..1000000000");
        std::vector<double> values(static_cast<std::size_t>(k + 1));
        for (std::size_t c = 0; c < values.size(); ++c) {
            if (in.Eoln())
                StopAt(form, file, line,
                       "the row holds " + std::to_string(c) + " value columns, " + std::to_string(k + 1) +
                           " are needed for " + std::to_string(k) + " variables");
            values[c] = in.ReadReal("a value of a column");
        }
        // Value columns beyond the k + 1 needed are passed over here.
        in.ReadLn();
        // emplace leaves an existing entry alone, so for a repeated cell `it` points to the
        // earlier row and its line.
        const auto [it, fresh] = cells.emplace(std::make_pair(x, y), std::make_pair(line, std::move(values)));
        if (!fresh)
            StopRun(form, "The data file lists the cell (" + std::to_string(x) + ", " + std::to_string(y) +
                              ") twice, in lines " + std::to_string(it->second.first) + " and " +
                              std::to_string(line) + ": each cell needs one row.");
    }
    long long xmin = kFar, xmax = -kFar, ymin = kFar, ymax = -kFar;
    for (const auto& c : cells) {
        xmin = std::min(xmin, c.first.first);
        xmax = std::max(xmax, c.first.first);
        ymin = std::min(ymin, c.first.second);
        ymax = std::max(ymax, c.first.second);
    }

    // The grid of the column files, checked here so that every refusal
    // names this file and comes before any file is written.
    const long long nx = xmax - xmin + 1, ny = ymax - ymin + 1;
    const std::string span = "the " + std::to_string(rows) + " rows span " + std::to_string(nx) + " x " +
                             std::to_string(ny) + " cells (x " + std::to_string(xmin) + " to " + std::to_string(xmax) +
                             ", y " + std::to_string(ymin) + " to " + std::to_string(ymax) + ")";
    // The second test also limits long, thin grids: with nx = 1 it reads 8 * (ny + 7), which stops
    // ny at about a quarter of kMaxGridCells.
    if (nx * ny > kMaxGridCells || (nx + 7) * (ny + 7) > 2 * kMaxGridCells)
        StopAt(form, file, 0, span + ", more than the limit of " + std::to_string(kMaxGridCells) + " cells of a grid");
    // Five rows would earn 500,000 cells and are raised to 1,000,000; twenty rows may span
    // 2,000,000.
    const long long sparse = std::max(kSparseGridCells, kCellsPerRow * rows);
    if (nx * ny > sparse)
        StopAt(form, file, 0,
               span + ", more than the " + std::to_string(sparse) + " cells that " + std::to_string(rows) +
                   " rows may span (" + std::to_string(kCellsPerRow) + " cells per row, at least " +
                   std::to_string(kSparseGridCells) + "): nearly every cell of the grid would be empty");
    // With k = 0 nothing is smoothed, so the radii do not matter.
    if (k >= 1) {
        const std::string problem =
            RunningMeanRadiiProblem(static_cast<int>(nx), static_cast<int>(ny), TextToInt(settings.rmin),
                                    TextToInt(settings.rmax), settings.ring, st.RingWidth);
        if (!problem.empty()) StopRun(form, problem);
    }
    // The count includes the carried column. These four fields are set only after every check has
    // passed, and CombineVariableResults depends on them.
    st.MapFileCount = k + 1;
    st.NumDataLines = static_cast<int>(rows);
    st.VarXMin = static_cast<int>(xmin);
    st.VarYMin = static_cast<int>(ymin);

    // The widths, blanks and five decimals written here are the ones IsColumnFileOfTheSplit tests.
    // Change both together, or the next run will refuse to replace its own column files.
    for (int v = 1; v <= k + 1; ++v) {
        std::string text = FormatInt(xmin, 10) + "  " + FormatInt(xmax, 10) + "  " + FormatInt(ymin, 10) + "  " +
                           FormatInt(ymax, 10) + "  " + FormatInt(static_cast<long long>(cells.size()), 10) + "\n";
        for (const auto& c : cells)
            text += FormatInt(c.first.first, 10) + "  " + FormatInt(c.first.second, 10) + "  1  " +
                    FormatReal(c.second.second[v - 1], 20, 5) + "\n";
        SaveWholeFile("V" + std::to_string(v) + ".dat", text, st.DataFileName);
        SaveWholeFile(st.VariableNames[v + 2] + ".dat", text, st.DataFileName);
    }
}

void CombineVariableResults(TForm1& form, const SeveralVariablesSettings& settings) {
    State& st = form.st;
    const int rmin = TextToInt(settings.rmin), rmax = TextToInt(settings.rmax);
    const bool ring = settings.ring;
    const std::string kind = ring ? "R" : "C";

    // The per-radius files in the order of the table's columns.
    std::vector<std::string> files{RadiusFile(1, ring, 0)};
    // With MapFileCount 3, radii 1 to 2 and rings, the list is V1_R0, V2_R1, V2_R2, V3_R1, V3_R2.
    // File 0 supplies the cells and the carried column. r is a long long so that the loop also
    // ends when rmax is the largest int.
    for (int v = 2; v <= st.MapFileCount; ++v)
        for (long long r = rmin; r <= rmax; ++r) files.push_back(RadiusFile(v, ring, r));
    std::vector<std::unique_ptr<TextReader>> readers;
    // All files stay open together, one reader each, and each is moved past its header line so
    // that it stands at its first row.
    for (const std::string& name : files) {
        readers.push_back(std::make_unique<TextReader>(name));
        readers.back()->ReadLn();
    }

    std::string text;
    for (int e = 1; e <= 3; ++e) text += st.VariableNames[e] + ",  ";
    // These loops must run in the same order as those that filled `files`, or the headings would
    // stand over the wrong columns.
    for (int v = 2; v <= st.MapFileCount; ++v)
        for (long long r = rmin; r <= rmax; ++r) text += st.VariableNames[v + 2] + "_" + kind + std::to_string(r) + ",  ";
    text += "\n";

    // One pass over all files side by side: every file lists the same cells
    // in the same order, or the table would join the wrong rows.
    const std::size_t rows = static_cast<std::size_t>(std::max(0, st.NumDataLines));
    for (std::size_t row = 0; row < rows; ++row) {
        long long x0 = 0, y0 = 0;
        std::string values;
        for (std::size_t f = 0; f < readers.size(); ++f) {
            TextReader& in = *readers[f];
            // Testing for the end before reading lets a short file be named together with the
            // number of rows it does hold.
            if (in.Eof())
                StopRun(form, "The file \"" + files[f] + "\" has " + std::to_string(row) + " rows, not " +
                                  std::to_string(rows) + ": the variables do not list the same cells.");
            const long long x = in.ReadInt("the x of a row"), y = in.ReadInt("the y of a row");
            const double v = in.ReadReal("a running mean");
            in.ReadLn();
            if (f == 0) {
                x0 = x;
                y0 = y;
                // The per-radius files count cells from 1, so the minimum of the data file is
                // added back: with VarXMin = 101, x = 1 becomes 101 and x = 4 becomes 104.
                text += FormatReal(static_cast<double>(st.VarXMin + x - 1), 15, 0) + "," +
                        FormatReal(static_cast<double>(st.VarYMin + y - 1), 15, 0) + "," + FormatReal(v, 15, 0) + ",";
            } else {
                if (x != x0 || y != y0)
                    StopRun(form, "Row " + std::to_string(row + 1) + " of \"" + files[f] + "\" is the cell (" +
                                      std::to_string(x) + ", " + std::to_string(y) + "), but of \"" + files[0] +
                                      "\" the cell (" + std::to_string(x0) + ", " + std::to_string(y0) +
                                      "): the variables do not list the same cells.");
                values += FormatReal(v, 10, 5) + ",";
            }
        }
        text += values + "\n";
    }
    // The loop above stops after the expected rows, so a file that is too long shows only here.
    for (std::size_t f = 0; f < readers.size(); ++f)
        if (!readers[f]->Eof())
            StopRun(form, "The file \"" + files[f] + "\" has more than " + std::to_string(rows) +
                              " rows: the variables do not list the same cells.");
    // Destroying the readers closes the files before some of them are emptied below; an open file
    // can block its own replacement on Windows.
    readers.clear();
    // The table is saved only after all files have agreed, so a mismatch leaves an earlier table
    // as it was.
    SaveWholeFile(settings.tableName + ".dat", text, st.DataFileName);

    // The work files are overwritten with an empty text, not removed. The copies named after the
    // columns keep their content.
    if (settings.deleteWorkFiles) {
        for (const std::string& name : files) SaveWholeFile(name, "");
        for (int v = 1; v <= st.MapFileCount; ++v) {
            SaveWholeFile("V" + std::to_string(v) + ".dat", "");
            // The joined table of a column's running means holds -9999 alone.
            SaveWholeFile("V" + std::to_string(v) + "_all.txt", "");
        }
    }
}
