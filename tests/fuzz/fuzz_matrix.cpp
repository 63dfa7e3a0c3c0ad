// A matrix data file (*.dat) on the cell grid and on a coarser grid.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "data/readers.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::EnterWorkFolder();
    fuzz::TheApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    App& app = fuzz::TheApp();
    State& st = app.st;
    fuzz::WriteBytes("in.dat", std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    fuzz::PickReaderSettings(st, data[0]);
    fuzz::Guarded([&] { ReadDataFile(*app.Form1, "in.dat", "matrix"); });
    // Guarded empties the log before it runs the action, so an empty log means that this read
    // reported nothing.
    if (fuzz::Script().log.empty() && (st.GridNX < 1 || st.GridNY < 1)) __builtin_trap();
    // Picked again so that the scaled read starts from the same settings even where the first read
    // changed them.
    fuzz::PickReaderSettings(st, data[0]);
    fuzz::Guarded([&] { ReadScaledDataFile(*app.Form1, "in.dat", "matrix"); });
    return 0;
}
