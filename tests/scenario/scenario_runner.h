#pragma once
// Drives the program from a text script, one user action a line, the way a
// user would: choose files, click, type, answer message boxes, press Stop,
// and save pictures and text dumps of what the window shows.
//
//   choose <file list> <file name>     click <control>
//   type <edit> <text...>              track <track bar> <position>
//   answer <1|2|6|7>                   (answer to the next message box)
//   stop-at-turn <k>                   (press Stop at the k-th message-loop turn)
//   pause-at-turn <k> <marker file>    (at the k-th turn write the marker and wait,
//                                       giving turns, until Close or a signal ends the run)
//   png-at-turn <k> <what> <file>      (a png as below, at the k-th turn)
//   test-click <control>               (a click on a control that is not showing,
//                                       such as a selector the window keeps hidden)
//   png window|<image>|<chart> <file>  dump-series <chart> <file>
//   dump-controls <file>               dump-geometry <file>
//   check-window <label>               (the window as a user sees it: every showing
//                                       control inside the window, uncovered, its
//                                       text in full; problems fail the script at its end)
//   # comment
//
// A message box without a queued answer, an unknown control or command, or a
// failed action ends the script with a non-zero exit code.
#include <ostream>
#include <string>

// Runs the script in workDir (needs a QApplication); returns the exit code.
int RunScenario(const std::string& scriptPath, const std::string& workDir, std::ostream& log);
