#pragma once
// Saving a point-pattern result under a name of the user's choice.
#include <string>
#include <vector>

struct State;
class TForm1;

// True for a plain file name in the working directory; otherwise tells the
// user so and returns false.
bool AcceptName(TForm1& form, const std::string& name);

// True when the analysis mode keeps its pattern in the grid ("pp", "hom").
bool ModeHasPatternGrid(const State& st);

// Copies the count file(s) of the last run for `dataFileName` (VB_ or R_ +
// base + ".rep", or "_1.rep" and "_2.rep" for "subsample") to resultName +
// ".rep" (or "_1.rep" and "_2.rep"), each ending with one empty line.
// A missing count file raises FileError.
void CopyReplicateFiles(State& st, const std::string& resultName, const std::string& dataFileName);

// The files that "ok" of "Save results" writes under resultName: the result
// file and, with `copies`, the copies of the count files.
std::vector<std::string> SaveResultsFileNames(const State& st, const std::string& resultName, bool copies);

// The counts of the result shown, saved to combine it with other plots: the
// joined count files of a joined random labelling as resultName + "_1.rep" and
// "_2.rep"; for a result pooled from several plots a message that it cannot be
// combined again; otherwise the run's count files (CopyReplicateFiles).
void SaveCountsToCombine(TForm1& form, const std::string& resultName);
