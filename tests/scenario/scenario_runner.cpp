/*
 * Runs a script against a live App joined to a QtFrontEnd, with scripted answers in place of a
 * user at the message boxes. RunScenario reads the script, changes into the work directory and
 * feeds the lines one by one to a Runner, which finds the named control and performs the action
 * through the front end. Answers and the at-turn commands only set up state, so they must stand
 * before the line whose action uses them. A Failure ends the script at once, while window problems
 * are counted and judged at the end.
 */
#include "scenario/scenario_runner.h"

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "gui/qt_front_end.h"
#include "platform/pascal.h"
#include "platform/work_turns.h"
#include "model/app.h"
#include "scenario/window_check.h"

namespace {

// Thrown to end the script with a message. It does not derive from std::exception, so RunScenario
// catches it on its own and logs the text without the word "error".
struct Failure {
    std::string what;
};

// Takes what is left of the line, so file names and typed texts may contain blanks. Leading spaces
// are dropped and trailing ones kept: after the control name, "  a b" becomes "a b". Nothing but
// spaces gives an empty string.
std::string Rest(std::istringstream& in) {
    std::string rest;
    std::getline(in, rest);
    const auto a = rest.find_first_not_of(' ');
    return a == std::string::npos ? "" : rest.substr(a);
}

std::string ControlState(const Control& c) {
    std::string s = c.Name() + " (" + KindName(c.Kind()) + ")";
    // Each cast relies on the kind matching the class of the control, so a new case needs its own
    // class here. Other kinds show their caption, if they have one.
    switch (c.Kind()) {
        case ControlKind::CheckBox: s += static_cast<const CheckBox&>(c).Checked() ? " checked" : " unchecked"; break;
        case ControlKind::RadioButton: s += static_cast<const RadioButton&>(c).Checked() ? " checked" : " unchecked"; break;
        case ControlKind::Edit: s += " text \"" + c.Text() + "\""; break;
        case ControlKind::FileListBox: s += " file \"" + static_cast<const FileListBox&>(c).FileName() + "\""; break;
        case ControlKind::TrackBar: s += " position " + std::to_string(static_cast<const TrackBar&>(c).Position()); break;
        default: if (!c.Caption().empty()) s += " \"" + c.Caption() + "\"";
    }
    return s;
}

class Runner {
public:
    Runner(std::ostream& log) : log_(log) {
        fe_.SetMessageBoxHandler([this](const std::string& text, const std::string& caption, int buttons) {
            if (answers_.empty()) {
                // The box is answered with a default so that the action behind it can finish, and
                // the problem is only noted here. Line raises it once the command has returned. If
                // several such boxes come up, all are logged and the last one is reported.
                unexpected_ = "unexpected message box [" + caption + "] " + text;
                log_ << "box [" << caption << "] " << text << " -> (no answer queued)\n";
                return DefaultAnswer(buttons);
            }
            const int a = answers_.front();
            // Answers are used up in the order they were queued. One that no box has taken yet
            // stays for a later command.
            answers_.pop_front();
            log_ << "box [" << caption << "] " << text << " -> " << a << "\n";
            return a;
        });
        fe_.SetTerminateHandler([this](int code) { log_ << "terminated with " << code << "\n"; });
        // The message box and terminate handlers are set before the App exists, so a box that
        // comes up while it is being built is already answered and logged.
        app_ = std::make_unique<App>(fe_.MakeHooks());
        fe_.Attach(*app_);
        fe_.CloseOnSignals();
        QWidget* w = fe_.WindowFor(*app_->Form1);
        if (w) w->show();
        // Stop at the k-th turn of the message loop, when asked.
        Hooks& h = app_->hooks;
        auto turn = h.ProcessMessages;
        // The front end's own turn is kept and called from the wrapper, so the window goes on
        // working while turns are counted. The wrapper holds a pointer to this Runner, which
        // therefore must stay where it is.
        h.ProcessMessages = [this, turn] {
            // The turns that come by the clock while a step of a run takes
            // long are not counted: a script's k-th turn is the same on any
            // machine.
            if (InWorkTurn()) {
                if (turn) turn();
                return;
            }
            ++turns_;
            // The tests are for equality, so each action happens once as the counter passes its
            // number, and 0 turns it off. The numbers stay set, so a later command that restarts
            // the counter makes an earlier one count again.
            if (stopAtTurn_ > 0 && turns_ == stopAtTurn_) app_->Form1->ButtonStop.UserClick();
            if (closeAtTurn_ > 0 && turns_ == closeAtTurn_) app_->Form1->ButtonClose.UserClick();
            if (pauseAtTurn_ > 0 && turns_ == pauseAtTurn_) {
                // A long simulation: the run waits here, giving the message
                // loop its turns, until Close (or a signal) ends it.
                std::ofstream(pauseMarker_) << "paused\n";
                while (!app_->st.CloseRequested) {
                    // The inner turn is called directly, so the counter stands still during the
                    // pause, however long it lasts.
                    if (turn) turn();
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
            }
            if (turn) turn();
            // The picture comes after the turn, so it shows the window with the events of that
            // turn handled.
            if (pngAtTurn_ > 0 && turns_ == pngAtTurn_) SavePng(pngAtTurnWhat_, pngAtTurnFile_);
        };
    }

    void Line(const std::string& line) {
        std::istringstream in(line);
        std::string cmd;
        in >> cmd;
        if (cmd.empty() || cmd[0] == '#') return;
        if (cmd == "answer") {
            int a = 0;
            in >> a;
            answers_.push_back(a);
        } else if (cmd == "stop-at-turn") {
            in >> stopAtTurn_;
            // All at-turn commands share one counter. Setting a stop at turn 5 and then a picture
            // at turn 3 starts both from zero at the second line.
            turns_ = 0;
        } else if (cmd == "png-at-turn") {
            // A picture taken during a run, at the k-th turn of the message loop.
            in >> pngAtTurn_ >> pngAtTurnWhat_ >> pngAtTurnFile_;
            turns_ = 0;
        } else if (cmd == "pause-at-turn") {
            in >> pauseAtTurn_ >> pauseMarker_;
            turns_ = 0;
        } else if (cmd == "close-at-turn") {
            in >> closeAtTurn_;
            turns_ = 0;
        } else if (cmd == "real-exit") {
            // Close ends this process as it ends the program.
            fe_.SetTerminateHandler(nullptr);
        } else if (cmd == "choose") {
            std::string name;
            in >> name;
            auto& list = Find<FileListBox>(name, ControlKind::FileListBox);
            const std::string file = Rest(in);
            list.Refresh();
            bool found = false;
            // The result is carried out of the dispatched call and judged after it, so a name that
            // is not in the list fails the script with the name of the list and the file.
            fe_.Dispatch([&] { found = list.UserSelect(file); });
            if (!found) throw Failure{name + " does not list \"" + file + "\""};
        } else if (cmd == "click" || cmd == "test-click") {
            std::string name;
            in >> name;
            Control* c = FindControl(name);
            if (!c) throw Failure{"no control " + name};
            // Only "click" asks whether the control is showing. The runner makes no such test for
            // "test-click", "choose", "type" or "track".
            if (cmd == "click" && !c->Showing()) throw Failure{name + " is not showing, a user cannot click it"};
            fe_.Dispatch([&] {
                switch (c->Kind()) {
                    case ControlKind::Button: static_cast<Button*>(c)->UserClick(); break;
                    case ControlKind::CheckBox: static_cast<CheckBox*>(c)->UserClick(); break;
                    case ControlKind::RadioButton: static_cast<RadioButton*>(c)->UserClick(); break;
                    default: throw Failure{name + " cannot be clicked"};
                }
            });
        } else if (cmd == "type") {
            std::string name;
            in >> name;
            auto& e = Find<Edit>(name, ControlKind::Edit);
            const std::string text = Rest(in);
            fe_.Dispatch([&] { e.UserType(text); });
        } else if (cmd == "track") {
            std::string name;
            int pos = 0;
            in >> name >> pos;
            auto& t = Find<TrackBar>(name, ControlKind::TrackBar);
            fe_.Dispatch([&] { t.UserSetPosition(pos); });
        } else if (cmd == "png") {
            std::string what, file;
            in >> what >> file;
            SavePng(what, file);
        } else if (cmd == "dump-series") {
            std::string name, file;
            in >> name >> file;
            auto& chart = Find<Chart>(name, ControlKind::Chart);
            std::ofstream out(file);
            // The series follow each other without a separator: a line with the name, then one
            // line with x and y for each point.
            for (const Series* s : chart.SeriesList()) {
                out << s->Name() << "\n";
                for (const ChartPoint& p : s->Points()) out << FormatReal(p.x, 0, 6) << " " << FormatReal(p.y, 0, 6) << "\n";
            }
        } else if (cmd == "dump-controls") {
            std::string file;
            in >> file;
            std::ofstream out(file);
            // Only showing controls of the main window are written, so a control that appears or
            // disappears changes the number of lines.
            for (const Control* c : app_->Form1->AllControls())
                if (c->Showing()) out << ControlState(*c) << "\n";
        } else if (cmd == "check-window") {
            // The window as a user sees it; problems are logged with the label
            // and fail the scenario at its end.
            const std::string label = Rest(in);
            for (const std::string& p : CheckWindowAsSeen(fe_, *app_)) {
                log_ << "window " << label << ": " << p << "\n";
                // The problems do not stop the script, so later lines still run and several
                // labelled checks can report in one pass.
                ++windowProblems_;
            }
        } else if (cmd == "dump-geometry") {
            std::string file;
            in >> file;
            std::ofstream out(file);
            for (const Form* form : {static_cast<const Form*>(app_->Form1.get()),
                                     static_cast<const Form*>(app_->HelpWindow.get()),
                                     static_cast<const Form*>(app_->FormDensityDistribution.get())}) {
                const Bounds& f = form->GetBounds();
                out << form->Name() << " " << f.left << " " << f.top << " " << f.width << " " << f.height << "\n";
                for (const Control* c : form->AllControls()) {
                    const Bounds& b = c->GetBounds();
                    // Hidden controls are listed too, with a mark at the end of the line, so the
                    // geometry of the whole form can be compared.
                    out << "  " << c->Name() << " " << b.left << " " << b.top << " " << b.width << " " << b.height
                        << (c->Visible() ? "" : " hidden") << "\n";
                }
            }
        } else {
            throw Failure{"unknown command " + cmd};
        }
        // Checked after every command that did not fail itself, so the log names the line whose
        // action opened the box.
        if (!unexpected_.empty()) throw Failure{unexpected_};
    }

    int WindowProblems() const { return windowProblems_; }

private:
    // A control of the main window, or of another one as "Window.Control"
    // (FormDensityDistribution, HelpWindow).
    Control* FindControl(const std::string& name) {
        const auto dot = name.find('.');
        if (dot == std::string::npos) return app_->Form1->Find(name);
        // The name is split at the first dot: "HelpWindow.X" gives the window "HelpWindow" and the
        // control "X". An unknown window gives null, which the callers turn into a Failure.
        const std::string window = name.substr(0, dot), control = name.substr(dot + 1);
        for (Form* form : {static_cast<Form*>(app_->Form1.get()), static_cast<Form*>(app_->HelpWindow.get()),
                           static_cast<Form*>(app_->FormDensityDistribution.get())})
            if (form && form->Name() == window) return form->Find(control);
        return nullptr;
    }

    template <class T>
    T& Find(const std::string& name, ControlKind kind) {
        Control* c = FindControl(name);
        // The kind is compared before the cast because the cast itself checks nothing. Callers
        // must therefore pass a T and a kind that belong together.
        if (!c || c->Kind() != kind) throw Failure{"no " + std::string(KindName(kind)) + " named " + name};
        return static_cast<T&>(*c);
    }

    void SavePng(const std::string& what, const std::string& file) {
        // Changes of the controls are brought to the widgets and pending events handled first, or
        // the picture could show an earlier state.
        fe_.Sync();
        QApplication::processEvents();
        QImage image;
        if (what == "window") {
            image = fe_.WindowFor(*app_->Form1)->grab().toImage();
        } else {
            Control* c = FindControl(what);
            if (!c) throw Failure{"no control " + what};
            if (c->Kind() == ControlKind::Image) {
                // The picture itself, pixel for pixel.
                const Bitmap& b = static_cast<Image*>(c)->Picture();
                image = QImage(b.Width(), b.Height(), QImage::Format_RGB888);
                for (int y = 0; y < b.Height(); ++y)
                    for (int x = 0; x < b.Width(); ++x) {
                        const Color col = b.Pixel(x, y);
                        image.setPixel(x, y, qRgb(col.r, col.g, col.b));
                    }
            } else {
                image = fe_.WidgetFor(*c)->grab().toImage();
            }
        }
        // An empty picture, an unknown file extension and a path that cannot be written all end
        // here as the same failure.
        if (image.isNull() || !image.save(QString::fromStdString(file))) throw Failure{"cannot save " + file};
    }

    std::ostream& log_;
    // The App is built from hooks of the front end, so fe_ is declared first: members are
    // destroyed in reverse order, and app_ goes while fe_ still exists.
    QtFrontEnd fe_;
    std::unique_ptr<App> app_;
    std::deque<int> answers_;
    // Empty as long as each message box found a queued answer.
    std::string unexpected_;
    int stopAtTurn_ = 0, closeAtTurn_ = 0, turns_ = 0;
    int pngAtTurn_ = 0;
    std::string pngAtTurnWhat_, pngAtTurnFile_;
    int pauseAtTurn_ = 0;
    std::string pauseMarker_;
    int windowProblems_ = 0;
};

}  // namespace

int RunScenario(const std::string& scriptPath, const std::string& workDir, std::ostream& log) {
    std::ifstream script(scriptPath);
    if (!script) {
        log << "cannot read " << scriptPath << "\n";
        return 2;
    }
    std::vector<std::string> lines;
    // The script is read to its end before the directory changes, because scriptPath may be
    // relative to the old one.
    for (std::string l; std::getline(script, l);) lines.push_back(l);
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(workDir);
    int code = 0, number = 0;
    try {
        // The Runner lives inside the try block, so it is gone, and its window with it, before the
        // old directory is restored.
        Runner runner(log);
        for (const std::string& l : lines) {
            // Counts empty lines and comments as well, so the number in the log is the line in the
            // script. It is still 0 if the Runner could not be built.
            ++number;
            runner.Line(l);
        }
        if (runner.WindowProblems() > 0) {
            log << scriptPath << ": " << runner.WindowProblems() << " problems of the window\n";
            code = 1;
        }
    } catch (const Failure& f) {
        log << scriptPath << ":" << number << ": " << f.what << "\n";
        code = 1;
    } catch (const std::exception& e) {
        log << scriptPath << ":" << number << ": error: " << e.what() << "\n";
        code = 1;
    }
    // Reached after a failure as well, since both handlers fall through to here, so the next
    // scenario starts from the same directory.
    std::filesystem::current_path(old);
    return code;
}
