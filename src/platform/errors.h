#pragma once
#include <stdexcept>
#include <string>

// Errors that end the current user action. They are caught once, where a user
// action enters the window model, and shown as a message box.
struct TessavoError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A text that is not a number, read from an edit field; `expected` says what
// the field should hold ("an integer value", "a number").
struct ConversionError : TessavoError {
    ConversionError(const std::string& text, const std::string& expected)
        : TessavoError("'" + text + "' is not " + expected + "."), text(text), expected(expected) {}
    std::string text, expected;
};

// A file that cannot be opened, read or written; line 0 = not line-specific.
struct FileError : TessavoError {
    FileError(const std::string& file, int line, const std::string& what)
        : TessavoError(Describe(file, line, what)), file(file), line(line) {}
    std::string file;
    int line;

private:
    static std::string Describe(const std::string& file, int line, const std::string& what) {
        std::string s = "File \"" + file + "\"";
        if (line > 0) s += ", line " + std::to_string(line);
        return s + ": " + what;
    }
};

// Ends the current action after its message was already shown.
struct ActionStopped : std::runtime_error {
    ActionStopped() : std::runtime_error("action stopped") {}
};
