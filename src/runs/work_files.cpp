/*
 * Works out from the form's settings which files an action will write and read, and stops the
 * action when the two meet. RunWorkFiles picks a list by AnalysisMode and builds it from fixed
 * names, the data file's base name and the numbers in the edit fields; RunInputFiles does the same
 * for what is read, and the series and fit have pairs of their own. WorkFileCheck takes one list
 * of each kind and must be built before the first write. The lists are forecasts, so they have to
 * change together with the code that writes the files: a name left out here is not checked.
 */
#include "runs/work_files.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iterator>
#include <set>
#include <system_error>

#include "engine/random_labeling.h"
#include "grid/spatial_correlation.h"
#include "model/app.h"
#include "model/number_entry.h"
#include "platform/errors.h"
#include "platform/hooks.h"
#include "platform/pascal.h"
#include "platform/safe_save.h"

namespace {

// Name lists beyond this are not spelt out: the run refuses such ranges itself.
constexpr long long kMaxNamed = 100000;

void Add(std::vector<std::string>& to, const std::vector<std::string>& names) {
    to.insert(to.end(), names.begin(), names.end());
}

// A whole number of an edit field, or nothing when the field holds none (the
// run says so itself, at the step that reads it).
std::optional<int> Number(const Edit& edit) {
    try {
        return TextToInt(TrimBlanks(edit.Text()));
    } catch (const ConversionError&) {
        return std::nullopt;
    }
}

// Asked by the work lists and by the input lists alike, so that the border grids and the border
// file enter a check under the same condition.
bool PointsWithBorder(TForm1& f) { return f.st.PointsData && f.RadioButtonhab.Checked(); }

// The work files under the program's own names, each named once here.
const char* const kGrid1 = "tempp1.dat";
const char* const kGrid2 = "tempp2.dat";
const char* const kGrid12 = "tempp12.dat";
const char* const kGridArea = "temphab.dat";
const char* const kShapeArea = "tempshape.dat";
const char* const kPointFile = "temp_indO.dat";
const char* const kObjects[] = {"temppatch1.dat", "temppatch2.dat", "temppatchNr1.dat", "temppatchNr2.dat"};
const char* const kConfidence[] = {"Uni_confidence.dat", "Bi_confidence.dat"};
const char* const kReplicateConfidence[] = {"Uni_conf_rep.dat", "Bi_conf_rep.dat"};
const char* const kParents = "parpar.dat";
const char* const kFitReport = "temp.fit";

// "V" + a number, then one of the endings of the several-variables files:
// the list files ".dat", the running means "_R<r>.txt" and "_C<r>.txt" and
// the joined "_all.txt".
bool IsVariableFile(const std::string& name) {
    // Starts behind the "V"; after the digits, i == 1 means that there were none, so "V.dat" is
    // refused.
    std::size_t i = 1;
    if (name.size() < 2 || name[0] != 'V') return false;
    while (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i]))) ++i;
    if (i == 1) return false;
    const std::string rest = name.substr(i);
    if (rest == ".dat" || rest == "_all.txt") return true;
    // Seven characters are the shortest such ending, "_R5.txt" with a one-digit radius. The size
    // test comes first because the indexing and the substr behind it rely on it.
    if (rest.size() < 7 || rest[0] != '_' || (rest[1] != 'R' && rest[1] != 'C') || rest.substr(rest.size() - 4) != ".txt")
        return false;
    // Drops the two characters in front and the four of ".txt": for "_R12.txt", 8 - 6 = 2
    // characters from position 2 give "12".
    const std::string radius = rest.substr(2, rest.size() - 6);
    return !radius.empty() && std::all_of(radius.begin(), radius.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// The study area of point data from the border line.
const std::vector<std::string> kBorderFiles = {kGrid1, kGrid2, kGridArea, kShapeArea};

// The count files of the observed data and of the simulations, named after
// the data file as their writer names them.
std::vector<std::string> CountFiles(TForm1& f, const std::string& dataFile) {
    State& st = f.st;
    const std::string kept = st.DataFileName;
    // CountFileName is given the state, not a name, so `dataFile` stands in as the data file while
    // the names are built. For a series it differs from the user's choice, which is put back
    // below.
    st.DataFileName = dataFile;
    std::vector<std::string> names;
    // "subsample" has two names without this box and four with it; other null models have one name
    // with the box and none without.
    const bool combine = f.CheckBoxCombineReplicates.Checked();
    if (st.NullModel == "subsample") {
        names = {CountFileName(st, "1", 0), CountFileName(st, "2", 0)};
        if (combine) Add(names, {CountFileName(st, "1", 1), CountFileName(st, "2", 1)});
    } else if (combine) {
        names = {CountFileName(st, "", 1)};
    }
    st.DataFileName = kept;
    return names;
}

// A name may enter twice, as the grids do when there is a border; a search for a clash does not
// mind that.
std::vector<std::string> PointPatternFiles(TForm1& f, const std::string& dataFile) {
    State& st = f.st;
    std::vector<std::string> w;
    if (PointsWithBorder(f)) Add(w, kBorderFiles);
    // Objects of real shape labelled from the data (an exchange may turn one
    // pattern's objects into the other's).
    if (!st.ShapeMode.empty() && st.ShapeFile1.empty() && st.ShapeFile2.empty())
        Add(w, {std::begin(kObjects), std::end(kObjects)});
    Add(w, {kPointFile});
    Add(w, GridTempFiles());
    Add(w, CountFiles(f, dataFile));
    if (f.CheckBoxConfidence.Checked()) {
        Add(w, {std::begin(kConfidence), std::end(kConfidence)});
        // The parents file counts as written for these two null models, and just when confidence
        // limits are asked for.
        if (st.NullModel == "cluster11" || st.NullModel == "cluster22") Add(w, {kParents});
        if (f.CheckBoxCombineReplicates.Checked())
            Add(w, {(st.MethodName == "V-B" ? "VB_" : "R_") + DataFileBase(dataFile) + ".res"});
    }
    return w;
}

// The per-radius files and the joined table of a running-mean map.
void RunningMeanFiles(TForm1& f, const std::string& base, int rmin, int rmax, std::vector<std::string>& w) {
    const std::string tag = f.RadioButtonRing.Checked() ? "_R" : "_C";
    // A long long counter can step past an rmax equal to the largest int, where an int would
    // overflow.
    for (long long r = rmin; r <= rmax; ++r) w.push_back(base + tag + std::to_string(r) + ".txt");
    w.push_back(base + "_all.txt");
}

std::vector<std::string> MapFiles(TForm1& f, const std::string& dataFile) {
    std::vector<std::string> w;
    const std::optional<int> rmin = Number(f.EditRmin), rmax = Number(f.EditRmax);
    // Unusable radii give an empty list instead of an error. The difference is taken in long long,
    // so that two extreme entries cannot overflow before the limit is tested.
    if (!rmin || !rmax || *rmin < 0 || *rmin > *rmax || 1LL * *rmax - *rmin >= kMaxNamed) return w;
    if (f.RadioButtonNormal.Checked()) {
        RunningMeanFiles(f, DataFileBase(dataFile), *rmin, *rmax, w);
        return w;
    }
    // Several variables: the running means of each column's list file, the
    // first column carried along at radius 0. The split checks the list files
    // themselves ("V1.dat", ..., and the copies named after the columns).
    const std::optional<int> k = Number(f.EditNoVariables);
    // An upper bound of the number of names, tested before any is built: k = 3 with radii 1 to 10
    // gives 4 * 11 = 44, while the loop below makes 2 + 3 * 11 = 35.
    if (!k || *k < 0 || (1LL * *k + 1) * (1LL * *rmax - *rmin + 2) >= kMaxNamed) return w;
    // One file more than there are variables, because "V1" is the carried column. With k = 1,
    // rings and radii 1 to 2 the names are V1_R0.txt, V1_all.txt, V2_R1.txt, V2_R2.txt and
    // V2_all.txt.
    for (int v = 1; v <= *k + 1; ++v) {
        std::string column = "V";
        column += std::to_string(v);
        if (v == 1)
            RunningMeanFiles(f, column, 0, 0, w);
        else
            RunningMeanFiles(f, column, *rmin, *rmax, w);
    }
    return w;
}

std::string SeriesFile(const State& st, long long number) { return st.SeriesBase + std::to_string(number) + ".dat"; }

// The numbers of the series' files up to the first missing one.
std::vector<long long> SeriesNumbers(const State& st) {
    std::vector<long long> numbers;
    // An increment of 0, the value before the series is set, would divide by zero below.
    if (st.SeriesStep == 0) return numbers;
    // The steps that fit between first and last: 1 to 10 by 4 gives 2.25, cut to 2, hence the
    // numbers 1, 5 and 9. A falling series works with a negative increment.
    const long long n = Trunc(static_cast<double>(st.SeriesLast - st.SeriesFirst) / st.SeriesStep);
    for (long long k = 0; k <= n; ++k) {
        const long long number = st.SeriesFirst + k * st.SeriesStep;
        std::error_code ec;
        // With the error code, a file that cannot be looked up ends the series like a missing one
        // instead of throwing.
        if (!std::filesystem::exists(SeriesFile(st, number), ec)) break;
        numbers.push_back(number);
    }
    return numbers;
}

}  // namespace

std::vector<std::string> GridTempFiles() { return {kGrid1, kGrid2, kGrid12, kGridArea}; }

bool IsProgramWorkFile(const std::string& fileName) {
    // Built on the first call and kept. Names that hold a number cannot be listed beforehand, so
    // IsVariableFile tests them by their form.
    static const std::set<std::string> names = [] {
        std::set<std::string> n = {kGrid1, kGrid2,       kGrid12, kGridArea, kShapeArea,
                                   kPointFile, kParents, kFitReport, kCorrelationWorkFile};
        n.insert(std::begin(kObjects), std::end(kObjects));
        n.insert(std::begin(kConfidence), std::end(kConfidence));
        n.insert(std::begin(kReplicateConfidence), std::end(kReplicateConfidence));
        return n;
    }();
    return names.count(fileName) > 0 || IsVariableFile(fileName);
}

// An AnalysisMode other than the four below gives an empty list: WorkFileCheck then finds no clash
// but still guards the inputs.
std::vector<std::string> RunWorkFiles(TForm1& f, const std::string& dataFile) {
    const std::string& mode = f.st.AnalysisMode;
    std::vector<std::string> w;
    if (mode == "pp") return PointPatternFiles(f, dataFile);
    if (mode == "hom") {
        if (PointsWithBorder(f)) Add(w, kBorderFiles);
        Add(w, GridTempFiles());
    } else if (mode == "corr") {
        Add(w, {kGrid1, kGrid2, kCorrelationWorkFile, "corr_" + DataFileBase(dataFile) + ".res"});
    } else if (mode == "map") {
        Add(w, MapFiles(f, dataFile));
    }
    return w;
}

std::vector<InputFile> RunInputFiles(TForm1& f, const std::string& dataFile) {
    const State& st = f.st;
    std::vector<InputFile> in;
    // SeriesInputFiles passes an empty name here, since it adds the series' own data files
    // afterwards.
    if (!dataFile.empty()) in.push_back({dataFile, "data file"});
    const std::string& mode = st.AnalysisMode;
    if ((mode == "pp" || mode == "hom") && PointsWithBorder(f)) in.push_back({st.ShapeFileName, "border file"});
    if (mode == "pp") {
        if (f.CheckBoxIntFile.Checked() || st.InhomogeneousMode)
            in.push_back({st.IntensityFileName, "intensity file"});
        // The object file names may be empty while ShapeMode is set, when the objects are labelled
        // from the data; the clash test passes over empty names.
        if (!st.ShapeMode.empty()) {
            in.push_back({st.ShapeFile1, "object file of pattern 1"});
            in.push_back({st.ShapeFile2, "object file of pattern 2"});
        }
    }
    return in;
}

std::vector<InputFile> SeriesInputFiles(TForm1& f) {
    std::vector<InputFile> in = RunInputFiles(f, "");
    for (const long long number : SeriesNumbers(f.st)) in.push_back({SeriesFile(f.st, number), "data file of the series"});
    return in;
}

// Covers the whole series at once, so that one check against SeriesInputFiles also finds a table
// or count file of one member that bears the name of another member's data file.
std::vector<std::string> SeriesWorkFiles(TForm1& f) {
    const State& st = f.st;
    std::vector<std::string> w = {"uni_" + st.SeriesBase + ".res", "bi_" + st.SeriesBase + ".res"};
    for (const long long number : SeriesNumbers(st)) {
        Add(w, RunWorkFiles(f, SeriesFile(st, number)));
        w.push_back("s_" + st.SeriesBase + std::to_string(number) + ".res");
    }
    // unique removes equal neighbours only, so the sort has to come first; the temporary grids
    // recur for each file of the series.
    std::sort(w.begin(), w.end());
    w.erase(std::unique(w.begin(), w.end()), w.end());
    return w;
}

std::vector<std::string> FitWorkFiles(TForm1& f, bool report) {
    std::vector<std::string> w = {kPointFile};
    // The border grids need the second button as well, whereas FitInputFiles names the border file
    // without it, so the file is guarded in either case.
    if (PointsWithBorder(f) && f.RadioButtonPunkte.Checked()) Add(w, kBorderFiles);
    if (report) w.push_back(kFitReport);
    return w;
}

std::vector<InputFile> FitInputFiles(TForm1& f) {
    std::vector<InputFile> in;
    if (!f.st.DataFileName.empty()) in.push_back({f.st.DataFileName, "data file"});
    if (PointsWithBorder(f)) in.push_back({f.st.ShapeFileName, "border file"});
    return in;
}

// All pairs are compared before the guard is set. Keep the object in a named variable for the
// length of the action: a temporary would give up the protection at the end of its statement.
WorkFileCheck::WorkFileCheck(TForm1& f, const std::vector<std::string>& work, const std::vector<InputFile>& inputs) {
    for (const InputFile& input : inputs) {
        if (input.name.empty()) continue;
        for (const std::string& file : work) {
            if (!SameExistingFile(file, input.name)) continue;
            f.st.MessageResult = f.MessageBox(
                "The " + input.role + " \"" + input.name +
                    "\" has the name of a work file that Tessavo rewrites in this step. Rename the file and choose "
                    "it again. Nothing was written.",
                kErrorCaption, MB_OK);
            // Leaves the constructor at the first clash, so the caller never holds a check that
            // failed, and the user sees one message even if several files clash.
            throw ActionStopped();
        }
    }
    std::vector<std::string> names;
    for (const InputFile& input : inputs) names.push_back(input.name);
    // guard_ is optional so that it can stay empty until the inputs have passed; emplace then
    // builds the protection in place.
    guard_.emplace(names);
}
