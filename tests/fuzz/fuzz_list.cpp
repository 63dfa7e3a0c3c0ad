// A list data file on the cell grid, on a coarser grid, and its header line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "data/readers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    fuzz::ReadOnBothGrids(data, size, "in.dat", "list");
    fuzz::Guarded([&] { ReadListFileHeader(*fuzz::TheApp().Form1, "in.dat"); });
    return 0;
}
