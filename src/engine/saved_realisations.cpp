/*
 * Writes the pattern of one evaluation to a text file that can be loaded again.
 * SaveNullModelPattern takes the settings, refuses an unusable base name, lets DataMode choose
 * between a point list and a coded matrix, then adds the settings block and, for "cluster1", the
 * parents. The small readers at the top turn a cell beyond a grid's size into 0, so the writers
 * loop over the whole grid without size checks. The cluster lists draw from the shared generator
 * st.Rand, so the order of their rows is also the order of the draws.
 */
#include "engine/saved_realisations.h"

#include <algorithm>
#include <optional>
#include <string>

#include "engine/exchange_patterns.h"
#include "platform/errors.h"
#include "platform/pascal.h"
#include "platform/safe_save.h"
#include "data/result_file.h"
#include "model/app.h"
#include "model/form1.h"
#include "state/state.h"

namespace {

// Layer 0 holds pattern 1 and layer 1 pattern 2. Only the upper bounds are tested, so the indices
// must not be negative.
int Count(const State& st, int layer, int x, int y) {
    const auto& g = st.PatternGrid;
    if (layer >= static_cast<int>(g.size()) || x >= static_cast<int>(g[layer].size()) ||
        y >= static_cast<int>(g[layer][x].size()))
        return 0;
    return g[layer][x][y];
}

int Mask(const State& st, int x, int y) {
    if (x >= static_cast<int>(st.StudyMask.size()) || y >= static_cast<int>(st.StudyMask[x].size())) return 0;
    return st.StudyMask[x][y];
}

int Mark(const State& st, int x, int y) {
    if (x >= static_cast<int>(st.MarkGrid.size()) || y >= static_cast<int>(st.MarkGrid[x].size())) return 0;
    return st.MarkGrid[x][y];
}

// The first index chooses the coordinate: 0 for x, 1 for y.
int ParentAt(const Grid2<int>& p, int layer, int i) {
    if (layer >= static_cast<int>(p.size()) || i < 0 || i >= static_cast<int>(p[layer].size())) return 0;
    return p[layer][i];
}

// A point lies within its cell, between x - 1 and x - 0.01.
double Jitter(State& st) { return static_cast<double>(st.Rand.Draw(100)) / 100 - 1.0; }

std::string GridHeader(const State& st) {
    return "1 " + std::to_string(st.GridNX) + " 1 " + std::to_string(st.GridNY);
}

// Exchanges the patterns for the time of the writing, and back also when the
// writing fails.
struct ExchangedWhileSaving {
    ExchangedWhileSaving(TForm1& f, bool on) : form(f), active(on) {
        if (active) ExchangePatterns(form);
    }
    // The second exchange undoes the first, so the object has to live until the last read of the
    // exchanged patterns.
    ~ExchangedWhileSaving() {
        if (active) ExchangePatterns(form);
    }
    TForm1& form;
    bool active;
};

// Rows of the points of one pattern, each cell with its own jitter.
void PointRows(State& st, int layer, std::string& rows, int& n) {
    for (int x = 1; x <= st.GridNX; ++x)
        for (int y = 1; y <= st.GridNY; ++y) {
            if (Mask(st, x, y) <= 0) continue;
            const int points = Count(st, layer, x, y);
            if (points <= 0) continue;
            // One pair of draws serves all points of the cell: with x = 5 and a draw of 30, each
            // of them gets 5 + 0.30 - 1 = 4.30. The two draws are separate statements because the
            // order of evaluation inside one expression is not fixed. Cells without points draw
            // nothing.
            const double jx = Jitter(st);
            const double jy = Jitter(st);
            for (int p = 0; p < points; ++p, ++n)
                rows += FormatReal(x + jx, 6, 1) + " " + FormatReal(y + jy, 6, 1) + "  1   0\n";
        }
}

void ParentRows(State& st, const Grid2<int>& parents, int last, const char* tail, std::string& rows, int& n) {
    // `last` is an index, not a count: 4 gives five rows and -1 gives none.
    for (int i = 0; i <= last; ++i, ++n) {
        const double jx = Jitter(st);
        const double jy = Jitter(st);
        rows += FormatReal(ParentAt(parents, 0, i) + jx, 6, 1) + " " + FormatReal(ParentAt(parents, 1, i) + jy, 6, 1) +
                tail + "\n";
    }
}

void ReadGrandparents(State& st) {
    TextReader in("parpar.dat");
    // Entries 0..NumParents are read, so the file needs NumParents + 1 lines, with x and y first
    // on each; ReadLn skips the rest of a line.
    SetLength(st.ParentsCopy, 2, static_cast<std::size_t>(st.NumParents) + 1);
    for (int i = 0; i <= st.NumParents; ++i) {
        st.ParentsCopy[0][i] = in.ReadInteger("the x of a grandparent");
        st.ParentsCopy[1][i] = in.ReadInteger("the y of a grandparent");
        in.ReadLn();
    }
}

void WritePointList(TForm1& f, SavedTextFile& w, bool emptyCells, bool bivariateDoubleCluster) {
    State& st = f.st;
    // The condition here matches the one that selects rows of the plain list below, so there
    // DataCellCount equals the number of rows; change both together.
    st.DataCellCount = 0;
    for (int x = 1; x <= st.GridNX; ++x)
        for (int y = 1; y <= st.GridNY; ++y)
            if (Mask(st, x, y) == 1 && (emptyCells || Count(st, 0, x, y) > 0 || Count(st, 1, x, y) > 0))
                ++st.DataCellCount;

    const bool cluster1 = st.NullModel == "cluster1", cluster22 = st.NullModel == "cluster22";
    // Stays in force to the end of the function. Layer 1, written below for "cluster22", is then
    // the former layer 0; the caller sees the patterns in their usual order again.
    const ExchangedWhileSaving exchanged(f, cluster22 && bivariateDoubleCluster);
    std::string rows;
    int n = 0;
    if (cluster22) {
        ReadGrandparents(st);
        PointRows(st, 1, rows, n);
        ParentRows(st, st.Parents, st.NumParents1, "  0   1", rows, n);
        ParentRows(st, st.ParentsCopy, st.NumParents - 1, "  0   0", rows, n);
    } else if (cluster1) {
        PointRows(st, 0, rows, n);
        ParentRows(st, st.Parents, st.NumParents1, "  0   0", rows, n);
    } else {
        for (int x = 1; x <= st.GridNX; ++x)
            for (int y = 1; y <= st.GridNY; ++y) {
                const int c1 = Count(st, 0, x, y), c2 = Count(st, 1, x, y);
                if (Mask(st, x, y) != 1 || (!emptyCells && c1 <= 0 && c2 <= 0)) continue;
                rows += FormatInt(x, 4) + " " + FormatInt(y, 4) + " " + FormatInt(c1, 2) + " " + FormatInt(c2, 2) + "\n";
                ++n;
            }
    }
    // Jittered coordinates start at 0 (cell 1 covers 0.00 to 0.99), cell numbers at 1. A 50 by 40
    // grid with 123 rows gives "0 50 0 40  123" for the cluster models and "1 50 1 40  123"
    // otherwise. The header needs n, which is why the rows are collected first.
    const char* origin = cluster1 || cluster22 ? "0 " : "1 ";
    w.Str(origin + std::to_string(st.GridNX) + " " + (origin + std::to_string(st.GridNY)) + "  " + std::to_string(n))
        .Ln();
    w.Str(rows).Ln();
}

void WriteCodedMatrix(const State& st, SavedTextFile& w) {
    w.Str(GridHeader(st)).Ln();
    // One line per x, with y running along it. The mask is tested first, so a cell outside the
    // study area gets -1 whatever its counts.
    for (int x = 1; x <= st.GridNX; ++x) {
        std::string line;
        for (int y = 1; y <= st.GridNY; ++y) {
            const int c1 = Count(st, 0, x, y), c2 = Count(st, 1, x, y);
            if (Mask(st, x, y) == 0)
                line += " -1 ";
            else if (c1 == 1 && c2 == 0)
                line += "  1 ";
            else if (c1 == 0 && c2 == 1)
                line += "  2 ";
            else if (c1 == 1 && c2 == 1)
                line += "  3 ";
            else
                line += "  0 ";
        }
        w.Str(line).Ln();
    }
    w.Ln();
    w.Str("solo pattern 1 in cell: 1").Ln();
    w.Str("solo pattern 2 in cell: 2").Ln();
    w.Str("pattern 1 and pattern 2 in cell: 3").Ln();
    w.Str("mask: -1").Ln();
}

void WriteCategoryFile(const State& st, SavedTextFile& w) {
    w.Str(GridHeader(st)).Ln();
    for (int x = 1; x <= st.GridNX; ++x) {
        std::string line;
        for (int y = 1; y <= st.GridNY; ++y) line += FormatInt(Mark(st, x, y), 6) + "  ";
        w.Str(line).Ln();
    }
    w.Ln();
    w.Str("Categories of null model").Ln();
}

void AppendParentsList(const State& st, SavedTextFile& w) {
    w.Ln();
    w.Str(" List of parents ").Ln();
    // Parents stand here as whole cell numbers without jitter, so this list takes no draws.
    // NumParents1 is the last index and is included.
    for (int i = 0; i <= st.NumParents1; ++i)
        w.Str(FormatInt(ParentAt(st.Parents, 0, i), 4) + " " + FormatInt(ParentAt(st.Parents, 1, i), 4) + " " +
              " 1   0")
            .Ln();
}

}  // namespace

// Repeats the conditions and names of SaveNullModelPattern without writing anything, so a change
// to either must be made in both.
std::vector<std::string> SavedRealisationFiles(const TForm1& f, int last) {
    std::vector<std::string> files;
    const std::optional<std::string> name = f.app.engine.ReadMonteCarloSettings(f).savedModelsName;
    if (!name) return files;
    const std::string& base = *name;
    const std::string& mode = f.st.DataMode;
    if (base.empty() || !IsPlainFileName(base) || (mode != "points" && mode != "multiple" && mode != "standard"))
        return files;
    // A negative `last` gives no names. For "standard" and last = 2 there are five: two for each
    // of k = 1 and 2, but one for k = 0, which has no category file.
    for (int k = 0; k <= std::min(last, 100000); ++k) {
        files.push_back(base + "_" + std::to_string(k) + ".dat");
        if (mode == "standard" && k > 0) files.push_back("m_" + base + "_" + std::to_string(k) + ".dat");
    }
    return files;
}

void SaveNullModelPattern(TForm1& f, int k) {
    State& st = f.st;
    const EngineHooks& hooks = f.app.engine;
    const MonteCarloSettings settings = hooks.ReadMonteCarloSettings(f);
    if (!settings.savedModelsName) return;

    const std::string base = *settings.savedModelsName;
    // Checked before the base becomes part of a file name, so a refused name leaves no file
    // behind.
    if (base.empty() || !IsPlainFileName(base)) {
        st.MessageResult = f.MessageBox("The name \"" + base +
                                            "\" for the saved null models is not a plain file name: give a name "
                                            "without folders or \"..\".",
                                        kErrorCaption, MB_OK);
        throw ActionStopped();
    }

    bool emptyCells = st.AreaMode == "habitat";
    hooks.IncludeEmptyCells(f, emptyCells);
    st.SaveAsInteger = true;
    st.OutputBaseName = base + "_" + std::to_string(k);
    // For point data the habitat setting overrides the choice made from AreaMode, and the hook is
    // told again so that both agree.
    if (st.DataMode == "points" && settings.habitat) {
        emptyCells = true;
        hooks.IncludeEmptyCells(f, true);
    }
    const std::string fileName = st.OutputBaseName + ".dat";

    // Each file is saved once, whole: the pattern, its settings block and,
    // for "cluster1", the parents (after the category file when there is one).
    SavedTextFile pattern(fileName, st.DataFileName);
    if (st.DataMode == "points" || st.DataMode == "multiple")
        WritePointList(f, pattern, emptyCells, settings.bivariateDoubleCluster);
    else if (st.DataMode == "standard")
        WriteCodedMatrix(st, pattern);
    else
        return;
    // Comes after the writer, so the state passed on already holds the DataCellCount of this
    // pattern.
    pattern.Str(ResultFileText(st, ResultFileMode::SettingsBlock));
    SavedTextFile* last = &pattern;

    // Declared outside the branch because `last` may point into it until the parents are appended.
    std::optional<SavedTextFile> categories;
    if (st.DataMode == "standard" && k > 0) {
        // OutputBaseName follows the file being written and keeps the "m_" name after the return.
        st.OutputBaseName = "m_" + base + "_" + std::to_string(k);
        categories.emplace(st.OutputBaseName + ".dat", st.DataFileName);
        WriteCategoryFile(st, *categories);
        categories->Str(ResultFileText(st, ResultFileMode::SettingsBlock));
        last = &*categories;
    }
    if (st.NullModel == "cluster1") AppendParentsList(st, *last);
    // Both texts are complete before the first Close, so an exception while either is built comes
    // before both.
    pattern.Close();
    if (categories) categories->Close();
}
