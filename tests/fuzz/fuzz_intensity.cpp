// An intensity file (".int") chosen in its panel and read by either "ok": the
// first byte picks the grid of the data (60 x 60 as the example, 4 x 3, 1 x 1
// or 16 x 9), the layer the file fills, the button, whether an observed
// pattern lies in the temporary grid files and whether the data are a matrix
// map; the rest is the file.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz_support.h"
#include "data/temp_files.h"
#include "grid/intensity_file.h"
#include "state/grid_wrap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    App& app = fuzz::TheApp();
    TForm1& form = *app.Form1;
    State& st = app.st;
    const uint8_t pick = data[0];
    fuzz::WriteBytes("in.int", std::string(reinterpret_cast<const char*>(data) + 1, size - 1));

    static const int sizes[4][2] = {{60, 60}, {4, 3}, {1, 1}, {16, 9}};
    const int nx = sizes[pick & 3][0], ny = sizes[pick & 3][1];
    st.GridNX = nx;
    st.GridNY = ny;
    st.PatternGrid.clear();
    SetLength(st.PatternGrid, 2, nx + 6, ny + 6);
    st.StudyMask.clear();
    SetLength(st.StudyMask, nx + 6, ny + 6);
    for (int x = 1; x <= nx; ++x)
        for (int y = 1; y <= ny; ++y) {
            st.StudyMask[x][y] = (x + y) % 7 != 0;
            st.PatternGrid[0][x][y] = (x * 3 + y) % 5 == 0;
            st.PatternGrid[1][x][y] = (x + 2 * y) % 4 == 0 ? 2 : 0;
        }
    std::error_code ec;
    for (const char* name : {"tempp1.dat", "tempp2.dat", "temphab.dat"}) std::filesystem::remove(name, ec);
    st.PatternGridCopy = st.PatternGrid;
    if (pick & 32) fuzz::Guarded([&] { WriteGridTempFiles(st); });

    RadioButton* layers[4] = {&form.RadioButtonInHomk1, &form.RadioButtonInhomk2, &form.RadioButtonInhomk12,
                              &form.RadioButtonInHomk1};
    layers[(pick >> 2) & 3]->SetChecked(true);
    // A matrix map is read again after the null model's file: with no data
    // file chosen, that reader says so.
    (pick & 64 ? form.RadioButtonMatrix : form.RadioButtonList).SetChecked(true);
    st.DataFileName.clear();
    form.FileListBox4.Refresh();
    fuzz::Guarded([&] {
        form.FileListBox4.UserSelect("in.int");
        if (pick & 16)
            ReadIntensityForNullModel(form);
        else
            ReadIntensityForInhomogeneousK(form);
    });
    // A loaded intensity covers the grid.
    if (IntensityFileLoaded(st) && !CoversCells(st.Intensity, 2, nx, ny)) __builtin_trap();
    return 0;
}
