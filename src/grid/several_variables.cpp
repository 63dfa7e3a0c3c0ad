/*
 * Turns one file with several value columns into one list file per column, and later joins the
 * running means of these columns into one table. SplitVariablesFile refuses bad names and repeated
 * cells before it writes anything, then leaves the names, the column count, the row count and the
 * smallest x and y in the form's state. CombineVariableResults relies on that state and on the
 * per-radius files, so the split and the running means must come first. A check that fails shows a
 * message and throws, so nothing after it is saved.
 */
#include "grid/several_variables.h"

#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <utility>

#include "model/app.h"
#include "model/number_entry.h"
#include "platform/errors.h"
#include "platform/hooks.h"
#include "platform/pascal.h"
#include "platform/safe_save.h"

namespace {

// Does not return: callers use it as a guard and go on without an else branch, since the throw
// leaves the whole action once the message is answered.
[[noreturn]] void StopWith(TForm1& form, const std::string& text) {
    form.st.MessageResult = form.MessageBox(text, kErrorCaption, MB_OK);
    throw ActionStopped();
}

std::string Cut20(const std::string& s) { return s.substr(0, 20); }

// On a file with CR LF line ends getline may leave the CR, which would otherwise become part of
// the last column name and so of a file name.
std::string DropTrailingCr(std::string s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.pop_back();
    return s;
}

// This is k, the number of smoothed variables. The file holds k + 1 value columns, v = 1..k + 1,
// and column v has its name in VariableNames[v + 2]; k = 2 means three columns with names in
// entries 3 to 5.
int VariableCount(TForm1& form) { return TextToInt(TrimBlanks(form.EditNoVariables.Text())); }

// Variable 2 at radius 5 gives "V2_R5.txt" for rings and "V2_C5.txt" for circles.
std::string RadiusFile(int v, bool ring, int r) {
    return "V" + std::to_string(v) + (ring ? "_R" : "_C") + std::to_string(r) + ".txt";
}

// Every file the run writes from the names, the table and the data file.
void CheckNames(TForm1& form, int k) {
    const State& st = form.st;
    std::set<std::string> written;
    // The work files go in first, so that a column named "V2" is caught: its "V2.dat" would
    // replace the list of value column 2.
    for (int v = 1; v <= k + 1; ++v) written.insert("V" + std::to_string(v) + ".dat");
    const std::string table = form.EditNameRM.Text() + ".dat";
    if (!IsPlainFileName(form.EditNameRM.Text()))
        StopWith(form, "The output file name \"" + form.EditNameRM.Text() +
                           "\" must be a plain file name without folders.");
    std::set<std::string> names;
    for (int v = 1; v <= k + 1; ++v) {
        const std::string& name = st.VariableNames[v + 2];
        if (!IsPlainFileName(name))
            StopWith(form, "The column name \"" + name + "\" of value column " + std::to_string(v) +
                               " cannot name a file: it is empty or holds a folder.");
        // Names are compared after the cut to 20 characters, so two long names that differ only
        // later count as equal; both would be written to the same file.
        if (!names.insert(name).second)
            StopWith(form, "Two value columns are named \"" + name + "\": each column needs a name of its own.");
        const std::string file = name + ".dat";
        if (written.count(file) || file == table)
            StopWith(form, "The column name \"" + name + "\" would overwrite the work file \"" + file +
                               "\": rename the column.");
    }
    for (int v = 1; v <= k + 1; ++v) written.insert(st.VariableNames[v + 2] + ".dat");
    written.insert(table);
    // Compares by name without the folder and also by the file itself, since another spelling of
    // the path can lead to the same file.
    for (const std::string& file : written)
        if (file == StripFolder(st.DataFileName) || SameExistingFile(file, st.DataFileName))
            StopWith(form, "The data file \"" + st.DataFileName + "\" has the name of a file that this run writes (\"" +
                               file + "\"): rename the data file or the columns.");
}

}  // namespace

// A single tab anywhere makes tabs the only separators: blanks then stay inside names and two tabs
// in a row give an empty name. Without tabs, runs of blanks separate the names. Entries that a
// tabbed line does not reach stay empty, which CheckNames refuses for value columns.
std::vector<std::string> SplitVariableNames(const std::string& raw, int k) {
    const std::string line = DropTrailingCr(raw);
    std::vector<std::string> names(static_cast<std::size_t>(std::max(0, k + 4)));
    const int last = k + 3;
    if (line.find('\t') != std::string::npos) {
        std::size_t from = 0;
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
            // The last name stays in rest, so a short line repeats it: with k = 1, "x y a" gives
            // x, y, a, a, and CheckNames stops on the equal pair.
            names[e] = Cut20(TrimBlanks(rest));
        } else {
            names[e] = Cut20(rest.substr(0, blank));
            rest = rest.substr(blank);
        }
    }
    return names;
}

void ReadVariableNames(TForm1& form) {
    State& st = form.st;
    const int k = VariableCount(form);
    std::ifstream in(st.DataFileName);
    if (!in) throw FileError(st.DataFileName, 0, "cannot be opened");
    std::string line;
    // The first line is skipped unchecked; if it is missing, the read of the second fails too and
    // reports the error.
    std::getline(in, line);
    if (!std::getline(in, line)) throw FileError(st.DataFileName, 2, "the line of the column names is missing");
    st.VariableNames = SplitVariableNames(line, k);
}

void SplitVariablesFile(TForm1& form) {
    State& st = form.st;
    if (st.DataFileName.empty()) StopWith(form, "No data file selected!");
    const int k = VariableCount(form);
    // Must come before the names and rows are read, because k + 1 sizes the value list of a row.
    // Zero is allowed and means one value column.
    if (k < 0) StopWith(form, "The number of variables must not be negative.");
    ReadVariableNames(form);
    CheckNames(form, k);

    // The rows, in cell order (x outer, y inner); a cell listed twice would
    // make the files of the columns disagree with the rows.
    TextReader in(st.DataFileName);
    const long long rows = in.ReadInt("the number of data rows");
    in.ReadLn();
    in.ReadLn();
    if (rows < 1) StopWith(form, "The data file \"" + st.DataFileName + "\" has no data rows.");
    // The map sorts by x, then y, so the output order does not depend on the order of the rows.
    // Each cell keeps its line number for the message about a repeated cell.
    std::map<std::pair<long long, long long>, std::pair<int, std::vector<double>>> cells;
    for (long long n = 0; n < rows; ++n) {
        const int line = in.Line();
        const long long x = in.ReadInt("the x of a row"), y = in.ReadInt("the y of a row");
        std::vector<double> values(static_cast<std::size_t>(k + 1));
        for (double& v : values) v = in.ReadReal("a value of a column");
        in.ReadLn();
        // emplace leaves an existing cell as it is, so on a repeat `it` points to the earlier row
        // and its line number.
        const auto [it, fresh] = cells.emplace(std::make_pair(x, y), std::make_pair(line, std::move(values)));
        if (!fresh)
            StopWith(form, "The data file lists the cell (" + std::to_string(x) + ", " + std::to_string(y) +
                               ") twice, in lines " + std::to_string(it->second.first) + " and " +
                               std::to_string(line) + ": each cell needs one row.");
    }
    long long xmin = 1000000000, xmax = -1000000000, ymin = 1000000000, ymax = -1000000000;
    for (const auto& c : cells) {
        xmin = std::min(xmin, c.first.first);
        xmax = std::max(xmax, c.first.first);
        ymin = std::min(ymin, c.first.second);
        ymax = std::max(ymax, c.first.second);
    }
    // CombineVariableResults needs these: the row count to check the length of each file, the
    // minima to turn grid positions back into coordinates.
    st.MapFileCount = k + 1;
    st.NumDataLines = static_cast<int>(rows);
    st.VarXMin = static_cast<int>(xmin);
    st.VarYMin = static_cast<int>(ymin);

    // Both files of a column get the same text: a line with the ranges and the cell count, then x,
    // y, a constant 1 and the value. Only values[v - 1] differs between columns.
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

void CombineVariableResults(TForm1& form) {
    State& st = form.st;
    const int rmin = TextToInt(form.EditRmin.Text()), rmax = TextToInt(form.EditRmax.Text());
    const bool ring = form.RadioButtonRing.Checked();
    const std::string kind = ring ? "R" : "C";

    // The per-radius files in the order of the table's columns.
    std::vector<std::string> files{RadiusFile(1, ring, 0)};
    // Variable 1 appears once, at radius 0; the others appear at each radius. With three variables
    // and rings of radius 1 to 2 the order is V1_R0, V2_R1, V2_R2, V3_R1, V3_R2. The header loop
    // below must keep this order. The long long counter cannot overflow when rmax is the largest
    // int.
    for (int v = 2; v <= st.MapFileCount; ++v)
        for (long long r = rmin; r <= rmax; ++r) files.push_back(RadiusFile(v, ring, r));
    std::vector<std::unique_ptr<TextReader>> readers;
    for (const std::string& name : files) {
        readers.push_back(std::make_unique<TextReader>(name));
        readers.back()->ReadLn();
    }

    std::string text;
    for (int e = 1; e <= 3; ++e) text += st.VariableNames[e] + ",  ";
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
            // `row` counts from 0, so here it equals the number of rows already read from this
            // file.
            if (in.Eof())
                StopWith(form, "The file \"" + files[f] + "\" has " + std::to_string(row) + " rows, not " +
                                   std::to_string(rows) + ": the variables do not list the same cells.");
            const long long x = in.ReadInt("the x of a row"), y = in.ReadInt("the y of a row");
            const double v = in.ReadReal("a running mean");
            in.ReadLn();
            // The first file sets the cell that the others must match. Its x and y are grid
            // positions from 1: with VarXMin = 100, x = 1 is written as 100 and x = 3 as 102.
            if (f == 0) {
                x0 = x;
                y0 = y;
                text += FormatReal(static_cast<double>(st.VarXMin + x - 1), 15, 0) + "," +
                        FormatReal(static_cast<double>(st.VarYMin + y - 1), 15, 0) + "," + FormatReal(v, 15, 0) + ",";
            } else {
                if (x != x0 || y != y0)
                    StopWith(form, "Row " + std::to_string(row + 1) + " of \"" + files[f] + "\" is the cell (" +
                                       std::to_string(x) + ", " + std::to_string(y) + "), but of \"" + files[0] +
                                       "\" the cell (" + std::to_string(x0) + ", " + std::to_string(y0) +
                                       "): the variables do not list the same cells.");
                values += FormatReal(v, 10, 5) + ",";
            }
        }
        text += values + "\n";
    }
    // The loop above stops after `rows` rows, so a longer file shows only here.
    for (std::size_t f = 0; f < readers.size(); ++f)
        if (!readers[f]->Eof())
            StopWith(form, "The file \"" + files[f] + "\" has more than " + std::to_string(rows) +
                               " rows: the variables do not list the same cells.");
    // The readers go before the files they read may be overwritten below.
    readers.clear();
    // Saved only after all rows have matched, so a mismatch leaves an earlier table as it was.
    SaveWholeFile(form.EditNameRM.Text() + ".dat", text, st.DataFileName);

    // The work files are emptied, not removed, and the "<name>.dat" copies keep their content.
    if (form.CheckBoxDeleteTemp.Checked()) {
        for (const std::string& name : files) SaveWholeFile(name, "");
        for (int v = 1; v <= st.MapFileCount; ++v) SaveWholeFile("V" + std::to_string(v) + ".dat", "");
    }
}
