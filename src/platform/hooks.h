#pragma once
#include <functional>
#include <string>
#include <vector>

class Control;

// Message-box buttons and answers as the toolkit numbers them.
enum MessageButtons { MB_OK = 0, MB_OKCANCEL = 1, MB_YESNO = 4 };
enum MessageAnswer { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// The caption of the program's error message boxes.
inline constexpr const char* kErrorCaption = "   Error!   ";

// What the window model needs of its surroundings. The headless defaults
// (MakeHeadlessHooks) serve the tests; the Qt front end installs its own.
struct Hooks {
    // Shows a modal message box; returns IDOK, IDCANCEL, IDYES or IDNO.
    std::function<int(const std::string& text, const std::string& caption, int buttons)> MessageBox;
    // One turn of the message loop inside a long computation.
    std::function<void()> ProcessMessages;
    // Immediate repaint of one control.
    std::function<void(Control&)> Repaint;
    // Ends the process.
    std::function<void(int code)> Terminate;
    // Names of the plain files in a directory (not sorted, no folders).
    std::function<std::vector<std::string>(const std::string& dir)> ListFiles;
};

// Headless behaviour: scripted message-box answers and a log of every box.
struct HeadlessScript {
    struct Box {
        std::string text, caption;
        int buttons = MB_OK;
        int answer = IDOK;
    };
    std::vector<int> answers;  // consumed front first; empty = first button
    std::vector<Box> log;
    int turns = 0;  // ProcessMessages calls so far
    std::function<void(int turn)> onTurn;
    int terminatedWith = -1;
};

// Hooks that answer from the script; ListFiles reads the real directory.
Hooks MakeHeadlessHooks(HeadlessScript& script);

// The real directory listing used by both front ends.
std::vector<std::string> ListDirectoryFiles(const std::string& dir);
