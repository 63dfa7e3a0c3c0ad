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
#include "support/temp_dir.h"
#include "model/app.h"

namespace {

// An independent copy of the generator formula.
struct Lcg {
    std::uint32_t seed = 0;
    std::uint32_t Draw(std::uint32_t n) {
        seed = static_cast<std::uint32_t>(seed * 134775813ull + 1ull);
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>(n) * seed) >> 32);
    }
};

struct ObjectsTest : TempDirTest {
    HeadlessScript script;
    App app{MakeHeadlessHooks(script)};
    TForm1& form = *app.Form1;
    State& st = app.st;

    // Rows of the map are y = 1.., characters x = 1..: '1' pattern 1, '2'
    // pattern 2, 'b' both, '.' empty. Every cell is in the study area.
    void Map(const std::vector<std::string>& rows) {
        const int ny = static_cast<int>(rows.size()), nx = static_cast<int>(rows[0].size());
        st.GridNX = nx;
        st.GridNY = ny;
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
                const char c = rows[y - 1][x - 1];
                st.StudyMask[x][y] = 1;
                st.PatternGrid[0][x][y] = c == '1' || c == 'b';
                st.PatternGrid[1][x][y] = c == '2' || c == 'b';
            }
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
        st.Rand.seed = 0;
    }
    std::vector<Individuum> Objects(int pattern) {
        return ReadObjectFile("temppatch" + std::to_string(pattern) + ".dat", st.GridNX, st.GridNY);
    }
    int Cells(int layer) {
        int n = 0;
        for (int x = 0; x <= st.GridNX; ++x)
            for (int y = 0; y <= st.GridNY; ++y) n += st.PatternGrid[layer][x][y];
        return n;
    }
};

TEST_F(ObjectsTest, NeighbourhoodDecidesWhichCellsFormOneObject) {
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
        EXPECT_EQ(static_cast<int>(Objects(1).size()), c.objects);
    }
}

TEST_F(ObjectsTest, SizeCapSplitsAPatchAndCategoriesSeparateObjects) {
    Map(std::vector<std::string>(25, std::string(10, '1')));  // one patch of 250 cells
    st.MaxPatchSize1 = 100;
    LabelObjects(st, 1, 4);
    const auto objects = Objects(1);
    ASSERT_GE(objects.size(), 3u);
    EXPECT_EQ(objects[0].NCells, 100);
    int total = 0;
    for (const auto& o : objects) {
        EXPECT_LE(o.NCells, 100);
        total += o.NCells;
    }
    EXPECT_EQ(total, 250);

    Map({"11..", "11..", "...."});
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
    EXPECT_EQ(ReadFile("temppatch1.dat"),
              "2\n"
              "     1      1      1      1      3    1    1    1    2    2    2 \n"
              "     4      3      0      0      1    4    3 \n");
    EXPECT_EQ(ReadFile("temppatchNr1.dat"),
              " 1     4  1     3\n"
              "    1      1      0  \n"
              "    0      1      0  \n"
              "    0      0      0  \n"
              "    0      0      2  \n");
    LabelObjects(st, 2, 4);
    EXPECT_EQ(ReadFile("temppatch2.dat"), "0\n");
}

TEST_F(ObjectsTest, ApproximationsByDiscAndByCentroid) {
    Map({"11111....", ".........", ".........", ".........", "........."});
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
    EXPECT_EQ(std::vector<int>({o.X0, o.Y0, o.Width, o.Height, o.NCells, o.CellX[0], o.CellY[0]}),
              std::vector<int>({3, 1, 1, 1, 1, 3, 1}));
    EXPECT_EQ(Cells(0), 1);
    EXPECT_EQ(st.PatternGrid[0][3][1], 1);

    // Beyond the first 305 offsets the order goes on.
    const auto disc = DiscOffsets(3000);
    ASSERT_EQ(disc.size(), 3000u);
    EXPECT_EQ(disc[0], std::make_pair(0, 0));
    EXPECT_EQ(disc[1], std::make_pair(-1, 0));
    EXPECT_EQ(disc[2], std::make_pair(0, -1));
    EXPECT_EQ(disc[5], std::make_pair(-1, -1));
    for (std::size_t i = 1; i < disc.size(); ++i) {
        const int a = disc[i - 1].first * disc[i - 1].first + disc[i - 1].second * disc[i - 1].second;
        const int b = disc[i].first * disc[i].first + disc[i].second * disc[i].second;
        ASSERT_LE(a, b) << i;
    }
    EXPECT_EQ((std::set<std::pair<int, int>>(disc.begin(), disc.end()).size()), 3000u);
}

}  // namespace
