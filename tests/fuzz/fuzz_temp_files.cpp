// The temporary grid files of the observed data, read back into a grid whose
// size the first two bytes give: "tempp1.dat", NUL, "tempp2.dat", NUL,
// "temphab.dat".
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "data/temp_files.h"
#include "platform/errors.h"
#include "state/state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    State& st = fuzz::TheApp().st;
    const int nx = 1 + (data[0] & 63), ny = 1 + (data[1] & 63);
    const auto parts = fuzz::Split(data + 2, size - 2, 3);
    fuzz::WriteBytes("tempp1.dat", parts[0]);
    fuzz::WriteBytes("tempp2.dat", parts[1]);
    fuzz::WriteBytes("temphab.dat", parts[2]);
    st.GridNX = nx;
    st.GridNY = ny;
    st.PatternGrid.clear();
    st.StudyMask.clear();
    st.CellData.clear();
    SetLength(st.PatternGrid, 2, nx + 6, ny + 6);
    SetLength(st.StudyMask, nx + 6, ny + 6);
    SetLength(st.CellData, 2, nx + 6, ny + 6);
    // The first file read with the other two and alone: the same grid, count
    // and message.
    auto read = [&](void (*reader)(State&), std::vector<int>& grid) {
        try {
            reader(st);
        } catch (const FileError& e) {
            return e.file + ": " + e.what();
        } catch (const TessavoError& e) {
            return std::string(e.what());
        }
        for (int x = 1; x <= nx; ++x)
            for (int y = 1; y <= ny; ++y) grid.push_back(st.PatternGrid[0][x][y]);
        grid.push_back(st.NumPoints1);
        return std::string();
    };
    std::vector<int> all, first;
    const std::string allError = read(ReadPatternTempFiles, all);
    const std::string firstError = read(ReadPattern1TempFile, first);
    if (allError.empty() && (!firstError.empty() || all != first)) __builtin_trap();
    if (allError.rfind("tempp1.dat: ", 0) == 0 && allError != firstError) __builtin_trap();
    fuzz::Guarded([&] { ReadCellDataTempFiles(st); });
    return 0;
}
