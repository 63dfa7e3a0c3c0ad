/*
 * Reads first-order intensities from a text file into State, either for the inhomogeneous K and g
 * or for the heterogeneous Poisson null model. Both entry points take the panel settings, let
 * ReadChosenFile parse and check the file, and hand the rows to Fill, which writes CellValue for
 * the map and Intensity for the statistics. The first then multiplies Intensity by factors
 * computed from the observed pattern, the second divides it down to probabilities. IntensityFileNX
 * and IntensityFileNY carry the loaded state: they are zeroed before reading and set only once the
 * arrays are filled.
 */
#include "grid/intensity_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "data/readers.h"
#include "data/temp_files.h"
#include "model/app.h"
#include "platform/errors.h"
#include "platform/hooks.h"
#include "platform/pascal.h"

namespace {

// Steps shared by both buttons: the file taken, the panel closed, the file
// read. False after a message (sizes, a bad row, no file), when the loaded
// intensity no longer counts.
bool ReadChosenFile(TForm1& form, const std::string& fileName, IntensityRows& rows) {
    State& st = form.st;
    st.IntensityFileName = fileName;
    form.app.engine.CloseIntensityFilePanel(form);
    // Zero sizes make IntensityFileLoaded answer false until Fill sets them again, so each early
    // return below leaves the arrays of an earlier file marked as not loaded.
    st.IntensityFileNX = st.IntensityFileNY = 0;
    if (st.IntensityFileName.empty()) {
        st.MessageResult = form.MessageBox("No intensity file selected!", kErrorCaption, MB_OK);
        return false;
    }
    try {
        rows = ReadIntensityRows(st.IntensityFileName, st.GridNX, st.GridNY);
    } catch (const TessavoError& e) {
        st.MessageResult = form.MessageBox(e.what(), kErrorCaption, MB_OK);
        return false;
    }
    // Both sizes are tested before returning, so a file that differs in x and y gives both
    // messages. In that case rows.rows is empty, because ReadIntensityRows stops after the header.
    bool agree = true;
    if (rows.nx != st.GridNX) {
        st.MessageResult =
            form.MessageBox("x-dimension of data and of intensity data do not agree ", kErrorCaption, MB_OK);
        agree = false;
    }
    if (rows.ny != st.GridNY) {
        st.MessageResult =
            form.MessageBox("y-dimension of data and of intensity data do not agree ", kErrorCaption, MB_OK);
        agree = false;
    }
    return agree;
}

// Cells without a row keep 1.0, and of two rows for the same cell the later one wins. CellValue
// takes every row, Intensity only the chosen layers: with only layers.first, a row (3, 4, 0.2)
// sets CellValue[3][4] and Intensity[0][3][4] to 0.2 and leaves Intensity[1][3][4] at 1.0. The
// indexes are not checked here; ReadIntensityRows has already confined them to the grid.
void Fill(State& st, const IntensityRows& rows, const IntensityLayers& layers) {
    const int nx = st.GridNX, ny = st.GridNY;
    SetLength(st.CellValue, nx + 6, ny + 6);
    SetLength(st.Intensity, 2, nx + 6, ny + 6);
    for (int x = 1; x <= nx; ++x)
        for (int y = 1; y <= ny; ++y) {
            st.CellValue[x][y] = 1.0;
            st.Intensity[0][x][y] = 1.0;
            st.Intensity[1][x][y] = 1.0;
        }
    for (const auto& r : rows.rows) {
        st.CellValue[r.x][r.y] = r.v;
        if (layers.first) st.Intensity[0][r.x][r.y] = r.v;
        if (layers.second) st.Intensity[1][r.x][r.y] = r.v;
    }
    st.IntensityFileNX = nx;
    st.IntensityFileNY = ny;
}

// The study-area cells and the observed pattern: the temporary grid files of
// the last run hold the observed data, while the pattern grids may hold the
// last simulated realisation.
bool ObservedPattern(const State& st, Grid3<int>& counts, Grid2<std::uint8_t>& mask) {
    namespace fs = std::filesystem;
    if (!fs::exists("tempp1.dat") || !fs::exists("tempp2.dat") || !fs::exists("temphab.dat")) return false;
    // The files are read into a scratch State, so the pattern grids and the mask of the live one
    // stay as they are.
    State tmp;
    tmp.GridNX = st.GridNX;
    tmp.GridNY = st.GridNY;
    SetLength(tmp.PatternGrid, 2, st.GridNX + 6, st.GridNY + 6);
    SetLength(tmp.StudyMask, st.GridNX + 6, st.GridNY + 6);
    try {
        ReadPatternTempFiles(tmp);
    } catch (const TessavoError&) {
        return false;
    }
    // The results are handed over only after a complete read; on failure counts and mask keep what
    // the caller passed in.
    counts = std::move(tmp.PatternGrid);
    mask = std::move(tmp.StudyMask);
    return true;
}

// An empty mask means that no study area is known, and every cell counts as inside. With a mask,
// only the value 1 is inside.
bool InStudyArea(const Grid2<std::uint8_t>& mask, int x, int y) {
    return mask.empty() || mask[x][y] == 1;
}

// Works on CellValue, the numbers as they stood in the file, and not on the scaled Intensity.
// Without a single study cell the range stays at 1e9 and 0.
void TakeRange(State& st, const Grid2<std::uint8_t>& mask) {
    st.CellValueMin = 1e9;
    st.CellValueMax = 0;
    for (int x = 1; x <= st.GridNX; ++x)
        for (int y = 1; y <= st.GridNY; ++y) {
            if (!InStudyArea(mask, x, y)) continue;
            if (st.CellValue[x][y] < st.CellValueMin) st.CellValueMin = st.CellValue[x][y];
            if (st.CellValue[x][y] > st.CellValueMax) st.CellValueMax = st.CellValue[x][y];
        }
}

// The null model keeps a candidate cell with the probability its intensity
// gives, so a file whose values in the study area reach above 1 would keep
// every cell there. Its layers are divided by their largest value, which
// keeps their ratios. Returns that value, or 0 when nothing was scaled.
double ScaleToProbabilities(State& st, const IntensityLayers& layers, const Grid2<std::uint8_t>& mask) {
    // One maximum is taken over all chosen layers, so the ratio between the two patterns survives
    // as well. If the largest value is 4, a cell of 4 becomes 1 and a cell of 1 becomes 0.25; this
    // includes cells that had no row and were filled with 1.0.
    double most = 0;
    for (int x = 1; x <= st.GridNX; ++x)
        for (int y = 1; y <= st.GridNY; ++y) {
            if (!InStudyArea(mask, x, y)) continue;
            if (layers.first) most = std::max(most, st.Intensity[0][x][y]);
            if (layers.second) most = std::max(most, st.Intensity[1][x][y]);
        }
    if (!(most > 1)) return 0;
    // The division also covers cells outside the mask, although they had no part in the maximum,
    // so values there may still exceed 1.
    for (int x = 1; x <= st.GridNX; ++x)
        for (int y = 1; y <= st.GridNY; ++y) {
            if (layers.first) st.Intensity[0][x][y] /= most;
            if (layers.second) st.Intensity[1][x][y] /= most;
        }
    return most;
}

std::string Shortly(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return buf;
}

// Returns a copy of StudyMask if it can be indexed up to GridNX and GridNY, which needs one
// element more than the grid size because cells count from 1. Otherwise the empty result makes
// InStudyArea accept every cell.
Grid2<std::uint8_t> StudyMaskInForce(const State& st) {
    if (static_cast<int>(st.StudyMask.size()) > st.GridNX && !st.StudyMask.empty() &&
        static_cast<int>(st.StudyMask[0].size()) > st.GridNY)
        return st.StudyMask;
    return {};
}

}  // namespace

IntensityRows ReadIntensityRows(const std::string& fileName, int gridNX, int gridNY) {
    if (!std::filesystem::exists(fileName)) throw FileError(fileName, 0, "cannot be opened");
    TextReader in(fileName);
    IntensityRows out;
    // Of the six numbers in the header only the second, fourth and fifth are used; the others must
    // still be present and readable. A header of 1 50 1 40 2000 1.0 means 50 columns, 40 rows and
    // 2000 cell rows.
    in.ReadInt("the first number of the grid line");
    out.nx = in.ReadInteger("the number of columns");
    in.ReadInt("the third number of the grid line");
    out.ny = in.ReadInteger("the number of rows of the grid");
    const long long n = in.ReadInt("the number of cells");
    in.ReadReal("the real number of the grid line");
    in.ReadLn();
    if (out.nx != gridNX || out.ny != gridNY) return out;  // the caller says which size differs
    // The count is checked before it is used to reserve memory. The cast makes the product 64 bits
    // wide, so a large grid cannot overflow it.
    if (n < 0 || n > static_cast<long long>(gridNX) * gridNY)
        throw FileError(fileName, 1, "the number of cells " + std::to_string(n) + " does not fit a grid of " +
                                         std::to_string(gridNX) + " x " + std::to_string(gridNY) + " cells");
    out.rows.reserve(static_cast<std::size_t>(n));
    for (long long k = 0; k < n; ++k) {
        // The line number is taken before the row is read, since ReadLn moves on and an error
        // would otherwise name the following line.
        const int line = in.Line();
        const long long x = in.ReadInt("the x of a cell"), y = in.ReadInt("the y of a cell");
        in.ReadReal("a number");
        const double v = in.ReadReal("the intensity of a cell");
        in.ReadLn();
        if (x < 1 || x > gridNX || y < 1 || y > gridNY)
            throw FileError(fileName, line,
                            "the cell (" + std::to_string(x) + ", " + std::to_string(y) + ") lies outside the grid of " +
                                std::to_string(gridNX) + " x " + std::to_string(gridNY) +
                                " cells; no intensity is loaded");
        // Narrowing x and y to int is harmless here, because the range check above was made on the
        // 64-bit values.
        out.rows.push_back({static_cast<int>(x), static_cast<int>(y), v});
    }
    return out;
}

InhomogeneousFactors ComputeInhomogeneousFactors(const Grid3<int>& counts, const Grid2<std::uint8_t>& mask,
                                                 const Grid3<double>& intensity, int nx, int ny,
                                                 const IntensityLayers& layers) {
    InhomogeneousFactors f;
    double t1 = 0, t2 = 0, s1 = 0, s2 = 0;
    const bool both = layers.first && layers.second;
    for (int x = 1; x <= nx; ++x)
        for (int y = 1; y <= ny; ++y) {
            if (!InStudyArea(mask, x, y)) continue;
            const int c1 = counts[0][x][y], c2 = counts[1][x][y];
            t1 += c1;
            t2 += c2;
            if (layers.first && c1 > 0) {
                const double v = intensity[0][x][y];
                // Points on a cell without a positive intensity add nothing to the sum but still
                // count in the total. With one layer chosen, any such value raises the flag; with
                // both chosen, only an exact 0 does.
                if (v > 0) s1 += c1 / v;
                else if (!both || v == 0) f.zero1 = true;
            }
            if (layers.second && c2 > 0) {
                const double v = intensity[1][x][y];
                if (v > 0) s2 += c2 / v;
                else if (!both || v == 0) f.zero2 = true;
            }
        }
    f.fact1 = t1 > 0 ? s1 / t1 : 1.0;
    f.fact2 = t2 > 0 ? s2 / t2 : 1.0;
    return f;
}

// The test for a positive size is needed because after a failed read both sizes are 0, which would
// match an empty grid.
bool IntensityFileLoaded(const State& st) {
    return st.IntensityFileNX > 0 && st.IntensityFileNX == st.GridNX && st.IntensityFileNY == st.GridNY;
}

// The settings are copied before ReadChosenFile closes the panel. InhomogeneousMode stays true on
// every way out, even when no file was loaded.
void ReadIntensityForInhomogeneousK(TForm1& form) {
    State& st = form.st;
    st.InhomogeneousMode = true;
    form.app.engine.ReplaceChartsByIndexMap(form);
    form.ProcessMessages();
    const IntensityFileSettings s = form.app.engine.ReadIntensityFileSettings(form);
    const IntensityLayers& layers = s.layers;
    IntensityRows rows;
    if (!ReadChosenFile(form, s.fileName, rows)) return;
    Fill(st, rows, layers);

    Grid3<int> counts;
    Grid2<std::uint8_t> mask;
    const bool observed = ObservedPattern(st, counts, mask);
    // Without the temporary files counts stays empty, so no factors can be computed; only the mask
    // has a substitute.
    if (!observed) mask = StudyMaskInForce(st);
    InhomogeneousFactors fac;  // without a run's observed data: factors 1
    if (observed) fac = ComputeInhomogeneousFactors(counts, mask, st.Intensity, st.GridNX, st.GridNY, layers);
    st.InhomFact1 = fac.fact1;
    st.InhomFact2 = fac.fact2;
    if (fac.zero1) form.MessageBox("intensity is zero at cell with type 1 point", kErrorCaption, MB_OK);
    if (fac.zero2) form.MessageBox("intensity is zero at cell with type 2 point", kErrorCaption, MB_OK);
    for (int x = 1; x <= st.GridNX; ++x)
        for (int y = 1; y <= st.GridNY; ++y) {
            if (!InStudyArea(mask, x, y)) continue;
            if (layers.first) st.Intensity[0][x][y] *= st.InhomFact1;
            if (layers.second) st.Intensity[1][x][y] *= st.InhomFact2;
        }
    TakeRange(st, mask);
    st.ColourScheme = 5;
    form.app.engine.DrawColourLegend(form, st.ColourScheme);
    st.AnalysisMode = "hom";
    form.app.engine.DrawIndexMap(form, st.ColourScheme);
    st.MessageResult = form.MessageBox(
        " This is the first-order density that will be used for construction of the inhomogeneous g- and "
        "K-function. ",
        "    ", MB_OK);
}

// The part after the branch also runs when no file was taken: the heterogeneous model and the
// pattern choice are then set while IntensityFileLoaded answers false.
void ReadIntensityForNullModel(TForm1& form) {
    State& st = form.st;
    form.app.engine.ReplaceChartsByIndexMap(form);
    form.ProcessMessages();
    const IntensityFileSettings s = form.app.engine.ReadIntensityFileSettings(form);
    const IntensityLayers& layers = s.layers;
    IntensityRows rows;
    if (ReadChosenFile(form, s.fileName, rows)) {
        Fill(st, rows, layers);
        // Scaling follows Fill directly and changes Intensity only, so the range and the map still
        // show the file's own values.
        const double most = ScaleToProbabilities(st, layers, StudyMaskInForce(st));
        if (most > 0)
            form.MessageBox("The intensities of \"" + st.IntensityFileName + "\" reach " + Shortly(most) +
                                ", but the null model takes them as probabilities from 0 to 1 (above 1 it keeps every "
                                "cell, as a homogeneous model does). They were divided by their maximum " +
                                Shortly(most) + " and now lie between 0 and 1.",
                            kErrorCaption, MB_OK);
        TakeRange(st, StudyMaskInForce(st));
        st.ColourScheme = 5;
        if (s.matrixData) {
            ReadDataFile(form, st.DataFileName, st.DataFormat);
            // The reader sizes the grids of the data again; the file's values stay.
            st.IntensityFileNX = st.GridNX == rows.nx && st.GridNY == rows.ny ? rows.nx : 0;
            // The two sizes are either both set or both 0, so data of another size read just above
            // makes IntensityFileLoaded answer false.
            st.IntensityFileNY = st.IntensityFileNX > 0 ? rows.ny : 0;
        }
        form.app.engine.DrawColourLegend(form, st.ColourScheme);
        st.AnalysisMode = "hom";
        // The mode is switched on only while the map is drawn; the null model itself runs with it
        // off.
        st.InhomogeneousMode = true;
        form.app.engine.DrawIndexMap(form, st.ColourScheme);
        st.InhomogeneousMode = false;
        st.MessageResult = form.MessageBox(
            " This is the first-order intensity that will be used for construction of the heterogeneous Poisson "
            "null model. ",
            "    ", MB_OK);
    }
    st.HeteroPoisson = true;
    st.AnalysisMode = "pp";
    form.app.engine.ReturnToMethodPanel(form);
    st.HomPattern1 = s.pattern.first;
    st.HomPattern2 = s.pattern.second;
    st.HomPattern12 = s.pattern.joint;
}
