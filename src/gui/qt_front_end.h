#pragma once
// The Qt window: one top-level widget per model window, one child widget per
// model control, mirrored from the model and feeding user actions back.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/controls.h"

class QSocketNotifier;
class QWidget;
class FormWindow;
struct App;

class QtFrontEnd {
public:
    using MessageBoxHandler = std::function<int(const std::string& text, const std::string& caption, int buttons)>;

    QtFrontEnd();
    ~QtFrontEnd();
    QtFrontEnd(const QtFrontEnd&) = delete;
    QtFrontEnd& operator=(const QtFrontEnd&) = delete;

    // Hooks that reach this front end; valid before Attach (boxes then have no parent window).
    Hooks MakeHooks();
    // Builds the windows of the app's three forms and mirrors them once.
    void Attach(App& app);

    // Mirrors every control whose revision changed since the last sync.
    void Sync();
    // Mirrors one control now, whatever its revision.
    void Resync(const Control& control);
    // Runs a user action on the model, reports failures, then syncs.
    void Dispatch(const std::function<void()>& action);
    bool Syncing() const { return syncing_; }
    // Lists the folders of the form's file lists again (outside user actions).
    void RefreshFileLists(Form& form);

    // Runs the event loop until the program ends; returns the exit code.
    int RunEventLoop();

    // SIGTERM, SIGINT and SIGHUP from now on act as a press of "Close" at the
    // next turn of the message loop: a run in progress ends with its files
    // complete, then the program exits with 0. A second signal ends it at once.
    void CloseOnSignals();

    // Tests: answer message boxes without a dialog, catch termination.
    void SetMessageBoxHandler(MessageBoxHandler handler) { messageBoxHandler_ = std::move(handler); }
    void SetTerminateHandler(std::function<void(int)> handler) { terminateHandler_ = std::move(handler); }

    // The hooks' work.
    int ShowMessageBox(const std::string& text, const std::string& caption, int buttons);
    void ProcessMessages();
    bool PictureWanted(const Control& image) const;
    void Repaint(Control& control);
    void Terminate(int code);

    QWidget* WidgetFor(const Control& control) const;
    QWidget* WindowFor(const Form& form) const;

private:
    using Clock = std::chrono::steady_clock;
    struct Mirror {
        const Control* control;
        QWidget* widget;
        std::uint64_t revision;
        Clock::time_point shown{};  // pictures: when last converted and shown
    };
    struct WindowMirror {
        Form* form;
        FormWindow* window;
        std::vector<Mirror> controls;
        std::uint64_t formRevision = ~0ull;
        std::uint64_t windowRevision = ~0ull;
    };

    void BuildWindow(Form& form, bool isMain);
    // With `atScreenRate`, a picture is converted at most once per frame
    // interval; the others wait for a later sync.
    void SyncAll(bool atScreenRate);
    void SyncWindow(WindowMirror& w, bool atScreenRate);
    void SyncForm(WindowMirror& w);
    void CloseAllWindows();
    bool RunInProgress() const;
    void OnWindowClosed(Form& form, bool isMain);
    // Acts on a signal that arrived since the last call.
    void TakeEndSignal();

    App* app_ = nullptr;
    std::vector<WindowMirror> windows_;
    std::unordered_map<const Control*, QWidget*> widgets_;
    MessageBoxHandler messageBoxHandler_;
    std::function<void(int)> terminateHandler_;
    bool syncing_ = false;
    int dispatching_ = 0;
    bool loopRunning_ = false;
    bool terminating_ = false;
    int exitCode_ = 0;
    QSocketNotifier* signalNotifier_ = nullptr;
};

// The program: QApplication, the App with Qt hooks, the windows, the event loop.
int RunTessavo(int argc, char** argv);
