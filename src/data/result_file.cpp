/*
 * Builds the settings text and the result table as one string from the State and then saves it.
 * ResultFileText calls SettingsHeader, ColumnHeader, TableRows and Trailer, and each appends to
 * the same string, so the order of the calls is the layout of the file. The columns, their
 * conditions and their values come from data/result_columns.h. WriteResultFile picks the file from
 * the mode, makes its checks and only then hands over the finished text: a ".res" file is written
 * whole, the other kinds are appended to.
 */
#include "data/result_file.h"

#include <filesystem>
#include <string>
#include <vector>

#include "data/result_columns.h"
#include "platform/errors.h"
#include "platform/pascal.h"
#include "platform/safe_save.h"
#include "state/state.h"

// Layout of the result file (ResultTable) and of the settings block appended
// to other files: header lines H1..H11, a column-header line, one row per
// distance class (ResultTable only) and a trailer.

namespace {

const char* const kQuorbel = "quorbel";
const char* const kFerolt = "ferolt";

std::string I(long long v, int w) { return FormatInt(v, w); }
std::string R(double v, int w, int d) { return FormatReal(v, w, d); }

template <class T> double At(const std::vector<T>& a, int i) {
    return i >= 0 && static_cast<std::size_t>(i) < a.size() ? static_cast<double>(a[i]) : 0.0;
}

// The cluster models write the second separator without a blank after it: radius 2 and exponent
// 0.5 give " hardcore1 * 2.0 *0.50", and for other models " hardcore1 * 2.0 * 0.50". Mode 12
// ignores the difference. A mode other than 1, 2 and 12 adds nothing.
std::string HardCoreTail(const State& st, bool cluster) {
    const std::string e = cluster ? " *" : " * ";
    switch (st.HardCoreMode) {
    case 1: return " hardcore1 * " + R(st.HardCoreRadius1, 3, 1) + e + R(st.HardCoreExponent1, 4, 2);
    case 2: return " hardcore2 * " + R(st.HardCoreRadius2, 3, 1) + e + R(st.HardCoreExponent2, 4, 2);
    case 12:
        return " hardcore12 * " + R(st.HardCoreRadius1, 3, 1) + " * " + R(st.HardCoreExponent1, 4, 2) + " * " +
               R(st.HardCoreRadius2, 3, 1) + " * " + R(st.HardCoreExponent2, 4, 2) + " * " +
               R(st.HardCoreExponent12, 4, 2);
    default: return "";
    }
}

// The parameters that follow the null-model keyword on line H3.
std::string NullModelParameters(const State& st) {
    const std::string& m = st.NullModel;
    // These two models separate their values by blanks, while the cluster models below use " * ".
    // The order of the values is fixed per model and they carry no names, so a reader can tell
    // them apart by position only.
    if (m == "cluster1" || m == "cluster2")
        return " " + R(st.ClusterSigma, 8, 4) + " " + R(st.ClusterRoh, 10, 8) + " " + HardCoreTail(st, true);
    if (m == "cluster12")
        return " * " + R(st.ClusterSigma, 8, 4) + " * " + R(st.ClusterSigma1, 8, 4) + " * " +
               R(st.ClusterSigma2, 8, 4) + " * " + R(st.ClusterRoh, 10, 8) + " * " + R(st.ClusterRoh1, 10, 8) +
               " * " + R(st.ClusterRoh2, 10, 8) + HardCoreTail(st, true);
    if (m == "cluster21")
        return " * " + R(st.ClusterSigma, 8, 4) + " * " + R(st.DoubleClusterSigma, 8, 4) + " * " +
               R(st.Cluster21Sigma3, 8, 4) + " * " + R(st.ClusterRoh, 10, 8) + " * " +
               R(st.DoubleClusterRoh, 10, 8) + " * " + R(st.Cluster21Roh3, 10, 8) + HardCoreTail(st, true);
    if (m == "cluster22" || m == "cluster11")
        return " * " + R(st.ClusterSigma, 8, 4) + " * " + R(st.UniDoubleSigma1, 8, 4) + " * " +
               R(st.ClusterRoh, 10, 8) + " * " + R(st.UniDoubleRoh1, 10, 8) + HardCoreTail(st, true);
    if (m == kQuorbel) return st.QuorbelTogether ? "together" : "";
    // The cut holds the field to four characters even when the number needs more: "12.34" becomes
    // "12.3".
    if (m == kFerolt) return " " + R(st.FeroltExponent, 4, 2).substr(0, 4);
    // Reached only by models without parameters of their own. A hard core returns here, so the
    // shape settings below are written only when HardCoreMode is not above 0.
    if (st.HardCoreMode > 0) return HardCoreTail(st, false);

    std::string s = "  ";
    if (!st.ShapeMode.empty()) {
        s += st.ShapeMode + "  " + st.ShapeFile1 + " " + st.ShapeFile2 + " * " + I(st.MaxPatchSize1, 5) + " " +
             I(st.MaxPatchSize2, 5) + " " + I(st.PatchNeighbourhood, 2) + "  " + st.ShapeEdgeCorrection;
        if (st.ShapeEdgeCorrection == "smaller") s += I(st.ObjectMargin, 4) + "  ";
        s += "  ** " + I(st.ShapeApproximation, 1);
        if (st.UseCategories) s += "  **  usecat";
    }
    return s;
}

// HeteroPoisson is tested before InhomogeneousMode, so with both set the intensity file of the
// inhomogeneous functions is not named here, though the counts further down still carry their
// factors.
void IntensityLines(const State& st, std::string& out) {
    const std::string& m = st.NullModel;
    // Only these null models report a first-order density. Under another model, such as
    // "cluster12", HeteroPoisson leads to the homogeneous line.
    const bool heteroModel =
        m == "cluster1" || m == "cluster2" || m == "12random" || m == "2random" || m == "2randomlabeling";
    if (st.HeteroPoisson && heteroModel) {
        const bool flags[3] = {st.HomPattern1, st.HomPattern2, st.HomPattern12};
        const char* names[3] = {"1", "2", "12"};
        // Writes one line per flag that is set, so this part can be none to three lines long.
        for (int i = 0; i < 3; ++i) {
            if (!flags[i]) continue;
            if (st.IntensityFromFile)
                out += std::string("the null model used for the first-order density of pattern ") + names[i] +
                       " the file " + st.IntensityFileName + "\n";
            else
                out += std::string("the null model used the first-order density of pattern ") + names[i] +
                       " at radius " + I(st.HomRadius, 5) + "  " + (st.KernelUsed ? "Epanecnikov" : "") + "\n";
        }
    } else if (st.HeteroPoisson) {
        out += "the null model assumed homogeneous pattern(s)\n";
    } else if (st.InhomogeneousMode) {
        out += "Inhomogeneous K- and g-functions with intensity in file " + st.IntensityFileName + "\n";
    } else {
        out += "the null assumed homogeneous pattern(s)\n";
    }
}

// The simulations the envelopes rest on. The correlation keeps the number
// asked for in SimulationCount and counts the permutations evaluated (fewer
// after Stop, 0 without confidence limits) on its own.
int EvaluatedSimulations(const State& st) {
    // A negative PermutationsEvaluated counts as not set and falls back to the number asked for.
    // With 99 asked for and 40 evaluated before Stop, the result is 40.
    return st.AnalysisMode == "corr" && st.PermutationsEvaluated >= 0 ? st.PermutationsEvaluated
                                                                      : st.SimulationCount;
}

// Keeps the first three characters without padding: 7 gives "7", 1234 gives "123", and a minus
// sign takes one of the three places.
std::string Code3(int code) { return std::to_string(code).substr(0, 3); }

// Appends the lines H1 to H11 in order. Some have no fixed length: H4 is left out for the
// correlation, and H2 is missing when a point-pattern run has neither method.
void SettingsHeader(const State& st, std::string& out) {
    const bool pp = st.AnalysisMode == "pp";
    const bool corr = st.AnalysisMode == "corr";

    // H1
    if (pp) out += "Pointpattern analysis of file " + st.DataFileName + "\n";
    if (corr) out += "Spatial autocorrelation analysis of file " + st.DataFileName + "\n";
    // H2
    if (corr) {
        // Uses the evaluated number rather than SimulationCount, so the text agrees with the
        // envelopes in the table.
        out += " " + I(EvaluatedSimulations(st), 3) + " replicates for confidence limits  \n";
    } else if (st.MethodName == "Ripley") {
        out += "Method Ripley (circle) with " + I(st.SimulationCount, 3) + " replicates for confidence limits  ";
        if (st.EnvelopeFifth == 1) out += "   5th lowest and highest values of 999 simulations";
        out += "\n";
    } else if (st.MethodName == "V-B") {
        out += "Method Vardell-Brantor (ring) with " + I(st.SimulationCount, 3) +
               " replicates for confidence limits, ring width = " + I(st.RingWidth, 3) + " ";
        if (st.EnvelopeFifth == 1) out += "5th lowest and highest values of 999 simulations";
        out += "\n";
    }
    // H3
    out += "Test Model= " + st.NullModel + NullModelParameters(st) + "\n";
    // H4
    if (pp) IntensityLines(st, out);
    // H5
    out += corr ? "ListOrMatrix= " + st.DataFormat + "\n" : "Analysis modus= " + st.DataMode + "\n";
    // H6
    if (corr)
        out += "\n";
    else if (!st.OnePointPerCell)
        out += "several points per cell allowed\n";
    else if (!st.OnePointPerPattern)
        out += "only one point per cell allowed\n";
    else
        out += "one point per pattern allowed\n";
    // H7
    if (st.AreaMode == "all") {
        out += "All cells within the rectangle were considered for calculating the indices\n";
    } else {
        out += "Only cells within an subarea were considered for calculating the indices";
        if (!st.ShapeFileName.empty()) out += "  shapefile used: " + st.ShapeFileName;
        out += "\n";
    }
    // H8, H9
    const std::string c = std::string("number ") + (st.DataFormat == "matrix" ? "cells " : "points");
    if (corr) {
        // Two empty lines stand in for the two counts, which the correlation does not report.
        out += "\n\n";
    } else if (st.NullModel == "subsample") {
        out += c + " of pattern 1 =" + R(st.CountPattern2, 5, 0) + "\n";
        out += c + " of pattern 2 =" + R(st.CountPattern1, 5, 0) + "\n";
    } else if (st.InhomogeneousMode) {
        // The factors depend on InhomogeneousMode alone, whatever H4 said about the null model.
        out += c + " of pattern 1 =" + R(st.CountPattern1, 5, 0) + "  Inhomfact1= " + R(st.InhomFact1, 8, 2) + "\n";
        out += c + " of pattern 2 =" + R(st.CountPattern2, 5, 0) + "  Inhomfact2= " + R(st.InhomFact2, 8, 2) + "\n";
    } else {
        out += c + " of pattern 1 =" + R(st.CountPattern1, 5, 0) + "\n";
        out += c + " of pattern 2 =" + R(st.CountPattern2, 5, 0) + "\n";
    }
    // H10
    const bool all = st.AreaMode == "all";
    // Four wordings, chosen by joined or single run and by whole rectangle or subarea. Only a
    // single rectangle is described by its sides, for example "100*50 = 5000". The cast comes
    // before the multiplication so that the product is formed in 64 bits and cannot overflow int.
    if (!st.CombineReplicates && all)
        out += "the rectangular area contains " + I(st.GridNX, 3) + "*" + I(st.GridNY, 0) + " = " +
               I(static_cast<long long>(st.GridNX) * st.GridNY, 4) + "   cells  (= dim1*dim2)\n";
    else if (!st.CombineReplicates)
        out += "the subarea considered contains " + R(st.StudyArea, 5, 0) + "   cells\n";
    else if (all)
        out += "the " + I(st.ReplicateCount, 1) + "  rectangular areas contains " + R(st.StudyArea, 4, 0) +
               "   cells \n";
    else
        out += "the  " + I(st.ReplicateCount, 1) + "  subareas considered contains " + R(st.StudyArea, 5, 0) +
               "   cells\n";
    // H11
    if (st.DataFormat == "list")
        out += " x-grid-size= " + I(st.GridNX, 4) + " y-grid-size= " + I(st.GridNY, 4) + " cell-size =" +
               R(st.CellSize, 8, 4) + " units";
    // H11 has no line end yet, so this text continues the grid sizes of a list file.
    if (st.AlternativeCircle) out += " alternative circle definition";
    // In standard mode the codes of pattern 1 continue the open line, the codes of pattern 2 and
    // of the mask take a line each, and an empty line follows. Other modes just close the line.
    if (st.DataMode == "standard") {
        out += "pattern 1 was coded with numbers " + Code3(st.PatternCode11) + " * " + Code3(st.PatternCode12) +
               " * " + Code3(st.PatternCode13) + " * " + Code3(st.PatternCode14) + "\n";
        out += "pattern 2 was coded with numbers " + Code3(st.PatternCode21) + " * " + Code3(st.PatternCode22) +
               " * " + Code3(st.PatternCode23) + " * " + Code3(st.PatternCode24) + "\n";
        out += "the mask was coded with numbers  " + Code3(st.MaskCode1) + " " + Code3(st.MaskCode2) + " " +
               Code3(st.MaskCode3) + " " + Code3(st.MaskCode4) + "\n";
        out += "\n";
    } else {
        out += "\n";
    }
}

// Replaces one character by one, so the labels keep their columns and PairLabel still finds the
// fourth at column 48. Only the capital letter is changed, which leaves "Scale" as it is.
std::string LToG(std::string s) {
    for (char& ch : s)
        if (ch == 'L') ch = 'g';
    return s;
}

// The "subsample" line is written in every mode, the header of the ordinary table only with the
// table itself.
void ColumnHeader(const State& st, ResultFileMode mode, std::string& out) {
    const ResultLayout layout = ResultLayoutOf(st);
    if (layout.subsample) {
        for (const PairColumns& p : PairLines()) {
            const std::string pair = layout.ring ? LToG(p.pair) : std::string(p.pair);
            // For the ring method StatisticPair must be spelled with g, as in "g12 - g11". If no
            // pair matches, no column header is written.
            if (pair == st.StatisticPair) {
                out += (layout.ring ? LToG(p.line) : std::string(p.line)) + "\n";
                return;
            }
        }
        return;
    }
    if (mode == ResultFileMode::ResultTable) out += ResultHeaderLine(layout);
}

// The limits themselves count as within: with 0.8 and 1.2, a value of 1.2 gives "r", 1.3 gives "+"
// and 0.7 gives "-".
const char* Mark(double v, double lower, double upper) {
    if (v > upper) return "+";
    if (v < lower) return "-";
    return "r";
}

void TableRows(const State& st, std::string& out) {
    const ResultLayout layout = ResultLayoutOf(st);
    // The circle method starts at distance 1, the ring method at 0. RadMax is included, so with
    // RadMax 50 the table has 50 or 51 rows.
    const int r0 = layout.ripley ? 1 : 0;
    // Without an evaluated simulation there are no envelopes: 0 in their
    // columns, and every value marked as within them.
    const bool tested = EvaluatedSimulations(st) > 0;
    for (int r = r0; r <= st.RadMax; ++r) {
        const auto at = [&](ResultValue v) { return ResultValueAt(st, v, r, tested); };
        // The first mark sets the univariate curve against E1 and E2, the second the bivariate
        // curve against E3 and E4, also when the row has no bivariate columns. Without simulations
        // the comparison must be skipped, because the envelopes read as 0 and any positive value
        // would be marked "+".
        out += "    " + I(r, 2) + " " +
               (tested ? Mark(at(ResultValue::Uni), at(ResultValue::E1), at(ResultValue::E2)) : "r") + " " +
               (tested ? Mark(at(ResultValue::Bi), at(ResultValue::E3), at(ResultValue::E4)) : "r") + "  ";
        for (const ResultColumn& c : ResultColumns())
            if (c.inRows(layout)) out += R(at(c.value), c.width, c.decimals) + c.gap;
        out += "\n";
    }
}

void Trailer(const State& st, std::string& out) {
    if (st.CombineReplicates) {
        out += "This result file joined the results from point-pattern analysis of several single analyses in "
               "different replicate plots, namely:\n";
        // Writes ReplicateCount lines even if fewer names are stored; a missing name becomes an
        // empty line, so the number of lines agrees with H10.
        for (int i = 0; i < st.ReplicateCount; ++i)
            out += (static_cast<std::size_t>(i) < st.ReplicateFiles.size() ? st.ReplicateFiles[i] : std::string()) +
                   "\n";
    }
    if (st.OutputBiasData == 1 && st.SimulationIndex > 0) {
        out += "\n\n";
        out += "DistDistanceToBorder 0,1,2... ";
        // Distances 0 to GridNX give GridNX + 1 numbers. At supplies 0 where the array is shorter,
        // and the cast drops any fraction.
        for (int i = 0; i <= st.GridNX; ++i) out += I(static_cast<long long>(At(st.DistToBorderCount, i)), 5) + "  ";
        out += "\n";
        if (st.ShapeEdgeCorrection == "smaller") {
            out += "Anzpat1= ";
            // Index 0 is included, so 99 simulations give 100 numbers for each pattern.
            for (int s = 0; s <= st.SimulationCount; ++s) out += R(At(st.SimPoints1, s), 5, 0) + "  ";
            out += "\n";
            out += "Anzpat2= ";
            for (int s = 0; s <= st.SimulationCount; ++s) out += R(At(st.SimPoints2, s), 5, 0) + "  ";
            out += "\n";
        }
    }
}

}  // namespace

// Only builds the text and touches no file. Rows are added for ResultTable alone; the other modes
// get the settings, a possible "subsample" header and the trailer.
std::string ResultFileText(State& st, ResultFileMode mode) {
    std::string out;
    // Sets the block apart from what the ".int" file already holds.
    if (mode == ResultFileMode::IntensitySettings) out += "\n\n";
    SettingsHeader(st, out);
    ColumnHeader(st, mode, out);
    if (mode == ResultFileMode::ResultTable) TableRows(st, out);
    Trailer(st, out);
    return out;
}

// The mode decides both the base name and the extension: SettingsBlock and FitSettings share
// OutputBaseName and differ only in ".dat" and ".fit".
void WriteResultFile(State& st, ResultFileMode mode) {
    std::string base, ext;
    switch (mode) {
    case ResultFileMode::SettingsBlock: base = st.OutputBaseName, ext = ".dat"; break;
    case ResultFileMode::ResultTable: base = st.ResultBaseName, ext = ".res"; break;
    case ResultFileMode::FitSettings: base = st.OutputBaseName, ext = ".fit"; break;
    case ResultFileMode::IntensitySettings: base = st.IntFileBase, ext = ".int"; break;
    }
    // An empty base name means there is nothing to write: the call returns without an error and
    // without a file.
    if (base.empty()) return;
    // Must come before the name is used, since a name with folders or ".." would lead out of the
    // current folder.
    if (!IsPlainFileName(base))
        throw TessavoError("The result file name \"" + base +
                           "\" is not a plain file name: give a name without folders or \"..\".");
    const std::string fileName = base + ext;
    const bool append = mode != ResultFileMode::ResultTable;
    // Settings are only ever added to an existing file. Without this test a missing one would be
    // reported later or replaced by a file holding settings alone.
    if (append && !std::filesystem::exists(fileName))
        throw FileError(fileName, 0, "does not exist, so the settings cannot be appended to it");

    // The whole text exists before either save function is called, so an exception while building
    // it leaves the file on disk as it was.
    const std::string out = ResultFileText(st, mode);
    if (append) AppendWholeFile(fileName, out, st.DataFileName);
    else SaveWholeFile(fileName, out, st.DataFileName);
}
