// "Save results" of the main window: the result file and copies of the run's
// count files under the user's name, and the "Save map" / "Save index" panel.
#include <fstream>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/pascal.h"
#include "platform/safe_save.h"
#include "runs/grid_export.h"
#include "data/result_file.h"
#include "state/state.h"
#include "runs/save_results.h"
#include "model/form1.h"

// Refuses a typed name that is not a plain file name in the working directory.
bool AcceptName(TForm1& f, const std::string& name) {
    if (IsPlainFileName(name)) return true;
    f.st.MessageResult = f.MessageBox("The name \"" + name +
                                          "\" is not a plain file name: give a name without folders or \"..\".",
                                      kErrorCaption, MB_OK);
    return false;
}

namespace {

// Copies the lines of `source` up to and including the first empty one (the
// end of the file reads as an empty line). The source is read whole first, so
// a missing source leaves no target behind.
void CopyUpToEmptyLine(const std::string& source, const std::string& target, const std::string& dataFile) {
    std::ifstream in(source, std::ios::binary);
    if (!in) throw FileError(source, 0, "cannot be opened for reading");
    std::vector<std::string> lines;
    std::string line;
    for (;;) {
        if (!std::getline(in, line)) line.clear();
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        if (line.empty()) break;
    }
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    SaveWholeFile(target, text, dataFile);
}

}  // namespace

bool ModeHasPatternGrid(const State& st) { return st.AnalysisMode == "pp" || st.AnalysisMode == "hom"; }

// Copies the count file(s) that the last run wrote for `dataFileName` to
// files named after the result.
void CopyReplicateFiles(State& st, const std::string& resultName, const std::string& dataFileName) {
    const std::string base = DataFileBase(dataFileName);
    const std::string prefix = st.MethodName == "V-B" ? "VB_" : "R_";
    if (st.NullModel == "subsample") {
        CopyUpToEmptyLine(prefix + base + "_1.rep", resultName + "_1.rep", st.DataFileName);
        CopyUpToEmptyLine(prefix + base + "_2.rep", resultName + "_2.rep", st.DataFileName);
    } else {
        CopyUpToEmptyLine(prefix + base + ".rep", resultName + ".rep", st.DataFileName);
    }
}

std::vector<std::string> SaveResultsFileNames(const State& st, const std::string& resultName, bool copies) {
    std::vector<std::string> names = {resultName + ".res"};
    if (!copies) return names;
    // A pooled result saves no count file; a joined random labelling saves the joined ones.
    if (st.JoinedStatisticMode && !(st.JoinedRandomLabeling && st.NullModel == "subsample")) return names;
    if (st.NullModel == "subsample") {
        names.push_back(resultName + "_1.rep");
        names.push_back(resultName + "_2.rep");
    } else {
        names.push_back(resultName + ".rep");
    }
    return names;
}

void SaveCountsToCombine(TForm1& f, const std::string& resultName) {
    State& st = f.st;
    // The joined random labelling shows the curves of the joined count files.
    if (st.JoinedRandomLabeling && st.NullModel == "subsample") {
        CopyUpToEmptyLine("RL_join_1.rlb", resultName + "_1.rep", st.DataFileName);
        CopyUpToEmptyLine("RL_join_2.rlb", resultName + "_2.rep", st.DataFileName);
        return;
    }
    // Pooled again, the plots of a pooled result would count as one plot (one
    // point less per plot, the observed range over the plots), and its result
    // file names a count file instead of a data file.
    if (st.JoinedStatisticMode) {
        st.MessageResult = f.MessageBox(
            "The pooled result was saved as \"" + resultName +
                ".res\". A pooled result cannot be combined with other plots again, so no count file was saved: to "
                "pool more plots, list their count files together with those of these plots.",
            kErrorCaption, MB_OK);
        return;
    }
    CopyReplicateFiles(st, resultName, st.DataFileName);
}
