// A matrix data file (*.dat) on the cell grid and on a coarser grid.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "data/readers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    fuzz::ReadOnBothGrids(data, size, "in.dat", "matrix");
    return 0;
}
