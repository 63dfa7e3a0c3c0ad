#pragma once
// Guards of the user's files.
//
// ProtectedInputFiles: while a guard lives, the program's writers (TextWriter,
// SaveWholeFile, AppendWholeFile) refuse to replace the files it names: the
// user's inputs of the action in progress. Actions check their work files
// against their inputs before they write anything; the guard is the second
// line, for a write that the check did not foresee.
//
// ConfirmReplace: a save under a name the user typed asks before it replaces
// an existing file.
#include <string>
#include <vector>

class Form;

class ProtectedInputFiles {
public:
    explicit ProtectedInputFiles(const std::vector<std::string>& files);
    ~ProtectedInputFiles();
    ProtectedInputFiles(const ProtectedInputFiles&) = delete;
    ProtectedInputFiles& operator=(const ProtectedInputFiles&) = delete;

private:
    std::size_t previous_;
};

// True when `fileName` is the same existing file as a protected input.
bool IsProtectedInput(const std::string& fileName);
// Throws TessavoError, before anything is written, when it is.
void RefuseProtectedInput(const std::string& fileName);

// Before a save under a typed name: when one of `files` exists, asks
// "... exists. Replace it?" (Yes and No, No the default button) and returns
// true only for Yes. The data file in use and the protected inputs are never
// replaced: a message says so and the result is false. True when nothing
// would be replaced. `answer` receives the answer of the box shown, if any.
bool ConfirmReplace(Form& form, const std::vector<std::string>& files, const std::string& dataFileInUse,
                    int* answer = nullptr);
