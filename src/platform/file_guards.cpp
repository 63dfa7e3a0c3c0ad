/*
 * Keeps the user's files from being overwritten, with one process-wide list of protected names
 * that the guards fill and the checks read. A guard's constructor pushes its names and its
 * destructor cuts the list back. RefuseProtectedInput ends the action by an exception, while
 * ConfirmReplace shows a box and returns false, so that the user can pick another name.
 */
#include "platform/file_guards.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/controls.h"
#include "platform/errors.h"
#include "platform/hooks.h"
#include "platform/safe_save.h"

namespace {

// The inputs of the guards alive, outermost first.
std::vector<std::string>& Protected() {
    static std::vector<std::string> files;
    return files;
}

constexpr const char* kReplaceCaption = "   Save   ";

}  // namespace

ProtectedInputFiles::ProtectedInputFiles(const std::vector<std::string>& files) : previous_(Protected().size()) {
    for (const std::string& f : files)
        if (!f.empty()) Protected().push_back(f);
}

// Cuts the list back to its length before this guard, so guards must end in the reverse order of
// their making, as scoped locals do. With two names listed and one added, previous_ is 2 and the
// third name goes.
ProtectedInputFiles::~ProtectedInputFiles() { Protected().resize(previous_); }

bool IsProtectedInput(const std::string& fileName) {
    return std::any_of(Protected().begin(), Protected().end(),
                       [&](const std::string& p) { return SameExistingFile(fileName, p); });
}

void RefuseProtectedInput(const std::string& fileName) {
    if (IsProtectedInput(fileName))
        throw TessavoError("\"" + fileName +
                           "\" is one of the files this action reads and is not overwritten. Nothing more was "
                           "written; rename the file and choose it again.");
}

bool ConfirmReplace(Form& form, const std::vector<std::string>& files, const std::string& dataFileInUse,
                    int* answer) {
    auto box = [&](const std::string& text, const std::string& caption, int buttons) {
        const int a = form.MessageBox(text, caption, buttons);
        if (answer) *answer = a;
        return a;
    };
    std::vector<std::string> existing;
    for (const std::string& f : files) {
        if (SameExistingFile(f, dataFileInUse)) {
            box("\"" + f + "\" is the data file in use and is not overwritten: choose another name.", kErrorCaption,
                MB_OK);
            return false;
        }
        if (IsProtectedInput(f)) {
            box("\"" + f + "\" is one of the files this action reads and is not overwritten: choose another name.",
                kErrorCaption, MB_OK);
            return false;
        }
        // The error code keeps exists from throwing: a path that cannot be examined counts as not
        // existing. The search then drops a name given twice, which would spoil the count in the
        // question.
        std::error_code ec;
        if (std::filesystem::exists(f, ec) && std::find(existing.begin(), existing.end(), f) == existing.end())
            existing.push_back(f);
    }
    if (existing.empty()) return true;
    const std::string text =
        existing.size() == 1
            ? "\"" + existing[0] + "\" exists. Replace it?"
            : "\"" + existing[0] + "\" and " + std::to_string(existing.size() - 1) + " other file" +
                  (existing.size() > 2 ? "s" : "") + " of this save exist. Replace them?";
    return box(text, kReplaceCaption, MB_YESNO | MB_DEFBUTTON2) == IDYES;
}
