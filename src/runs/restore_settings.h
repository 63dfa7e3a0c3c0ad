#pragma once
// Restoring the window and the settings from a saved result file.
#include <string>

class TForm1;
struct ResultFileSettings;

// Reads the result file ResultsFileName whole; when it parses and the data
// file it names (and its border or intensity file) is in the working folder,
// sets the window's controls and the shared settings that produced it and
// reads the data file again. Otherwise shows one message, leaves the answer in
// MessageResult and changes nothing. Returns whether the settings were restored.
bool LoadSettingsFromResultsFile(TForm1& form);

// Why the files that a parsed result file names cannot be restored (the data
// file, a border or intensity file not in the working folder), or "". A
// pooled result is refused unless its settings serve a new combination of
// plots (`forPlots`): the plot it names then stands for the plots it joined.
std::string RestoreProblem(const ResultFileSettings& s, bool forPlots = false);

// The checks and the restore of an already parsed file (false: a message was
// shown and nothing changed).
bool RestoreSettings(TForm1& form, const ResultFileSettings& s, bool forPlots = false);
