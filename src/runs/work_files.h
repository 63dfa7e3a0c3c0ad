#pragma once
// Work files against the user's files.
//
// A run writes its work files under the program's own names (the temporary
// grids, "temp_indO.dat", the confidence and count files, "ctemp.dat", the
// files of several variables, ...) and rewrites them every time. A data file,
// border, intensity or object file that bears one of these names would be
// destroyed, and then read back as the run's own file. Each action that
// writes work files therefore names them, and names the user's files it
// reads, and refuses to start when the two meet, before it writes anything.
#include <optional>
#include <string>
#include <vector>

#include "platform/file_guards.h"

class TForm1;

// A file of the user that an action reads, and what it is to the action
// ("data file", "border file", ...).
struct InputFile {
    std::string name, role;
};

// The work files that a press of "Calculate Index" writes under the settings
// in force, for the data file `dataFile`; the file series adds its own
// tables (SeriesWorkFiles).
std::vector<std::string> RunWorkFiles(TForm1& form, const std::string& dataFile);
// The user's files that such a run reads besides its data files.
std::vector<InputFile> RunInputFiles(TForm1& form, const std::string& dataFile);

// The series' data files up to the first that does not exist (where the
// series stops), and every work file of the series.
std::vector<InputFile> SeriesInputFiles(TForm1& form);
std::vector<std::string> SeriesWorkFiles(TForm1& form);

// The observed curves of the cluster fit ("ok" and "fit"), and with `report`
// the fit's "temp.fit".
std::vector<std::string> FitWorkFiles(TForm1& form, bool report);
std::vector<InputFile> FitInputFiles(TForm1& form);

// True for a file that the program writes under a name of its own (the
// temporary grids, "temp_indO.dat", the confidence files, "ctemp.dat", the
// list files "V1.dat", ... of several variables and the like): never a data
// file of the user. Names that the user types or that are built from a data
// file's name are not among them.
bool IsProgramWorkFile(const std::string& fileName);

// The grids that "Change patterns", the count range of the homogeneity test
// and a restore of point data keep in the temporary grid files.
std::vector<std::string> GridTempFiles();

// The check of one action: when a work file is one of the inputs, shows a
// message that names the file and says what to do, and ends the action
// (ActionStopped) before anything is written. Otherwise the inputs stay
// protected against every writer for as long as the check lives.
class WorkFileCheck {
public:
    WorkFileCheck(TForm1& form, const std::vector<std::string>& work, const std::vector<InputFile>& inputs);

private:
    std::optional<ProtectedInputFiles> guard_;
};
