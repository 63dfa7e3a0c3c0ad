/*
 * Answers message boxes without a screen, lists directories and limits how often a picture is
 * drawn. MakeHeadlessHooks builds its hooks around one script, which feeds the answers and
 * collects the log, the turn count and the exit code. DefaultAnswer steps in when the script has
 * no answer left.
 */
#include "platform/hooks.h"
#include "platform/work_turns.h"

#include <filesystem>
#include <map>
#include <memory>
#include <system_error>

std::vector<std::string> ListDirectoryFiles(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code, a directory that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto& e : std::filesystem::directory_iterator(dir.empty() ? "." : dir, ec)) {
        std::error_code fe;
        if (e.is_regular_file(fe)) names.push_back(e.path().filename().string());
    }
    return names;
}

int DefaultAnswer(int buttons) {
    const bool second = (buttons & MB_DEFBUTTON2) != 0;
    switch (MessageButtonSet(buttons)) {
        case MB_OKCANCEL: return second ? IDCANCEL : IDOK;
        case MB_YESNO: return second ? IDNO : IDYES;
        default: return IDOK;
    }
}

int EscapeAnswer(int buttons) {
    switch (MessageButtonSet(buttons)) {
        case MB_OKCANCEL: return IDCANCEL;
        case MB_YESNO: return IDNO;
        default: return IDOK;
    }
}

// The hooks hold the script by reference, so it must outlive them.
Hooks MakeHeadlessHooks(HeadlessScript& script) {
    Hooks h;
    h.MessageBox = [&script](const std::string& text, const std::string& caption, int buttons) {
        int answer = DefaultAnswer(buttons);
        if (!script.answers.empty()) {
            answer = script.answers.front();
            script.answers.erase(script.answers.begin());
        }
        script.log.push_back({text, caption, buttons, answer});
        return answer;
    };
    h.ProcessMessages = [&script] {
        if (InWorkTurn() && !script.workTurns) return;
        ++script.turns;
        if (script.onTurn) script.onTurn(script.turns);
    };
    h.Repaint = [](Control&) {};
    h.Terminate = [&script](int code) { script.terminatedWith = code; };
    h.ListFiles = ListDirectoryFiles;
    h.PictureWanted = [&script](const Control& image) { return !script.pictureShown || script.pictureShown(image); };
    return h;
}

std::function<bool(const Control& image)> ScreenRatePictures(std::chrono::milliseconds interval) {
    using Clock = std::chrono::steady_clock;
    // Shared, so that copies of the returned function keep one record of times.
    auto shown = std::make_shared<std::map<const Control*, Clock::time_point>>();
    return [shown, interval](const Control& image) {
        const Clock::time_point now = Clock::now();
        auto it = shown->find(&image);
        // A refusal leaves the stored time alone, so the interval runs from the last yes: at 40
        // ms, asking at 0, 30 and 45 gives yes, no, yes.
        if (it != shown->end() && now - it->second < interval) return false;
        (*shown)[&image] = now;
        return true;
    };
}
