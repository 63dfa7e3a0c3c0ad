// An object file (".pa1" layout) read and its objects placed: the first byte
// picks the grid (1..16 x 1..16 cells) and the edge correction, the rest is the file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "data/objects.h"
#include "engine/shape_null_model.h"

// Prepares grids with every study cell open, reads the object file by two routes and then places
// objects with each edge correction and as a subsample. Each step has its own Guarded, so a
// reported error in one does not stop the next.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    State& st = fuzz::TheApp().st;
    // With one part nothing is split, so NUL bytes stay in the file.
    const auto parts = fuzz::Split(data + 1, size - 1, 1);
    fuzz::WriteBytes("objects.pa1", parts[0]);
    // Low four bits give nx, high four ny: 0x52 makes 3 x 6 cells.
    const int nx = 1 + (data[0] & 15), ny = 1 + ((data[0] >> 4) & 15);
    st.GridNX = nx;
    st.GridNY = ny;
    // The App outlives a single input, so the grids are emptied and sized anew for this nx and ny.
    st.PatternGrid.clear();
    SetLength(st.PatternGrid, 2, nx + 6, ny + 6);
    st.StudyMask.clear();
    SetLength(st.StudyMask, nx + 6, ny + 6);
    st.MarkGrid.clear();
    SetLength(st.MarkGrid, nx + 7, ny + 7);
    st.CellCategory.clear();
    SetLength(st.CellCategory, nx + 7, ny + 7);
    for (int x = 1; x <= nx; ++x)
        for (int y = 1; y <= ny; ++y) st.StudyMask[x][y] = 1;
    st.ShapeFile1 = st.ShapeFile2 = "objects.pa1";
    st.OnePointPerCell = true;
    st.Rand.seed = data[0];
    fuzz::Guarded([&] { ReadObjectFile("objects.pa1", nx, ny); });
    fuzz::Guarded([&] { ReadChosenObjectFile("objects.pa1", nx, ny); });
    for (const char* edge : {"none", "torus"}) {
        st.ShapeEdgeCorrection = edge;
        fuzz::Guarded([&] { PlaceObjectsRandomly(st, 0, 0, "12random", "1"); });
    }
    // Labels are drawn before the subsample; an error there skips the placement too.
    fuzz::Guarded([&] {
        DrawObjectLabels(st);
        PlaceObjectsRandomly(st, 0, 0, "subsample", "1");
    });
    return 0;
}
