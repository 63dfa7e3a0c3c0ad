// Data readers not built yet: reading leaves the state as it is.
#include "data/readers.h"

void ReadDataFile(TForm1&, const std::string&, const std::string&) {}
