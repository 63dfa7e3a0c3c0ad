#include "gui/qt_front_end.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <fcntl.h>
#include <unistd.h>

#include "gui/form_window.h"
#include "gui/message_box.h"
#include "gui/user_actions.h"
#include "gui/widget_factory.h"
#include "gui/widget_sync.h"
#include "model/app.h"

QtFrontEnd::QtFrontEnd() = default;

QtFrontEnd::~QtFrontEnd() {
    syncing_ = true;  // widgets going away send no actions to the model
    delete signalNotifier_;
    for (WindowMirror& w : windows_) delete w.window;
}

Hooks QtFrontEnd::MakeHooks() {
    Hooks h;
    h.MessageBox = [this](const std::string& text, const std::string& caption, int buttons) {
        return ShowMessageBox(text, caption, buttons);
    };
    h.ProcessMessages = [this] { ProcessMessages(); };
    h.Repaint = [this](Control& c) { Repaint(c); };
    h.Terminate = [this](int code) { Terminate(code); };
    h.ListFiles = ListDirectoryFiles;
    h.PictureWanted = [this](const Control& image) { return PictureWanted(image); };
    return h;
}

void QtFrontEnd::Attach(App& app) {
    app_ = &app;
    BuildWindow(*app.Form1, true);
    BuildWindow(*app.HelpWindow, false);
    BuildWindow(*app.FormDensityDistribution, false);
    Sync();
}

namespace {
// Help pages read as text: a larger font, room around the paragraphs.
void StyleHelpWindow(QWidget* window) {
    QFont font = TessavoFont();
    font.setPixelSize(13);
    for (QPlainTextEdit* page : window->findChildren<QPlainTextEdit*>()) {
        page->setFont(font);
        page->setFrameShape(QFrame::NoFrame);
        page->document()->setDocumentMargin(10);
        page->setProperty(kHeadingProperty, true);
    }
}
}  // namespace

void QtFrontEnd::BuildWindow(Form& form, bool isMain) {
    WindowMirror w{&form, new FormWindow, {}};
    w.window->setObjectName(QString::fromStdString(form.Name()));
    w.window->setFont(TessavoFont());
    w.window->setAutoFillBackground(true);
    w.window->onClose = [this, &form, isMain] { OnWindowClosed(form, isMain); };
    // Files added to the folder while the user was elsewhere show up on return.
    w.window->onActivate = [this, &form] { RefreshFileLists(form); };
    // Where the user puts the window is where the model has it: a later change
    // of the model's other controls does not move it back.
    FormWindow* window = w.window;
    w.window->onGeometry = [this, &form, window] {
        if (syncing_ || terminating_ || !window->isVisible()) return;
        const QRect g = window->geometry();
        const Bounds& b = form.GetBounds();
        if (g != QRect(b.left, b.top, b.width, b.height)) form.SetBounds(g.x(), g.y(), g.width(), g.height());
    };
    widgets_[&form] = w.window;
    for (Control* c : form.AllControls()) {
        QWidget* parent = widgets_.at(c->Parent());
        QWidget* widget = CreateControlWidget(*c, parent);
        ConnectUserActions(*c, widget, *this);
        widgets_[c] = widget;
        w.controls.push_back({c, widget, ~0ull});
    }
    if (&form == app_->HelpWindow.get()) StyleHelpWindow(w.window);
    // A later child in the model's order lies on top of earlier ones.
    for (Control* c : form.AllControls())
        for (Control* child : c->Children()) widgets_.at(child)->raise();
    for (Control* child : form.Children()) widgets_.at(child)->raise();
    windows_.push_back(std::move(w));
}

namespace {
// A long computation hands the screen at most one picture per 40 ms.
constexpr std::chrono::milliseconds kFrameInterval{40};
}  // namespace

void QtFrontEnd::Sync() { SyncAll(false); }

void QtFrontEnd::SyncAll(bool atScreenRate) {
    if (syncing_) return;
    syncing_ = true;
    try {
        for (WindowMirror& w : windows_) SyncWindow(w, atScreenRate);
    } catch (...) {
        syncing_ = false;
        throw;
    }
    syncing_ = false;
}

void QtFrontEnd::SyncWindow(WindowMirror& w, bool atScreenRate) {
    if (w.form->WindowRevision() == w.windowRevision) return;
    const Clock::time_point now = atScreenRate ? Clock::now() : Clock::time_point{};
    bool waiting = false;
    for (Mirror& m : w.controls) {
        if (m.control->Revision() == m.revision) continue;
        if (m.control->Kind() == ControlKind::Image) {
            if (atScreenRate && now - m.shown < kFrameInterval) {
                waiting = true;
                continue;
            }
            if (atScreenRate) m.shown = now;
        }
        SyncControlWidget(*m.control, m.widget);
        m.revision = m.control->Revision();
    }
    SyncForm(w);
    // A waiting picture keeps the window marked as changed.
    w.windowRevision = waiting ? ~0ull : w.form->WindowRevision();
}

void QtFrontEnd::SyncForm(WindowMirror& w) {
    const Form& form = *w.form;
    if (form.Revision() != w.formRevision) {
        SyncFormWindow(form, w.window);
        w.formRevision = form.Revision();
    }
    if (terminating_) return;
    if (form.Visible() && !w.window->isVisible()) {
        w.window->show();
    } else if (!form.Visible() && w.window->isVisible()) {
        w.window->hide();
    }
}

void QtFrontEnd::Resync(const Control& control) {
    auto it = widgets_.find(&control);
    if (it == widgets_.end() || control.Kind() == ControlKind::Form) return;
    const bool was = syncing_;
    syncing_ = true;
    SyncControlWidget(control, it->second);
    syncing_ = was;
}

void QtFrontEnd::RefreshFileLists(Form& form) {
    if (syncing_ || dispatching_ > 0 || terminating_) return;
    for (Control* c : form.AllControls())
        if (c->Kind() == ControlKind::FileListBox) static_cast<FileListBox*>(c)->Refresh();
    Sync();
}

void QtFrontEnd::Dispatch(const std::function<void()>& action) {
    if (syncing_) return;
    struct Depth {
        int& n;
        Depth(int& d) : n(d) { ++n; }
        ~Depth() { --n; }
    } depth(dispatching_);
    try {
        action();
    } catch (const std::exception& e) {
        // Failures the model does not report itself: say so and go back to the window.
        ShowMessageBox(std::string("The action could not be completed:\n") + e.what(), " ERROR ", MB_OK);
    } catch (...) {
        ShowMessageBox("The action could not be completed.", " ERROR ", MB_OK);
    }
    Sync();
    // Close during a run: the run has ended with its files complete; without
    // an event loop to leave, the program ends here.
    if (terminating_ && !loopRunning_ && !terminateHandler_ && !RunInProgress()) std::exit(exitCode_);
}

bool QtFrontEnd::RunInProgress() const { return app_ && app_->st.RunInProgress; }

int QtFrontEnd::ShowMessageBox(const std::string& text, const std::string& caption, int buttons) {
    // The windows are closed: a run ending after Close asks nothing and
    // takes the answer that changes nothing.
    if (terminating_) return EscapeAnswer(buttons);
    if (messageBoxHandler_) return messageBoxHandler_(text, caption, buttons);
    Sync();  // the window behind the box shows the state that led to it
    QWidget* parent = app_ ? WindowFor(*app_->Form1) : nullptr;
    if (parent && !parent->isVisible()) parent = nullptr;
    return ShowModalMessageBox(text, caption, buttons, parent);
}

void QtFrontEnd::ProcessMessages() {
    TakeEndSignal();
    // After Close the run ends at this turn (the model has pressed Stop); the
    // windows are gone, so no events are processed.
    if (terminating_) {
        if (!terminateHandler_ && !RunInProgress()) std::exit(exitCode_);
        return;
    }
    SyncAll(true);
    QCoreApplication::processEvents();
}

bool QtFrontEnd::PictureWanted(const Control& image) const {
    // The next turn shows a changed picture once a frame interval has passed
    // since the last one it showed.
    for (const WindowMirror& w : windows_)
        for (const Mirror& m : w.controls)
            if (m.control == &image) return Clock::now() - m.shown >= kFrameInterval;
    return true;
}

void QtFrontEnd::Repaint(Control& control) {
    Sync();
    Resync(control);
    if (QWidget* w = WidgetFor(control)) w->repaint();
}

void QtFrontEnd::Terminate(int code) {
    if (terminateHandler_) {
        terminateHandler_(code);
        return;
    }
    if (terminating_) return;
    terminating_ = true;
    exitCode_ = code;
    CloseAllWindows();
    if (loopRunning_)
        QCoreApplication::exit(code);  // leaves the event loop once the run in progress has ended
    else if (!RunInProgress())
        std::exit(code);
}

void QtFrontEnd::CloseAllWindows() {
    for (WindowMirror& w : windows_) w.window->hide();
}

void QtFrontEnd::OnWindowClosed(Form& form, bool isMain) {
    if (terminating_) return;
    if (isMain) {
        // As the Close button: a run in progress ends first.
        if (app_)
            app_->Form1->ButtonCloseClick();
        else
            Terminate(0);
        return;
    }
    form.Hide();  // the help and density windows are only hidden
    Sync();
}

namespace {
// The handler only notes the signal and wakes the event loop through a pipe.
int gSignalPipe[2] = {-1, -1};
volatile std::sig_atomic_t gSignalled = 0;

extern "C" void NoteEndSignal(int) {
    const int saved = errno;
    gSignalled = 1;
    if (gSignalPipe[1] >= 0) {
        const char c = 1;
        [[maybe_unused]] const ssize_t n = ::write(gSignalPipe[1], &c, 1);
    }
    errno = saved;
}
}  // namespace

void QtFrontEnd::CloseOnSignals() {
    if (gSignalPipe[0] < 0 && ::pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) gSignalPipe[0] = gSignalPipe[1] = -1;
    if (gSignalPipe[0] >= 0 && !signalNotifier_) {
        // Wakes the idle event loop; during a run each turn of the message
        // loop looks for the signal itself.
        signalNotifier_ = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read);
        QObject::connect(signalNotifier_, &QSocketNotifier::activated, [this] { TakeEndSignal(); });
    }
    struct sigaction action {};
    action.sa_handler = NoteEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

void QtFrontEnd::TakeEndSignal() {
    if (!gSignalled || syncing_) return;
    gSignalled = 0;
    char drain[64];
    while (gSignalPipe[0] >= 0 && ::read(gSignalPipe[0], drain, sizeof drain) > 0) {
    }
    if (terminating_) return;
    // As the Close button: a run in progress ends first.
    if (app_)
        Dispatch([this] { app_->Form1->ButtonCloseClick(); });
    else
        Terminate(0);
}

int QtFrontEnd::RunEventLoop() {
    loopRunning_ = true;
    const int code = QCoreApplication::exec();
    loopRunning_ = false;
    return terminating_ ? exitCode_ : code;
}

QWidget* QtFrontEnd::WidgetFor(const Control& control) const {
    auto it = widgets_.find(&control);
    return it == widgets_.end() ? nullptr : it->second;
}

QWidget* QtFrontEnd::WindowFor(const Form& form) const { return WidgetFor(form); }

int RunTessavo(int argc, char** argv) {
    QApplication qapp(argc, argv);
    QApplication::setFont(TessavoFont());
    QApplication::setQuitOnLastWindowClosed(false);  // the main window's close ends the program
    QtFrontEnd frontEnd;
    App app(frontEnd.MakeHooks());
    frontEnd.Attach(app);
    frontEnd.CloseOnSignals();
    return frontEnd.RunEventLoop();
}
