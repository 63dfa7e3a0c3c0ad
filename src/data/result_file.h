#pragma once
#include <string>
struct State;

// What WriteResultFile writes, and where.
enum class ResultFileMode {
    SettingsBlock,      // the settings block appended to OutputBaseName + ".dat"
    ResultTable,        // the result file ResultBaseName + ".res": settings, column header, table rows
    FitSettings,        // the settings block appended to OutputBaseName + ".fit"
    IntensitySettings,  // two empty lines and the settings block appended to IntFileBase + ".int"
};

// Writes the results block of the analysis in force (see ResultFileMode).
void WriteResultFile(State& st, ResultFileMode mode);

// The text that WriteResultFile writes or appends.
std::string ResultFileText(State& st, ResultFileMode mode);
