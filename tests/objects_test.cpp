// Objects of real shape: labelling, the object files, placement, random
// labelling of objects and the combinations a run refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "data/objects.h"
#include "engine/object_labelling.h"
#include "engine/shape_null_model.h"
#include "platform/errors.h"
#include "support/lcg.h"
#include "support/temp_dir.h"
#include "model/app.h"

namespace {

// Members are built in declaration order: script before app, which takes its hooks from it, and
// app before form and st, which are references into it. Moving a line up would bind a reference or
// hook to something not yet built.
struct ObjectsTest : TempDirTest {
    HeadlessScript script;
    App app{MakeHeadlessHooks(script)};
    TForm1& form = *app.Form1;
    State& st = app.st;

    // Rows of the map are y = 1.., characters x = 1..: '1' pattern 1, '2'
    // pattern 2, 'b' both, '.' empty. Every cell is in the study area.
    void Map(const std::vector<std::string>& rows) {
        // Takes at least one row, and the first row sets the width, so a later row must not be
        // shorter: the loop below indexes all of them up to nx.
        const int ny = static_cast<int>(rows.size()), nx = static_cast<int>(rows[0].size());
        st.GridNX = nx;
        st.GridNY = ny;
        // Clearing before SetLength drops the old elements, so cells placed by an earlier run
        // cannot survive into a new map of the same size.
        st.PatternGrid.clear();
        SetLength(st.PatternGrid, 2, nx + 6, ny + 6);
        st.StudyMask.clear();
        SetLength(st.StudyMask, nx + 6, ny + 6);
        st.CellCategory.clear();
        SetLength(st.CellCategory, nx + 7, ny + 7);
        st.MarkGrid.clear();
        SetLength(st.MarkGrid, nx + 7, ny + 7);
        st.Intensity.clear();
        SetLength(st.Intensity, 2, nx + 6, ny + 6);
        for (int y = 1; y <= ny; ++y)
            for (int x = 1; x <= nx; ++x) {
                // The grids are indexed [x][y] from 1, the strings [row][column] from 0. In
                // {"1...", "11..", "...1"} the last '1' is rows[2][3] and lands in
                // PatternGrid[0][4][3].
                const char c = rows[y - 1][x - 1];
                st.StudyMask[x][y] = 1;
                st.PatternGrid[0][x][y] = c == '1' || c == 'b';
                st.PatternGrid[1][x][y] = c == '2' || c == 'b';
            }
        // From here on Map puts the settings back to defaults, so a test that wants another
        // neighbourhood, edge rule or shape file must set it after calling Map.
        st.PatchNeighbourhood = 8;
        st.MaxPatchSize1 = st.MaxPatchSize2 = 2000;
        st.UseCategories = false;
        st.ShapeApproximation = 0;
        st.ShapeFile1.clear();
        st.ShapeFile2.clear();
        st.ShapeEdgeCorrection = "none";
        st.OnePointPerCell = true;
        st.OnePointPerPattern = false;
        st.HeteroPoisson = st.HomPattern1 = st.HomPattern2 = st.HomPattern12 = false;
        st.NullModelShare[0] = st.NullModelShare[1] = 0;
        st.DistToBorderCount.assign(nx + 4, 0);
        // A fixed seed makes the random draws after a Map repeatable from run to run.
        st.Rand.seed = 0;
    }
    // Reads back the file that LabelObjects writes, so labelling has to come first. The pattern
    // number counts from 1, whereas Cells takes a layer counted from 0: Objects(1) and Cells(0)
    // concern the same pattern.
    std::vector<Individuum> Objects(int pattern) {
        return ReadObjectFile("temppatch" + std::to_string(pattern) + ".dat", st.GridNX, st.GridNY);
    }
    int Cells(int layer) {
        int n = 0;
        // Starts at index 0, outside the study area, so that a cell wrongly placed there shows up
        // in the count.
        for (int x = 0; x <= st.GridNX; ++x)
            for (int y = 0; y <= st.GridNY; ++y) n += st.PatternGrid[layer][x][y];
        return n;
    }
};

TEST_F(ObjectsTest, NeighbourhoodDecidesWhichCellsFormOneObject) {
    // Together the cases pin the three neighbourhoods: 4 joins cells sharing a side, 8 also those
    // touching at a corner, and 12 also those two steps apart along a row or column. The offset
    // (2, 2) of the last case is beyond 12.
    struct Case {
        std::vector<std::string> map;
        int neighbourhood, objects;
    } cases[] = {
        {{"1..", ".1.", "..."}, 4, 2},   // corner contact
        {{"1..", ".1.", "..."}, 8, 1},
        {{"1.1", "...", "..."}, 8, 2},   // one empty cell between them
        {{"1.1", "...", "..."}, 12, 1},
        {{"1..", "...", "1.."}, 12, 1},
        {{"11.", ".1.", ".11"}, 4, 1},
        {{"1..", "...", "..1"}, 12, 2},  // a diagonal gap stays open
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map[0] + "/" + c.map[1] + "/" + c.map[2] + " with " + std::to_string(c.neighbourhood));
        Map(c.map);
        st.PatchNeighbourhood = c.neighbourhood;
        LabelObjects(st, 1, 4);
        EXPECT_EQ(st.NumObjects, c.objects);
        // The count kept in the state and the number of objects in the written file must agree.
        EXPECT_EQ(static_cast<int>(Objects(1).size()), c.objects);
    }
}

TEST_F(ObjectsTest, SizeCapSplitsAPatchAndCategoriesSeparateObjects) {
    Map(std::vector<std::string>(25, std::string(10, '1')));  // one patch of 250 cells
    st.MaxPatchSize1 = 100;
    LabelObjects(st, 1, 4);
    const auto objects = Objects(1);
    // 250 cells under a cap of 100 need at least three objects (100 + 100 + 50). There may be
    // more, because what remains after a cut can fall into separate pieces.
    ASSERT_GE(objects.size(), 3u);
    EXPECT_EQ(objects[0].NCells, 100);
    int total = 0;
    for (const auto& o : objects) {
        EXPECT_LE(o.NCells, 100);
        total += o.NCells;
    }
    // Splitting must not lose cells: the sizes of the pieces add up to the whole patch.
    EXPECT_EQ(total, 250);

    Map({"11..", "11..", "...."});
    // The 2 x 2 block gets category 7 in column x = 1 and 9 in column x = 2. The border matters
    // only once UseCategories is on, which Map has just switched off, hence one object first and
    // two afterwards.
    st.CellCategory[1][1] = st.CellCategory[1][2] = 7;
    st.CellCategory[2][1] = st.CellCategory[2][2] = 9;
    LabelObjects(st, 1, 4);
    EXPECT_EQ(st.NumObjects, 1) << "without categories";
    st.UseCategories = true;
    LabelObjects(st, 1, 4);
    EXPECT_EQ(st.NumObjects, 2);
    EXPECT_EQ(st.MarkGrid[1][2], 7);
    EXPECT_EQ(st.MarkGrid[2][2], 9);
}

TEST_F(ObjectsTest, ObjectFilesByteForByte) {
    // x runs along a row, y down the rows: an L of three cells and a single cell.
    Map({"1...", "11..", "...1"});
    LabelObjects(st, 1, 4);
    // The first line is the number of objects. Each object line holds X0, Y0, width, height, the
    // number of cells and then the x y pairs. Width and height are largest minus smallest
    // coordinate: the L spans x 1..2 and gets 1, the single cell gets 0.
    EXPECT_EQ(ReadFile("temppatch1.dat"),
              "2\n"
              "     1      1      1      1      3    1    1    1    2    2    2 \n"
              "     4      3      0      0      1    4    3 \n");
    // The header gives the x range 1..4 and the y range 1..3. The lines below run over x and their
    // columns over y, so the picture is the map transposed, with object numbers in place of the
    // marks: the 2 in the last line is cell (4, 3).
    EXPECT_EQ(ReadFile("temppatchNr1.dat"),
              " 1     4  1     3\n"
              "    1      1      0  \n"
              "    0      1      0  \n"
              "    0      0      0  \n"
              "    0      0      2  \n");
    LabelObjects(st, 2, 4);
    // A pattern without cells still gets a file, holding just the count 0.
    EXPECT_EQ(ReadFile("temppatch2.dat"), "0\n");
}

TEST_F(ObjectsTest, ApproximationsByDiscAndByCentroid) {
    Map({"11111....", ".........", ".........", ".........", "........."});
    // Approximation 1 swaps the bar of five cells for a compact disc of as many cells. It is
    // tested before approximation 2 because it leaves the grid alone, so the second labelling
    // still finds the whole bar.
    st.ShapeApproximation = 1;
    LabelObjects(st, 1, 4);
    auto o = Objects(1).at(0);
    // The centre (4, 2) and its four neighbours, with the disc's own origin and extent.
    std::set<std::pair<int, int>> cells;
    for (int i = 0; i < o.NCells; ++i) cells.insert({o.CellX[i], o.CellY[i]});
    EXPECT_EQ(cells, (std::set<std::pair<int, int>>{{4, 2}, {3, 2}, {4, 1}, {4, 3}, {5, 2}}));
    EXPECT_EQ(std::vector<int>({o.X0, o.Y0, o.Width, o.Height}), std::vector<int>({3, 1, 2, 2}));
    EXPECT_EQ(Cells(0), 5) << "the pattern keeps its cells";

    st.ShapeApproximation = 2;
    LabelObjects(st, 1, 4);
    o = Objects(1).at(0);
    // The bar x = 1..5 in row 1 shrinks to its centroid, x = (1+2+3+4+5)/5 = 3. Width and height
    // are 1 here, not the 0 that a single cell gets when labelled without approximation.
    EXPECT_EQ(std::vector<int>({o.X0, o.Y0, o.Width, o.Height, o.NCells, o.CellX[0], o.CellY[0]}),
              std::vector<int>({3, 1, 1, 1, 1, 3, 1}));
    // Unlike the disc, this approximation also rewrites the pattern itself: of the five cells just
    // the centroid stays set.
    EXPECT_EQ(Cells(0), 1);
    EXPECT_EQ(st.PatternGrid[0][3][1], 1);

    // Beyond the first 305 offsets the order goes on.
    const auto disc = DiscOffsets(3000);
    ASSERT_EQ(disc.size(), 3000u);
    EXPECT_EQ(disc[0], std::make_pair(0, 0));
    EXPECT_EQ(disc[1], std::make_pair(-1, 0));
    EXPECT_EQ(disc[2], std::make_pair(0, -1));
    // Index 0 is the centre and 1 to 4 are its side neighbours, so index 5 is the first offset at
    // squared distance 2.
    EXPECT_EQ(disc[5], std::make_pair(-1, -1));
    // Squared distance from the centre must not fall along the list, so that a prefix of any
    // length is a disc.
    for (std::size_t i = 1; i < disc.size(); ++i) {
        const int a = disc[i - 1].first * disc[i - 1].first + disc[i - 1].second * disc[i - 1].second;
        const int b = disc[i].first * disc[i].first + disc[i].second * disc[i].second;
        ASSERT_LE(a, b) << i;
    }
    // Collecting the offsets in a set shows that none occurs twice; a repeat would give a disc
    // fewer cells than asked for.
    EXPECT_EQ((std::set<std::pair<int, int>>(disc.begin(), disc.end()).size()), 3000u);
}


// Transformed offsets of the four orientations, moved and wrapped as the
// placement rules say; an independent copy of those rules.
std::set<std::pair<int, int>> Expected(const Individuum& o, int orientation, int px, int py, int nx, int ny,
                                       bool wrap, bool& inside) {
    std::set<std::pair<int, int>> cells;
    inside = true;
    for (int i = 0; i < o.NCells; ++i) {
        const int dx = o.CellX[i] - o.X0, dy = o.CellY[i] - o.Y0;
        // In order: unchanged, turned by 180 degrees, mirrored on the diagonal, mirrored on the
        // other diagonal. Subtracting from width or height keeps offsets at 0 or above. With width
        // 2 and height 1 the offset (2, 0) becomes (2, 0), (0, 1), (0, 2) and (1, 0).
        const int t[4][2] = {{dx, dy}, {o.Width - dx, o.Height - dy}, {dy, dx}, {o.Height - dy, o.Width - dx}};
        int x = px + t[orientation - 1][0], y = py + t[orientation - 1][1];
        // One step of the grid size is enough, since positions start below nx and ny and the
        // object is smaller than the grid. On 8 columns x = 0 becomes 8 and x = 9 becomes 1, so a
        // wrapped object is inside at the first try.
        if (wrap) {
            if (x <= 0) x += nx;
            if (x > nx) x -= nx;
            if (y <= 0) y += ny;
            if (y > ny) y -= ny;
        }
        if (x < 1 || x > nx || y < 1 || y > ny) inside = false;  // cells at 0 lie outside the study area
        cells.insert({x, y});
    }
    return cells;
}

TEST_F(ObjectsTest, PlacedCellsAreTheTransformedOffsetsAtTheDrawnPosition) {
    // An L without symmetry: (1,1) (2,1) (3,1) (1,2).
    Map({"111.....", "1.......", "........", "........", "........", "........"});
    LabelObjects(st, 1, 4);
    const Individuum object = Objects(1).at(0);
    ASSERT_EQ(object.Width, 2);
    ASSERT_EQ(object.Height, 1);
    for (const char* edge : {"none", "torus", "smaller"}) {
        std::set<int> orientations;
        int wrapped = 0;
        for (std::uint32_t seed = 1; seed <= 300; ++seed) {
            SCOPED_TRACE(std::string(edge) + " seed " + std::to_string(seed));
            // The grid is emptied before each placement, so the object has to come from the
            // labelling done above and not from cells still on the map.
            Map({"........", "........", "........", "........", "........", "........"});
            st.ShapeEdgeCorrection = edge;
            st.Rand.seed = seed;
            // A second generator with the same seed replays the draws: orientation, then x, then
            // y. A rejected position uses up its three draws as well, so the order and number of
            // draws are part of what is tested.
            Lcg lcg{seed};
            std::set<std::pair<int, int>> expected;
            const bool wrap = std::string(edge) != "none";
            for (int tries = 1; tries <= 2001; ++tries) {
                const int o = static_cast<int>(lcg.Draw(4)) + 1;
                const int px = static_cast<int>(lcg.Draw(8)), py = static_cast<int>(lcg.Draw(6));
                bool inside = false;
                expected = Expected(object, o, px, py, 8, 6, wrap, inside);
                if (inside) {
                    orientations.insert(o);
                    // Counts accepted positions so near the right or lower edge (px = 7 or py = 5)
                    // that the object's length of 2 can reach past it. The check after the loop
                    // uses it to show that the seeds cover wrapping.
                    if (px + 2 > 8 || py + 2 > 6) ++wrapped;
                    break;
                }
            }
            PlaceObjectsRandomly(st, 0, 0, "12random", "1");
            std::set<std::pair<int, int>> placed;
            for (int x = 0; x <= 8; ++x)
                for (int y = 0; y <= 6; ++y)
                    if (st.PatternGrid[0][x][y]) placed.insert({x, y});
            ASSERT_EQ(placed, expected);
            // Equal end seeds mean that placement made neither more nor fewer draws than the
            // replay, which equal cells alone would not show.
            EXPECT_EQ(st.Rand.seed, lcg.seed) << "the draws in order";
            EXPECT_EQ(st.NullModelShare[0], 1.0);
        }
        EXPECT_EQ(orientations.size(), 4u) << edge;
        if (std::string(edge) != "none") EXPECT_GT(wrapped, 0) << edge;
    }
}

TEST_F(ObjectsTest, OnePointPerCellKeepsObjectsApartAndTheShareCountsTheDropped) {
    // 30 squares of 2 x 2 cells for pattern 1 and 30 for pattern 2 on 20 x 20 cells.
    std::vector<std::string> rows(20, std::string(20, '.'));
    for (int k = 0; k < 30; ++k) {
        // Six blocks to a row at a pitch of 3 leave one empty cell between neighbours, so they
        // stay separate objects. Odd k goes to pattern 2: k = 7 starts at x = 4, y = 4.
        const int x = 1 + (k % 6) * 3, y = 1 + (k / 6) * 3;
        for (int dx = 0; dx < 2; ++dx)
            for (int dy = 0; dy < 2; ++dy) rows[y - 1 + dy][x - 1 + dx] = k % 2 ? '2' : '1';
    }
    Map(rows);
    st.PatchNeighbourhood = 4;
    LabelObjects(st, 1, 4);
    LabelObjects(st, 2, 4);
    ASSERT_EQ(Objects(1).size(), 15u);
    ASSERT_EQ(Objects(2).size(), 15u);
    for (const char* edge : {"none", "torus"}) {
        SCOPED_TRACE(edge);
        st.ShapeEdgeCorrection = edge;
        // Clears just the cells. Calling Map here would also reset the edge correction chosen for
        // this round.
        for (auto& layer : st.PatternGrid)
            for (auto& column : layer) std::fill(column.begin(), column.end(), 0);
        st.NullModelShare[0] = st.NullModelShare[1] = 0;
        PlaceObjectsRandomly(st, 0, 0, "12random", "1");
        PlaceObjectsRandomly(st, 0, 0, "12random", "2");
        // 15 objects of 4 cells per pattern. Pattern 2 is placed second and has to avoid the cells
        // pattern 1 already holds.
        EXPECT_EQ(Cells(0), 60);
        EXPECT_EQ(Cells(1), 60);
        for (int x = 0; x <= 20; ++x)
            for (int y = 0; y <= 20; ++y) ASSERT_FALSE(st.PatternGrid[0][x][y] && st.PatternGrid[1][x][y]);
        EXPECT_EQ(st.NullModelShare[0], 1.0);
        EXPECT_EQ(st.NullModelShare[1], 1.0);
    }

    // Two objects of 3 x 3 cells on 3 x 3 cells: the second finds no place.
    Map({"111", "111", "111"});
    const Individuum block = [&] {
        LabelObjects(st, 1, 4);
        return Objects(1).at(0);
    }();
    WriteObjectFile("two.pa1", {block, block});
    st.ShapeFile1 = "two.pa1";
    Map({"...", "...", "..."});
    // Map clears ShapeFile1, so the file has to be named after it.
    st.ShapeFile1 = "two.pa1";
    PlaceObjectsRandomly(st, 0, 0, "2random", "1");
    EXPECT_EQ(Cells(0), 9);
    EXPECT_EQ(st.NullModelShare[0], 0.5 + 1.0) << "the share, and 1.0 under \"2random\"";
    int counted = 0;
    for (int v : st.DistToBorderCount) counted += v;
    // One entry per placed cell: the 9 cells of the first block are counted, and the dropped block
    // adds nothing.
    EXPECT_EQ(counted, 9);

    // A heterogeneous intensity of 0 everywhere places nothing.
    Map({"...", "...", "..."});
    st.ShapeFile1 = "two.pa1";
    st.HeteroPoisson = st.HomPattern1 = true;
    PlaceObjectsRandomly(st, 0, 0, "12random", "1");
    EXPECT_EQ(Cells(0), 0);
    EXPECT_EQ(st.NullModelShare[0], 0.0);
}

TEST_F(ObjectsTest, RandomLabellingOfObjectsDrawsEveryLabelSetEquallyOften) {
    Map({"1.1.2", ".....", "2...2"});
    st.PatchNeighbourhood = 4;
    LabelObjects(st, 1, 4);
    LabelObjects(st, 2, 4);
    std::map<int, int> sets;
    constexpr int kRuns = 100000;
    for (int run = 0; run < kRuns; ++run) {
        DrawObjectLabels(st);
        ASSERT_EQ(st.ObjectLabel1.size(), 2u);
        ASSERT_EQ(st.ObjectLabel2.size(), 3u);
        // Bits 0 and 1 stand for the pattern-1 objects, bits 2 to 4 for those of pattern 2. Labels
        // {2, 1} and {1, 2, 2} give 2 + 4 = 6.
        int key = 0, ones = 0;
        for (int i = 0; i < 5; ++i) {
            const int label = i < 2 ? st.ObjectLabel1[i] : st.ObjectLabel2[i - 2];
            if (label == 1) {
                key |= 1 << i;
                ++ones;
            }
        }
        // Labels are shuffled, not drawn independently, so the number of 1s stays that of the
        // pattern-1 objects. Two out of five gives the 10 possible sets expected below.
        ASSERT_EQ(ones, 2);
        ++sets[key];
    }
    ASSERT_EQ(sets.size(), 10u);
    double chi2 = 0;
    // Each set is expected 10000 times; one that came up 10100 times would add 100 * 100 / 10000 =
    // 1. As Map set the seed, the result does not vary between runs and the threshold cannot fail
    // now and then.
    for (const auto& [key, n] : sets) chi2 += (n - kRuns / 10.0) * (n - kRuns / 10.0) / (kRuns / 10.0);
    EXPECT_LT(chi2, 27.88) << "chi-square with 9 degrees of freedom, p = 0.001";

    // The new labels go to the objects' cells.
    for (auto& layer : st.PatternGrid)
        for (auto& column : layer) std::fill(column.begin(), column.end(), 0);
    // Labels set by hand make the outcome predictable: the label, not the file an object came
    // from, picks the layer. The first pattern-1 object has label 2 and goes to layer 1. The
    // single call for "1" places the objects of both patterns.
    st.ObjectLabel1 = {2, 1};
    st.ObjectLabel2 = {1, 2, 2};
    PlaceObjectsRandomly(st, 0, 0, "subsample", "1");
    // Objects in file order: pattern 1 (1,1), (3,1); pattern 2 (1,3), (5,1), (5,3).
    EXPECT_EQ(std::vector<int>({st.PatternGrid[1][1][1], st.PatternGrid[0][3][1], st.PatternGrid[0][1][3],
                                st.PatternGrid[1][5][1], st.PatternGrid[1][5][3]}),
              std::vector<int>({1, 1, 1, 1, 1}));
    EXPECT_EQ(Cells(0), 2);
    EXPECT_EQ(Cells(1), 3);

    WriteFile("none.pa1", "0\n");
    st.ShapeFile1 = "none.pa1";
    DrawObjectLabels(st);
    EXPECT_EQ(st.ObjectLabel2, std::vector<int>({2, 2, 2})) << "no pattern-1 objects: all get label 2";
    // A count without its objects is refused before any draw.
    WriteFile("short.pa1", "99999999\n     1      1      0      0      1    1    1 \n");
    st.ShapeFile1 = "short.pa1";
    const auto seed = st.Rand.seed;
    EXPECT_THROW(DrawObjectLabels(st), FileError);
    EXPECT_EQ(st.Rand.seed, seed);
}

TEST_F(ObjectsTest, RefusedCombinationsAndMalformedObjectFiles) {
    // says is a part of the expected message; an empty one marks a combination that is allowed.
    struct Combination {
        const char *mode, *model, *says;
    } combinations[] = {
        {"1shape", "2random", "\"Pattern 1 fix, pattern 2 random\" keeps pattern 1"},
        {"1shape", "cluster1", "\"Cluster process\""},
        {"12shape", "cluster12", "\"Cluster process\""},
        {"2shape", "cluster22", "\"Cluster process\""},
        {"2shape", "move", "\"Toroidal shift (pattern 2 moves)\""},
        {"1shape", "subsample", "In random labeling you need to enable \"real shape\" for both patterns"},
        {"2shape", "subsample", "In random labeling you need to enable \"real shape\" for both patterns"},
        {"12shape", "quorbel", "cannot be simulated with this null model"},
        {"1shape", "12random", ""},
        {"2shape", "2random", ""},
        {"2shape", "12random", ""},
        {"12shape", "2random", ""},
        {"12shape", "move", ""},
        {"1shape", "move", ""},
        {"12shape", "subsample", ""},
        {"", "cluster1", ""},
    };
    Map({"...", "...", "..."});
    for (const Combination& c : combinations) {
        SCOPED_TRACE(std::string(c.mode) + " with " + c.model);
        st.ShapeMode = c.mode;
        st.NullModel = c.model;
        const std::string problem = ShapeCombinationProblem(st);
        if (*c.says == 0) {
            EXPECT_EQ(problem, "");
            // Allowed combinations stop here, because the calls below expect a refusal.
            continue;
        }
        EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
        script.log.clear();
        const auto before = st.PatternGrid;
        EXPECT_THROW(RefuseUnsupportedShapeRun(form), ActionStopped);
        ASSERT_EQ(script.log.size(), 1u);
        EXPECT_EQ(script.log[0].text, problem);
        // The simulation refuses by itself too, so a caller that leaves out the check above still
        // cannot start such a run.
        EXPECT_THROW(SimulateShapeNullModel(form, 1, 1, c.model), TessavoError);
        EXPECT_EQ(st.PatternGrid, before) << "nothing simulated";
    }

    struct Malformed {
        const char *text, *says;
    } files[] = {
        {"-1\n", "line 1: the number of objects must be 0 or more, not -1"},
        {"1\n     1      1      0      0      0 \n", "line 2: object 1 has 0 cells"},
        {"1\n     1      1      0      0      1    4    1 \n", "line 2: cell (4, 1) of object 1 lies outside"},
        {"2\n     1      1      0      0      1    1    1 \n     1      1      0      0      1    1   -1 \n",
         "line 3: cell (1, -1) of object 2 lies outside"},
        // Values beyond an Integer, and corners or extents off the grid whose
        // offsets would overflow at placement.
        {"1\n 95999999999      1      0      0      1    1    1 \n",
         "line 2: expected X0 of object 1, but 95999999999 is too large"},
        {"1\n     1      1 95999999999      0      1    1    1 \n",
         "line 2: expected the width of object 1, but 95999999999 is too large"},
        {"2\n     1      1      0      0      1    1    1 \n -2147483648      1      0      0      1    1    1 \n",
         "line 3: X0 of object 2 is -2147483648; it must lie in 0..3 on the grid of 3 x 3 cells"},
        {"1\n     1      1      0      7      1    1    1 \n", "line 2: the height of object 1 is 7; it must lie in 0..3"},
        {"1\n     1      1      0      0      2    1    1 \n", "objects.pa1\""},
        {"one\n", "objects.pa1\", line 1"},
    };
    for (const Malformed& m : files) {
        SCOPED_TRACE(m.text);
        WriteFile("objects.pa1", m.text);
        // Caught by hand because the message is checked as well: it must name the file and contain
        // the expected words.
        try {
            ReadObjectFile("objects.pa1", 3, 3);
            ADD_FAILURE() << "read";
        } catch (const FileError& e) {
            EXPECT_NE(std::string(e.what()).find(m.says), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("objects.pa1"), std::string::npos) << e.what();
        }
    }

    // An object of more cells than 2000: the work list grows with it.
    Map(std::vector<std::string>(60, std::string(60, '.')));
    // Built by hand, since labelling would split it at the cap of 2000 cells. Width and height are
    // 50 - 1 = 49, and NCells has to match the lengths of the two coordinate lists.
    Individuum big;
    for (int x = 1; x <= 50; ++x)
        for (int y = 1; y <= 50; ++y) {
            big.CellX.push_back(x);
            big.CellY.push_back(y);
        }
    big.X0 = big.Y0 = 1;
    big.Width = big.Height = 49;
    big.NCells = 2500;
    WriteObjectFile("big.pa1", {big});
    st.ShapeFile1 = "big.pa1";
    // With wrapping, the 50 x 50 block fits the empty 60 x 60 grid from any start position, so the
    // result does not depend on the draw.
    st.ShapeEdgeCorrection = "torus";
    PlaceObjectsRandomly(st, 0, 0, "12random", "1");
    EXPECT_EQ(Cells(0), 2500);
}

}  // namespace
