// A point list file, with new grids and into the grids already there.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "data/readers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    App& app = fuzz::TheApp();
    State& st = app.st;
    fuzz::WriteBytes("in.dat", std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    fuzz::PickReaderSettings(st, data[0]);
    app.Form1->CheckBoxConfidence.SetChecked((data[0] & 1) != 0);
    fuzz::Guarded([&] { ReadPointListFile(*app.Form1, "in.dat", true, true); });
    if (fuzz::Script().log.empty() && (st.GridNX < 1 || st.GridNY < 1)) __builtin_trap();
    // Read again into the grids just made, as the exchange of patterns does.
    if (fuzz::Script().log.empty()) fuzz::Guarded([&] { ReadPointListFile(*app.Form1, "in.dat", true, false); });
    return 0;
}
