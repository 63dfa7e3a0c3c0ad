#pragma once
#include <string>
struct State;

// Writes the results block of the analysis in force. Mode 1 writes the result
// file ResultBaseName + ".res"; modes 0, 2 and 3 append the settings block to
// the file named after OutputBaseName.
void WriteResultFile(State& st, int mode);

// The text that WriteResultFile writes (mode 1) or appends (modes 0, 2, 3).
std::string ResultFileText(State& st, int mode);
