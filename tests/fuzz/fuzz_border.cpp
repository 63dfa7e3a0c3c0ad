// A study-area border file laid over a point list: border text, NUL, data text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "data/border_polygon.h"
#include "data/readers.h"

// Reads the point list before it builds the mask from the border, each step under its own Guarded,
// so a reported error in the points still lets the border be tried.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    App& app = fuzz::TheApp();
    State& st = app.st;
    const auto parts = fuzz::Split(data + 1, size - 1, 2);
    fuzz::WriteBytes("border.shp", parts[0]);
    fuzz::WriteBytes("points.dat", parts[1]);
    fuzz::PickReaderSettings(st, data[0]);
    // Replaces the mode that bits 0-1 picked; the same bits then choose the answer below: 1 and 3
    // give -1, 2 gives 1, 0 gives 0.
    st.AnalysisMode = "pp";
    st.InvertMaskAnswer = (data[0] & 1) ? -1 : (data[0] & 2) ? 1 : 0;
    fuzz::Guarded([&] { ReadPointListFile(*app.Form1, "points.dat", true, true); });
    fuzz::Guarded([&] { BuildMaskFromPolygon(*app.Form1, "border.shp", "points.dat"); });
    return 0;
}
