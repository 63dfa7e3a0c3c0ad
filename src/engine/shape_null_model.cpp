/*
 * Simulates null models in which whole objects move or change their label instead of single
 * points. SimulateShapeNullModel refuses combinations that do not fit, clears the layers and then,
 * by ShapeMode and keyword, places objects, labels them or leaves a pattern to SimulateNullModel.
 * PlaceObjectsRandomly tries positions until all cells of an object fit and only then writes them,
 * so the layers must be cleared beforehand. For random labelling DrawObjectLabels has to run
 * first, because the placing reads the labels it leaves in the state. The same check of
 * combinations also serves RefuseUnsupportedShapeRun, which shows its message to the user.
 */
#include "engine/shape_null_model.h"

#include <algorithm>
#include <vector>

#include "data/objects.h"
#include "data/temp_files.h"
#include "engine/null_models.h"
#include "engine/occupied_cells.h"
#include "engine/thomas_process.h"
#include "platform/errors.h"
#include "platform/hooks.h"
#include "model/form1.h"
#include "state/grid_wrap.h"
#include "state/state.h"

namespace {

constexpr int kObjectTries = 2000;  // an object gets this many tries plus one

bool IsShapeMode(const std::string& m) { return m == "1shape" || m == "2shape" || m == "12shape"; }

// A negative size becomes 0 before the cast; -1 would otherwise turn into 4294967295.
std::uint32_t Count(int n) { return static_cast<std::uint32_t>(std::max(0, n)); }

// The code below indexes these grids without looking at their size, so this test has to come
// before the first access.
bool GridsReady(const State& st) {
    return st.GridNX >= 1 && st.GridNY >= 1 && CoversCells(st.PatternGrid, 2, st.GridNX, st.GridNY) &&
           CoversCells(st.StudyMask, st.GridNX, st.GridNY) && CoversCells(st.MarkGrid, st.GridNX, st.GridNY);
}

// Cells outside the category grid, negative ones included, count as category 0.
int CategoryAt(const State& st, int x, int y) {
    if (x < 0 || y < 0 || x >= static_cast<int>(st.CellCategory.size()) ||
        y >= static_cast<int>(st.CellCategory[x].size()))
        return 0;
    return st.CellCategory[x][y];
}

// Random labelling: every cell of every object takes its object's new label.
void RelabelObjects(State& st) {
    for (int pattern = 1; pattern <= 2; ++pattern) {
        const auto objects = ReadObjectFile(ObjectFileName(st, pattern), st.GridNX, st.GridNY);
        const std::vector<int>& labels = pattern == 1 ? st.ObjectLabel1 : st.ObjectLabel2;
        for (std::size_t o = 0; o < objects.size(); ++o) {
            // Labels and objects are matched by their place in the file, so the files must be the
            // same as when the labels were drawn. An object without a label gets 0 and appears in
            // neither layer.
            const int label = o < labels.size() ? labels[o] : 0;
            for (int i = 0; i < objects[o].NCells; ++i) {
                const int x = objects[o].CellX[i], y = objects[o].CellY[i];
                // The label chooses the layer, not the file the object came from: an object of
                // file 1 with label 2 goes to layer 1. Cells are only set, so the layers have to
                // be empty before.
                if (label == 1) st.PatternGrid[0][x][y] = 1;
                if (label == 2) st.PatternGrid[1][x][y] = 1;
            }
        }
    }
}

}  // namespace

// The two counts are not used: the number of objects comes from the file. A pattern other than "2"
// is taken as pattern 1.
void PlaceObjectsRandomly(State& st, int, int, const std::string& keyword, const std::string& pattern) {
    const int p = pattern == "2" ? 2 : 1;
    const int layer = p - 1;
    const int nx = st.GridNX, ny = st.GridNY;
    if (!GridsReady(st)) throw TessavoError("There is no grid to place the objects in.");
    // Each call starts with empty marks, so after two calls the grid holds the categories of the
    // second pattern only.
    for (int x = 1; x <= nx; ++x)
        for (int y = 1; y <= ny; ++y) st.MarkGrid[x][y] = 0;
    if (keyword == "subsample") {
        RelabelObjects(st);
        return;
    }

    const auto objects = ReadObjectFile(ObjectFileName(st, p), nx, ny);
    const bool wrap = st.ShapeEdgeCorrection == "torus" || st.ShapeEdgeCorrection == "smaller";
    // The intensity applies only to a pattern that one of the Hom flags selects, alone or together
    // with the other.
    const bool intensity = st.HeteroPoisson && ((p == 1 && (st.HomPattern1 || st.HomPattern12)) ||
                                                (p == 2 && (st.HomPattern2 || st.HomPattern12)));
    // Without an intensity grid of full size the mean below stays 0, so with `intensity` on no
    // object is placed.
    const bool intensityReady = CoversCells(st.Intensity, 2, nx, ny);
    // Grows when the grid is wider than before and is never shrunk or reset here; the counts add
    // up over calls.
    if (st.DistToBorderCount.size() < static_cast<std::size_t>(nx + 1)) st.DistToBorderCount.resize(nx + 1, 0);
    auto& own = st.PatternGrid[layer];
    auto& other = st.PatternGrid[1 - layer];

    int placed = 0;
    std::vector<int> dxs, dys, px, py;
    for (const Individuum& o : objects) {
        const int n = o.NCells, w = o.Width, h = o.Height;
        // The whole object takes the category of its last cell at the observed place, read before
        // it moves. This needs at least one cell.
        const int c = CategoryAt(st, o.CellX[n - 1], o.CellY[n - 1]);
        px.resize(n);
        py.resize(n);
        for (int tries = 1; tries <= kObjectTries + 1; ++tries) {
            // Each try takes three draws in this order: orientation, x, y. A fourth follows only
            // when all cells fit and an intensity applies, so a change of order changes all later
            // realisations.
            const int orientation = static_cast<int>(st.Rand.Draw(4)) + 1;
            const int x0 = static_cast<int>(st.Rand.Draw(Count(nx)));
            const int y0 = static_cast<int>(st.Rand.Draw(Count(ny)));
            bool refused = false;
            for (int i = 0; i < n && !refused; ++i) {
                // Offsets from the corner of the object are turned before the new position is
                // added. With w = 3 and h = 1 the offset (1, 0) becomes (2, 1) for orientation 2,
                // (0, 1) for 3 and (1, 2) for 4.
                const int dx = o.CellX[i] - o.X0, dy = o.CellY[i] - o.Y0;
                int tx = dx, ty = dy;
                if (orientation == 2) {
                    tx = w - dx;
                    ty = h - dy;
                } else if (orientation == 3) {
                    tx = dy;
                    ty = dx;
                } else if (orientation == 4) {
                    tx = h - dy;
                    ty = w - dx;
                }
                int x = x0 + tx, y = y0 + ty;
                if (wrap) {
                    x = WrapX(st, x);
                    y = WrapY(st, y);
                }
                // Must come before the layers and the mask are read, since they are indexed
                // without a check; the break keeps this cell from reaching them.
                if (x < 0 || x > nx || y < 0 || y > ny) {
                    refused = true;
                    break;
                }
                // The own layer holds the objects placed earlier in this call, which keeps them
                // from overlapping. OnePointPerPattern leaves the other pattern out of the test.
                if (st.OnePointPerCell && (own[x][y] > 0 || (!st.OnePointPerPattern && other[x][y] > 0))) refused = true;
                if (st.StudyMask[x][y] == 0) refused = true;
                // Cells are collected first and written only when all have passed, so a refused
                // try leaves no part of an object behind.
                px[i] = x;
                py[i] = y;
            }
            if (refused) continue;
            if (intensity) {
                // The mean over all cells decides for the object as a whole. A mean of 0.25 gives
                // 250, which accepts the draws 0 to 250.
                double m = 0;
                for (int i = 0; i < n; ++i) m += intensityReady ? st.Intensity[layer][px[i]][py[i]] : 0.0;
                m /= n;
                const double r = st.Rand.Draw(1000);
                // The test for 0 is needed because a draw of 0 would pass at a mean of 0. Written
                // as a negation, the comparison also refuses a mean that is not a number.
                if (!(1000.0 * m >= r) || m == 0) continue;
            }
            for (int i = 0; i < n; ++i) {
                own[px[i]][py[i]] = 1;
                st.MarkGrid[px[i]][py[i]] = c;
                ++st.DistToBorderCount[px[i]];
            }
            ++placed;
            break;
        }
    }
    // With 3 of 4 objects placed 0.75 is added; a file without objects counts as fully placed,
    // which also avoids a division by 0.
    st.NullModelShare[layer] += objects.empty() ? 1.0 : static_cast<double>(placed) / objects.size();
    // Pattern 1 is fixed in this model, so its share counts as complete.
    if (keyword == "2random") st.NullModelShare[0] += 1.0;
}

void DrawObjectLabels(State& st) {
    // The files are read whole, so that a count without its objects is refused
    // before the draws.
    st.NumObjects1 = static_cast<int>(ReadObjectFile(ObjectFileName(st, 1), st.GridNX, st.GridNY).size());
    st.NumObjects2 = static_cast<int>(ReadObjectFile(ObjectFileName(st, 2), st.GridNX, st.GridNY).size());
    const int n1 = st.NumObjects1, total = st.NumObjects1 + st.NumObjects2;
    std::vector<char> marked(static_cast<std::size_t>(total), 0);
    // A number drawn twice is drawn again and k stays. The loop ends because n1 is at most the
    // total; with no objects in file 1 nothing is drawn.
    for (int k = 0; k < n1;) {
        const auto i = st.Rand.Draw(Count(total));
        if (!marked[i]) {
            marked[i] = 1;
            ++k;
        }
    }
    // Label 2 is the start value and the marked objects get 1. With 3 and 2 objects the marks 0, 3
    // and 4 give the labels 1 2 2 and 1 1, so again three objects have label 1.
    st.ObjectLabel1.assign(static_cast<std::size_t>(n1), 2);
    st.ObjectLabel2.assign(static_cast<std::size_t>(st.NumObjects2), 2);
    for (int i = 0; i < n1; ++i)
        if (marked[i]) st.ObjectLabel1[i] = 1;
    for (int i = 0; i < st.NumObjects2; ++i)
        if (marked[n1 + i]) st.ObjectLabel2[i] = 1;
}

void SimulateShapeNullModel(TForm1& form, int count1, int count2, const std::string& keyword) {
    State& st = form.st;
    const std::string problem = ShapeCombinationProblem(st);
    if (!problem.empty()) throw TessavoError(problem);
    if (!GridsReady(st)) throw TessavoError("There is no grid to place the objects in.");
    // The grids are changed cell by cell from here on, so a kept list of occupied cells would no
    // longer agree with them.
    ForgetOccupiedCells(st);
    for (int x = 1; x <= st.GridNX; ++x)
        for (int y = 1; y <= st.GridNY; ++y) {
            st.PatternGrid[1][x][y] = 0;
            // "2random" keeps pattern 1, so its layer is not cleared.
            if (keyword != "2random") st.PatternGrid[0][x][y] = 0;
        }
    const std::string& mode = st.ShapeMode;
    // The objects go first, so that the points of pattern 2 are simulated with pattern 1 already
    // in its layer; the count of 0 leaves out the points of pattern 1.
    if (mode == "1shape") {
        PlaceObjectsRandomly(st, count1, count2, keyword, "1");
        SimulateNullModel(form, 0, count2, keyword);
    } else if (mode == "2shape") {
        // Pattern 1 has to be in its layer before the objects of pattern 2 are placed, because
        // they are tested against it.
        if (keyword == "2random") ReadPattern1TempFile(st);
        PlaceObjectsRandomly(st, count1, count2, keyword, "2");
        if (keyword == "12random") SimulateNullModel(form, count1, 0, "12random");
    } else if (keyword == "subsample") {
        DrawObjectLabels(st);
        // One call is enough: under "subsample" the pattern is not looked at and both files are
        // labelled.
        PlaceObjectsRandomly(st, count1, count2, keyword, "1");
    } else {
        if (keyword == "12random") PlaceObjectsRandomly(st, count1, count2, keyword, "1");
        if (keyword == "2random" || keyword == "12random") PlaceObjectsRandomly(st, count1, count2, keyword, "2");
        if (keyword == "move") SimulateNullModel(form, count1, count2, "move");
    }
}

// The order of the tests matters: the first one that applies gives the message, and the last
// catches every keyword the earlier ones did not name. A mode without shapes has no problem at
// all.
std::string ShapeCombinationProblem(const State& st) {
    const std::string& mode = st.ShapeMode;
    const std::string& k = st.NullModel;
    if (!IsShapeMode(mode)) return "";
    if (IsThomasKeyword(k) || k.rfind("cluster", 0) == 0)
        return "Objects of real shape cannot be simulated with a \"Cluster process\": untick \"Pat 1\" and \"Pat 2\" "
               "of \"Real shape:\" or choose another null model.";
    if (k == "subsample" && mode != "12shape")
        return "In random labeling you need to enable \"real shape\" for both patterns";
    if (k == "2random" && mode == "1shape")
        return "\"Pattern 1 fix, pattern 2 random\" keeps pattern 1 as observed: real shape goes with it for pattern 2 "
               "only. Tick \"Pat 2\" of \"Real shape:\" instead of \"Pat 1\" or choose another null model.";
    if (k == "move" && mode == "2shape")
        return "\"Toroidal shift (pattern 2 moves)\" moves the observed pattern 2 as a whole: untick \"Pat 2\" of "
               "\"Real shape:\" or choose another null model.";
    if (k != "12random" && k != "2random" && k != "move" && k != "subsample")
        return "Objects of real shape cannot be simulated with this null model: choose \"Pattern 1 and 2 random\", "
               "\"Pattern 1 fix, pattern 2 random\", \"Random labeling\" or \"Toroidal shift (pattern 2 moves)\".";
    return "";
}

// Meant to come before the simulation, which throws the same text as an error when a wrong
// combination gets that far.
void RefuseUnsupportedShapeRun(TForm1& form) {
    const std::string problem = ShapeCombinationProblem(form.st);
    if (problem.empty()) return;
    form.st.MessageResult = form.MessageBox(problem, kErrorCaption, MB_OK);
    throw ActionStopped();
}
