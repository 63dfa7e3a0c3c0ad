// The grids behind the two maps as list, matrix or ArcView text files.
#include "runs/grid_export.h"

#include <algorithm>
#include <filesystem>

#include "data/temp_files.h"
#include "platform/errors.h"
#include "platform/file_guards.h"
#include "platform/pascal.h"
#include "platform/safe_save.h"
#include "data/result_file.h"
#include "state/state.h"
#include "model/form1.h"

namespace {

// Null models whose index map is an error surface. SaveGridFile uses this to switch such an index
// to the value-grid path.
bool IsClusterModel(const std::string& m) {
    return m == "cluster1" || m == "cluster2" || m == "cluster12" || m == "cluster21" || m == "cluster22" ||
           m == "clusterP12";
}

// True when g can be indexed from 0 up to and including nx and ny: a 50 by 40 grid needs at least
// 51 columns of at least 41 cells. The outer size is tested first because the loop reads g[x];
// every column is tested because they may differ in length.
template <class G> bool Covers(const G& g, int nx, int ny) {
    if (static_cast<int>(g.size()) <= nx) return false;
    for (int x = 0; x <= nx; ++x)
        if (static_cast<int>(g[x].size()) <= ny) return false;
    return true;
}

// Source cell (x, y) to column a and row b of the ArcView grid.
void ArcPosition(int code, int nx, int ny, int x, int y, int& a, int& b) {
    // Odd codes keep x along the columns, even codes swap x and y; the rest is mirroring. With nx
    // = 4 and ny = 3, cell (4, 1) goes to (1, 3) for code 3, to (1, 4) for code 2 and to (3, 4)
    // for code 6. Indices start at 1, hence the "+ 1" in each mirrored term.
    switch (code) {
    case 2: a = y, b = x; break;
    case 3: a = nx + 1 - x, b = ny + 1 - y; break;
    case 4: a = ny + 1 - y, b = nx + 1 - x; break;
    case 5: a = nx + 1 - x, b = y; break;
    case 6: a = ny + 1 - y, b = x; break;
    case 7: a = x, b = ny + 1 - y; break;
    case 8: a = y, b = nx + 1 - x; break;
    default: a = x, b = y; break;
    }
}

// Builds the whole text of one export in `out` and touches no file. The methods index the grids
// without bounds checks, so WriteGrid must have tested their sizes before it calls List, Matrix or
// ArcView.
struct Writer {
    TForm1& f;
    State& st;
    bool pattern;  // pattern grid, else value grid
    std::string kind;
    std::string out;

    int NX() const { return st.GridNX; }
    int NY() const { return st.GridNY; }
    bool InStudy(int x, int y) const { return st.StudyMask[x][y] > 0; }
    // A negative entry in CellData[0] marks a cell without a value: the list leaves it out, the
    // matrix writes -1 and the ArcView grid -9999.
    bool Weighted(int x, int y) const { return st.CellData[0][x][y] >= 0; }
    int P1(int x, int y) const { return st.PatternGrid[0][x][y]; }
    int P2(int x, int y) const { return st.PatternGrid[1][x][y]; }

    double PatternValue(int x, int y) const {
        const double v = st.CellValue[x][y];
        // Intensities are given relative to the highest one: 0.02 with a maximum of 0.08 is
        // written as 0.25.
        return kind == "inhom" ? v / st.CellValueMax : v;
    }

    // The rows of the list file; count only when `write` is false.
    int ListRows(bool write) {
        // Here "empty" has two uses: for the map it keeps study cells without points, for the
        // other pattern grids it lists cells outside the study area with the value -1.
        const bool empty = f.CheckBoxEmptyCells.Checked();
        int n = 0;
        for (int x = 1; x <= NX(); ++x)
            for (int y = 1; y <= NY(); ++y) {
                std::string row = FormatInt(x, 4) + " " + FormatInt(y, 4);
                if (pattern && kind == "map") {
                    // Cells outside the study area are left out of the map list whatever the check
                    // box says.
                    if (!InStudy(x, y) || (!empty && P1(x, y) == 0 && P2(x, y) == 0)) continue;
                    row += FormatInt(P1(x, y), 3) + " " + FormatInt(P2(x, y), 3);
                } else if (pattern) {
                    if (InStudy(x, y)) row += " 1 " + FormatReal(PatternValue(x, y), 10, 6);
                    else if (empty) row += " 1   -1";
                    else continue;
                } else {
                    if (!Weighted(x, y)) continue;
                    const double v = st.CellValue[x][y];
                    row += " 1 ";
                    // Adding 0.5 before cutting rounds to the nearest whole number: 2.4 gives 2
                    // and 2.5 gives 3.
                    row += f.RadioButtonInteger.Checked() ? FormatInt(Trunc(v + 0.5), 5) : FormatReal(v, 5, 4);
                    row += " ";
                }
                ++n;
                if (write) out += row + "\n";
            }
        return n;
    }

    void List() {
        // The heading states the number of rows and comes before them, so the rows are gone
        // through twice, first just to count. Both passes share one filter, which keeps the stated
        // number equal to the rows written.
        const int n = ListRows(false);
        st.DataCellCount = n;
        out += "1 " + FormatInt(NX()) + " 1 " + FormatInt(NY()) + "  " + FormatInt(n);
        if (kind == "inhom") out += "   " + FormatReal(st.CellSize, 7, 4);
        out += "\n";
        ListRows(true);
    }

    void Matrix() {
        // No cell count is needed here, as every cell gets an entry. One text line holds one x,
        // with y running along it.
        out += "1 " + FormatInt(NX()) + " 1 " + FormatInt(NY()) + "\n";
        for (int x = 1; x <= NX(); ++x) {
            for (int y = 1; y <= NY(); ++y) {
                if (pattern && kind == "map") {
                    int code = -1;
                    if (InStudy(x, y)) {
                        const int p1 = P1(x, y), p2 = P2(x, y);
                        // 1 is pattern 1 alone, 2 is pattern 2 alone, 3 is one point of both, and
                        // 0 is every other pair of counts; -1 from above stays for cells outside
                        // the study area.
                        code = p1 == 1 && p2 == 0 ? 1 : p1 == 0 && p2 == 1 ? 2 : p1 == 1 && p2 == 1 ? 3 : 0;
                    }
                    out += FormatInt(code, 3) + " ";
                } else if (pattern) {
                    out += FormatReal(st.CellValue[x][y], 7, 4) + "  ";
                } else if (Weighted(x, y)) {
                    const double v = st.CellValue[x][y];
                    out += (st.SaveAsInteger ? FormatInt(Trunc(v), 3) : FormatReal(v, 3, 2)) + " ";
                } else {
                    out += " -1 ";
                }
            }
            out += "\n";
        }
    }

    void ArcView() {
        // An orientation outside 1 to 8 is treated as 1, the unturned map.
        const int code = st.MapOrientation >= 1 && st.MapOrientation <= 8 ? st.MapOrientation : 1;
        const bool odd = code % 2 == 1;
        // Even codes swap the sides: a 50 by 40 grid with code 2 has 40 columns and 50 rows. This
        // must agree with ArcPosition, or the loop below would read cells that were never filled.
        const int cols = odd ? NX() : NY(), rows = odd ? NY() : NX();
        // A turned index can run along either side, so the work grids are square on the longer
        // one, with room for index 0 and a margin: 50 by 40 gives 57.
        const int side = std::max(NX(), NY()) + 7;
        Grid2<double> work(side, std::vector<double>(side, 0.0));
        Grid2<std::uint8_t> missing(side, std::vector<std::uint8_t>(side, 1));
        for (int x = 1; x <= NX(); ++x)
            for (int y = 1; y <= NY(); ++y) {
                int a = 0, b = 0;
                ArcPosition(code, NX(), NY(), x, y, a, b);
                if (pattern) {
                    missing[a][b] = !InStudy(x, y);
                    // The ArcView grid has one number per cell; for the map that is the count of
                    // pattern 1.
                    work[a][b] = kind == "map" ? P1(x, y) : st.CellValue[x][y];
                } else {
                    missing[a][b] = !Weighted(x, y);
                    work[a][b] = st.CellValue[x][y];
                }
            }
        out += "ncols " + FormatInt(cols) + "\n";
        out += "nrows " + FormatInt(rows) + "\n";
        out += "xllcorner 1\nyllcorner 1\ncellsize  1\nnodata_value -9999\n";
        // Values go out row by row, one to a line, in the order that ncols and nrows describe.
        for (int b = 1; b <= rows; ++b)
            for (int a = 1; a <= cols; ++a) {
                if (missing[a][b]) {
                    out += "-9999\n";
                    continue;
                }
                const double v = work[a][b];
                if (st.SaveAsInteger) out += FormatInt(Trunc(v), 3);
                else out += pattern ? FormatReal(v, 3, 2) : FormatReal(v, 4, 3);
                out += " \n";
            }
    }
};

}  // namespace

namespace {

bool WriteGrid(TForm1& form, int format, const std::string& name, const std::string& kind) {
    State& st = form.st;
    // The pattern flag is taken from the radio buttons at this moment, so SaveGridFile has to
    // switch them before the call.
    Writer w{form, st, form.RadioButtonPointPattern.Checked() || form.RadioButtonHom.Checked(), kind, {}};
    const int nx = st.GridNX, ny = st.GridNY;
    // The sizes of PatternGrid and CellData are tested before their elements 0 and 1 are touched;
    // the order of these conditions matters.
    const bool ready = nx > 0 && ny > 0 && Covers(st.CellValue, nx, ny) &&
                       (w.pattern ? Covers(st.StudyMask, nx, ny) && st.PatternGrid.size() >= 2 &&
                                        Covers(st.PatternGrid[0], nx, ny) && Covers(st.PatternGrid[1], nx, ny)
                                  : st.CellData.size() >= 2 && Covers(st.CellData[0], nx, ny) &&
                                        Covers(st.CellData[1], nx, ny));
    if (!ready) {
        st.MessageResult = form.MessageBox("There is no grid to save yet: read a data file first.", kErrorCaption, MB_OK);
        throw ActionStopped();
    }

    std::string base = name, fileName;
    if (format == 2) {
        fileName = name + ".dat";
    } else if (format == 3) {
        fileName = name + ".asc";
    } else {
        // The radius becomes part of the base name: name "oak" with radius 5 gives "oak_R_5.int".
        if (kind == "inhom") base = name + "_R_" + TrimBlanks(form.EditHomRadius.Text());
        fileName = base + (kind == "inhom" ? ".int" : ".dat");
    }
    // Asked before CellValue is overwritten below, so a "no" leaves that grid as it was.
    if (!ConfirmReplace(form, {fileName}, st.DataFileName, &st.MessageResult)) return false;

    // The writer takes value grids from CellValue. For the data map, and in mode "corr", the
    // values lie in CellData[1] and are copied over first; any other index is written as CellValue
    // holds it.
    if (!w.pattern && (kind == "map" || st.AnalysisMode == "corr"))
        for (int x = 0; x <= nx; ++x)
            for (int y = 0; y <= ny; ++y) st.CellValue[x][y] = st.CellData[1][x][y];
    if (format == 2)
        w.Matrix();
    else if (format == 3)
        w.ArcView();
    else
        w.List();
    st.IntFileBase = base;
    if (kind == "inhom") {
        // The intensity grid and its settings block are saved as one file.
        st.HomPattern1 = form.RadioButtonHom1.Checked();
        st.HomPattern2 = form.RadioButtonHom2.Checked();
        st.HomPattern12 = form.RadioButtonHom12.Checked();
        // The block is built from State, so the three pattern flags have to be set from the window
        // before this call.
        w.out += ResultFileText(st, ResultFileMode::IntensitySettings);
    }
    // The text is complete by now, so a failure while building it leaves the file on disk
    // untouched.
    SaveWholeFile(fileName, w.out, st.DataFileName);
    return true;
}

}  // namespace

bool SaveGridFile(TForm1& form, int format, const std::string& name, const std::string& kind) {
    State& st = form.st;
    if (!IsPlainFileName(name)) {
        st.MessageResult = form.MessageBox("The name \"" + name +
                                               "\" is not a plain file name: give a name without folders or \"..\".",
                                           kErrorCaption, MB_OK);
        throw ActionStopped();
    }
    // Point-pattern mode fetches the pattern grids from the temporary files first, before
    // WriteGrid tests their sizes.
    if (st.AnalysisMode == "pp") ReadPatternTempFiles(st);

    // After a cluster fit the index is the fit's error surface, a value grid.
    const bool clusterIndex = IsClusterModel(st.NullModel) && kind == "index";
    // Puts the window back into point-pattern mode after a cluster index was saved. It has to run
    // on both ways out, because WriteGrid also leaves by exceptions, for instance when there is no
    // grid.
    auto restore = [&] {
        if (!clusterIndex) return;
        form.RadioButtonPointPattern.SetChecked(true);
        form.PanelCluster.Show();
    };
    if (clusterIndex) form.RadioButtonPointPattern.SetChecked(false);
    bool saved = false;
    try {
        saved = WriteGrid(form, format, name, kind);
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return saved;
}
