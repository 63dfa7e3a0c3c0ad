#pragma once
#include <chrono>
#include <functional>
#include <string>
#include <vector>

class Control;

// Message-box buttons and answers as the toolkit numbers them. The buttons
// argument is a button set, optionally with MB_DEFBUTTON2: the second button
// (Cancel, No) is then the default one.
enum MessageButtons { MB_OK = 0, MB_OKCANCEL = 1, MB_YESNO = 4, MB_DEFBUTTON2 = 0x100 };
enum MessageAnswer { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// The button set without the default-button flag.
inline int MessageButtonSet(int buttons) { return buttons & 0x0F; }
// The answer of the default button (Enter; the headless answer when none is scripted).
int DefaultAnswer(int buttons);
// The answer of Escape or of closing the box: the negative one.
int EscapeAnswer(int buttons);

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
    // Whether a new picture of this image would reach the screen at the next
    // turn (the screen shows one per frame interval); empty = always. A loop
    // that redraws an image at every turn draws only the pictures shown.
    std::function<bool(const Control& image)> PictureWanted;
};

// Headless behaviour: scripted message-box answers and a log of every box.
struct HeadlessScript {
    struct Box {
        std::string text, caption;
        int buttons = MB_OK;
        int answer = IDOK;
    };
    std::vector<int> answers;  // consumed front first; empty = the default button
    std::vector<Box> log;
    int turns = 0;  // ProcessMessages calls so far
    std::function<void(int turn)> onTurn;
    // Also the turns that readers, writers and drawers give while a run's
    // step takes long (platform/work_turns.h); they come by the clock, so
    // scripts that count turns leave them out.
    bool workTurns = false;
    int terminatedWith = -1;
    // Which new pictures would be shown; empty = every one (ScreenRatePictures
    // gives the screen's rule).
    std::function<bool(const Control& image)> pictureShown;
};

// The screen's rule: a picture of an image at most once per interval of the
// steady clock; each yes counts as shown.
std::function<bool(const Control& image)> ScreenRatePictures(std::chrono::milliseconds interval);

// Hooks that answer from the script; ListFiles reads the real directory.
Hooks MakeHeadlessHooks(HeadlessScript& script);

// The real directory listing used by both front ends.
std::vector<std::string> ListDirectoryFiles(const std::string& dir);
