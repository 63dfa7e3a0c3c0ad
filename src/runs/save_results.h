#pragma once
// Saving a point-pattern result under a name of the user's choice.
#include <string>

struct State;

// Copies the count file(s) of the last run for `dataFileName` (VB_ or R_ +
// base + ".rep", or "_1.rep" and "_2.rep" for "subsample") to resultName +
// ".rep" (or "_1.rep" and "_2.rep"), each ending with one empty line.
// A missing count file raises FileError.
void CopyReplicateFiles(State& st, const std::string& resultName, const std::string& dataFileName);
