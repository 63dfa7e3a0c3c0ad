// The Qt window over the window model, run on the offscreen platform.
#include <gtest/gtest.h>

#include <chrono>

#include <thread>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QProgressBar>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QTextLayout>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <QGraphicsScene>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "gui/message_box.h"
#include "gui/picture_widgets.h"
#include "gui/qt_front_end.h"
#include "gui/qt_app.h"
#include "gui/widget_factory.h"
#include "platform/errors.h"
#include "model/app.h"
#include "scenario/window_check.h"
#include "ui/map_drawing.h"
#include "ui/result_charts.h"

namespace {


// One logged message box. The buttons field holds the MB_ value the caller passed, so a test can
// check which choice was offered.
struct Box {
    std::string text, caption;
    int buttons;
};

// The front end, the App built with its hooks, and a log of message boxes
// answered without a dialog.
class QtWindow : public ::testing::Test {
protected:
    // The order matters: widgets need a QApplication, the App is built from the front end's hooks,
    // and Attach needs the finished App. The handlers are in place before the App exists, so a box
    // raised while it is built would be logged too.
    void SetUp() override {
        QtApp();
        fe = std::make_unique<QtFrontEnd>();
        fe->SetMessageBoxHandler([this](const std::string& text, const std::string& caption, int buttons) {
            boxes.push_back({text, caption, buttons});
            // Read at the moment of the call, so a test can change the reply between two boxes by
            // assigning to answer.
            return answer;
        });
        fe->SetTerminateHandler([this](int code) { terminatedWith = code; });
        app = std::make_unique<App>(fe->MakeHooks());
        fe->Attach(*app);
    }
    void TearDown() override {
        // An empty oldDir means the test never changed the working directory, so there is nothing
        // to restore.
        if (!oldDir.empty()) std::filesystem::current_path(oldDir);
        // The front end is attached to the App and goes first. Left to the member order, the App
        // would be destroyed first, because members are destroyed in reverse order of declaration.
        fe.reset();
        app.reset();
    }

    template <class W>
    W* WidgetOf(const Control& c) {
        QWidget* w = fe->WidgetFor(c);
        EXPECT_NE(w, nullptr) << c.Name();
        return qobject_cast<W*>(w);
    }
    QWidget* MainWindow() { return fe->WindowFor(*app->Form1); }
    // The index map as a shown picture of 4 x 4 pixels.
    PictureWidget* ShowSmallMap() {
        Image& map = app->Form1->MapIndex;
        map.SetBounds(0, 0, 4, 4);
        map.SetPicture(Bitmap(4, 4));
        map.Show();
        fe->Sync();
        return dynamic_cast<PictureWidget*>(fe->WidgetFor(map));
    }
    // Runs "Calculate Index" on an example file in a folder of its own, as a
    // user would: screen size, file, confidence limits, then the button.
    void RunExample(const std::string& file, bool confidence, bool small) {
        namespace fs = std::filesystem;
        if (runDir.empty()) {
            runDir = fs::path(TESSAVO_TEST_OUTPUT_DIR) /
                     ("run_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
            fs::remove_all(runDir);
            fs::create_directories(runDir);
            oldDir = fs::current_path();
            fs::current_path(runDir);
        }
        if (!fs::exists(runDir / file)) fs::copy_file(fs::path(TESSAVO_EXAMPLES_DIR) / file, runDir / file);
        TForm1& f = *app->Form1;
        fe->Dispatch([&] {
            (small ? f.RadioButtonSmallScreen : f.RadioButtonLargeScreen).UserClick();
            f.FileListBox1.Refresh();
            f.FileListBox1.UserSelect(file);
            if (f.CheckBoxConfidence.Checked() != confidence) f.CheckBoxConfidence.UserClick();
        });
        MainWindow()->show();
        qobject_cast<QPushButton*>(fe->WidgetFor(f.ButtonStart))->click();
        QApplication::processEvents();
    }
    std::filesystem::path runDir, oldDir;
    void ExpectEveryShowingControlVisible(const std::string& state);

    std::unique_ptr<QtFrontEnd> fe;
    std::unique_ptr<App> app;
    std::vector<Box> boxes;
    int answer = IDOK;
    // The value -1 stands for "not called", so that an ending with code 0 can be told from no
    // ending at all.
    int terminatedWith = -1;
};

// Closing the main window during a run inside the event loop, with the
// program's own ending: the run ends at its next turn with the confidence
// files complete, then the event loop returns 0.
TEST_F(QtWindow, ClosingTheWindowDuringARunEndsTheRunThenTheLoop) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(TESSAVO_TEST_OUTPUT_DIR) / "close_run";
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file(fs::path(TESSAVO_EXAMPLES_DIR) / "trees_clustered.dat", dir / "trees_clustered.dat");
    // Stored in the fixture so that TearDown restores the directory even if an ASSERT leaves the
    // test early.
    oldDir = fs::current_path().string();
    fs::current_path(dir);

    // Takes out the recorder installed by SetUp. This test judges the ending by what RunEventLoop
    // returns and not by terminatedWith.
    fe->SetTerminateHandler(nullptr);
    TForm1& f = *app->Form1;
    fe->Dispatch([&] {
        f.FileListBox1.Refresh();
        f.FileListBox1.UserSelect("trees_clustered.dat");
        f.CheckBoxConfidence.UserClick();
        f.EditAnzRep.UserType("999");
    });
    MainWindow()->show();
    // The hook is wrapped, not replaced: the original turn still handles the events, and the added
    // step then looks at the state of the run.
    auto turn = app->hooks.ProcessMessages;
    bool closed = false;
    app->hooks.ProcessMessages = [&] {
        turn();
        // The closed flag keeps later turns from closing again. The close falls in the turn of
        // simulation 5, before that simulation is counted, which is why SimulationCount is
        // expected to be 4.
        if (!closed && app->st.SimulationIndex == 5) {
            closed = true;
            MainWindow()->close();  // as the user closes the window
        }
    };
    // A zero timer fires only once the event loop is running, so the whole run takes place inside
    // RunEventLoop. A direct click here would finish the run before the loop had started.
    QTimer::singleShot(0, [&] { WidgetOf<QPushButton>(f.ButtonStart)->click(); });
    EXPECT_EQ(fe->RunEventLoop(), 0);
    ASSERT_TRUE(closed);
    EXPECT_FALSE(app->st.RunInProgress);
    EXPECT_FALSE(MainWindow()->isVisible());
    EXPECT_EQ(app->st.SimulationCount, 4) << "the simulation drawn at the close is not evaluated";
    // The relative name works because the test made its own folder the current directory.
    std::ifstream in("Uni_confidence.dat");
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_GT(lines.size(), 8u);
    for (int i = 1; i <= 4; ++i) EXPECT_FALSE(lines[i].empty()) << i;
    EXPECT_EQ(lines[5], "");
    EXPECT_EQ(lines[6], "");
    EXPECT_EQ(lines[7], "Pointpattern analysis of file trees_clustered.dat");
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
}

}  // namespace

// Every showing model control has a visible widget inside the window that no
// other control covers, and every text reads in full; the window is saved as
// a PNG artefact.
void QtWindow::ExpectEveryShowingControlVisible(const std::string& state) {
    fe->Sync();
    QWidget* window = MainWindow();
    ASSERT_NE(window, nullptr);
    window->show();
    QApplication::processEvents();
    const QString dir = TESSAVO_TEST_OUTPUT_DIR;
    QDir().mkpath(dir);
    const QString png = dir + "/main_window_" + QString::fromStdString(state) + ".png";
    ASSERT_TRUE(window->grab().save(png)) << png.toStdString();
    int showing = 0;
    for (const Control* c : app->Form1->AllControls()) showing += c->Showing();
    EXPECT_GT(showing, 40) << state;
    std::string problems;
    for (const std::string& p : CheckWindowAsSeen(*fe, *app)) problems += "\n  " + p;
    EXPECT_EQ(problems, "") << state;
}

TEST_F(QtWindow, EveryShowingControlIsVisibleInsideTheWindowAndUncovered) {
    TForm1& f = *app->Form1;
    ExpectEveryShowingControlVisible("large");
    struct Step {
        const char* state;
        std::function<void()> act;
    };
    // The steps build on each other: each starts from the options the step before left, so their
    // order is part of the test. The homogeneity step, for instance, still has the small screen
    // chosen two entries earlier.
    const std::vector<Step> steps = {
        {"large_confidence", [&] { f.CheckBoxConfidence.UserClick(); f.RadioButtonCircle.UserClick(); }},
        {"small_confidence", [&] { f.RadioButtonSmallScreen.UserClick(); f.RadioButtonRing.UserClick(); }},
        {"small_homogeneity", [&] { f.RadioButtonHom.UserClick(); }},
        {"small_autocorrelation", [&] { f.RadioButtonAutocorrelation.UserClick(); }},
        {"small_running_mean", [&] { f.RadioButtonRunningMean.UserClick(); }},
        {"large_list_data", [&] {
             f.RadioButtonLargeScreen.UserClick();
             f.RadioButtonPointPattern.UserClick();
             f.RadioButtonList.UserClick();
             f.RadioButtonMultiple.UserClick();
         }},
    };
    for (const Step& s : steps) {
        // The clicks of a step go through Dispatch as one action, and the checks run on the
        // finished state, not between the clicks.
        fe->Dispatch(s.act);
        ExpectEveryShowingControlVisible(s.state);
    }
}

// The same with results on screen, the cell-size panel open and the legend of
// point maps, on both screens, and after a change of screen.
TEST_F(QtWindow, EveryTextReadsInFullWithResultsOnScreen) {
    TForm1& f = *app->Form1;
    for (bool small : {false, true}) {
        const std::string screen = small ? "small" : "large";
        // Each pass begins with matrix data and envelopes. RunExample sets the screen itself, so
        // the switch to the other screen further down does not disturb the next pass.
        RunExample("trees_clustered.dat", true, small);
        ExpectEveryShowingControlVisible(screen + "_matrix_envelopes");
        fe->Dispatch([&] {
            if (f.CheckBoxConfidence.Checked()) f.CheckBoxConfidence.UserClick();
            f.RadioButtonList.UserClick();
            f.FileListBox1.Refresh();
            f.FileListBox1.UserSelect("oaks_coordinates.dat");
        });
        // On the first pass the folder does not hold this file yet. It is copied in, and the list
        // is read again before the choice. The second pass uses the same folder and skips this.
        if (!std::filesystem::exists(runDir / "oaks_coordinates.dat")) {
            std::filesystem::copy_file(std::filesystem::path(TESSAVO_EXAMPLES_DIR) / "oaks_coordinates.dat",
                                       runDir / "oaks_coordinates.dat");
            fe->Dispatch([&] {
                f.FileListBox1.Refresh();
                f.FileListBox1.UserSelect("oaks_coordinates.dat");
            });
        }
        fe->Dispatch([&] { f.RadioButtonPunkte.UserClick(); });
        // Stops here if the click did not open the panel; the next check would otherwise pass
        // without having looked at it.
        ASSERT_TRUE(f.PanelCellSize.Showing()) << screen;
        ExpectEveryShowingControlVisible(screen + "_cell_size_panel");
        fe->Dispatch([&] { f.ButtonOKChangeGrid.UserClick(); });
        RunExample("oaks_coordinates.dat", false, small);
        ExpectEveryShowingControlVisible(screen + "_points");
        // Goes to the screen that is not in use while the results stay up, so the point map and
        // its legend have to fit the other layout without a new run.
        fe->Dispatch([&] { (small ? f.RadioButtonLargeScreen : f.RadioButtonSmallScreen).UserClick(); });
        ExpectEveryShowingControlVisible(screen + "_points_then_switched");
        fe->Dispatch([&] {
            // Undoes the point-data choices, so that the second pass can select the matrix file
            // again.
            f.RadioButtonStandard.UserClick();
            f.RadioButtonMatrix.UserClick();
            f.RadioButtonRunningMean.UserClick();
        });
        ExpectEveryShowingControlVisible(screen + "_running_mean_after_run");
        fe->Dispatch([&] { f.RadioButtonPointPattern.UserClick(); });
    }
    // The switch to point data may correct the one-point options with a message.
    for (const Box& b : boxes)
        EXPECT_NE(b.text.find("Only one point per cell"), std::string::npos) << "box [" << b.caption << "] " << b.text;
}

TEST_F(QtWindow, WidgetsMirrorTheModelOnSync) {
    TForm1& f = *app->Form1;
    auto* start = WidgetOf<QPushButton>(f.ButtonStart);
    ASSERT_NE(start, nullptr);
    // The test has not called Sync yet: the texts must already be in the widgets after Attach.
    EXPECT_EQ(start->text(), "Calculate Index");
    EXPECT_EQ(MainWindow()->windowTitle().toStdString(), f.Caption());

    f.EditScale.SetText("7");
    f.ButtonStart.SetCaption("Go");
    f.ButtonStart.SetHint("starts a run");
    f.ButtonStop.SetEnabled(false);
    f.PanelData.Hide();
    f.CheckBoxConfidence.SetChecked(true);
    f.ButtonStart.SetBounds(10, 20, 30, 40);
    // One Sync has to carry all the changes above, each of a different kind: text, caption, hint,
    // enabled flag, visibility, check mark and bounds.
    fe->Sync();
    EXPECT_EQ(WidgetOf<QLineEdit>(f.EditScale)->text(), "7");
    EXPECT_EQ(start->text(), "Go");
    EXPECT_EQ(start->toolTip(), "starts a run");
    EXPECT_EQ(start->geometry(), QRect(10, 20, 30, 40));
    EXPECT_FALSE(fe->WidgetFor(f.ButtonStop)->isEnabled());
    // isHidden reads the widget's own flag. isVisible would not do here, as it is also false for a
    // widget whose parent is hidden or whose window was never shown.
    EXPECT_TRUE(fe->WidgetFor(f.PanelData)->isHidden());
    EXPECT_TRUE(WidgetOf<QCheckBox>(f.CheckBoxConfidence)->isChecked());
    // A hidden control keeps its own flag; its children stay set to shown.
    EXPECT_FALSE(fe->WidgetFor(f.FileListBox1)->isHidden());

    // Widgets follow only model changes: a widget changed behind the model's back stays as it is.
    start->setText("stale");
    fe->Sync();
    EXPECT_EQ(start->text(), "stale");
}

// A number that the program writes into a field too narrow for it reads
// from its start, as typed numbers do, not as its tail.
TEST_F(QtWindow, AFieldSetByTheProgramShowsItsTextFromTheStart) {
    TForm1& f = *app->Form1;
    auto* edit = WidgetOf<QLineEdit>(f.EditRoh);
    ASSERT_NE(edit, nullptr);
    f.EditRoh.SetText("0.16833000");
    fe->Sync();
    ASSERT_EQ(edit->text(), "0.16833000");
    EXPECT_LT(edit->width(), edit->fontMetrics().horizontalAdvance(edit->text())) << "a field narrower than its text";
    EXPECT_EQ(edit->cursorPosition(), 0);
    // Typing keeps the cursor where the user puts it.
    edit->setCursorPosition(4);
    edit->insert("9");
    fe->Sync();
    EXPECT_EQ(f.EditRoh.Text(), "0.169833000");
    EXPECT_EQ(edit->cursorPosition(), 5);
}

TEST_F(QtWindow, RadioButtonClickChecksItAndUnchecksItsSiblings) {
    TForm1& f = *app->Form1;
    auto* ring = WidgetOf<QRadioButton>(f.RadioButtonRing);
    auto* circle = WidgetOf<QRadioButton>(f.RadioButtonCircle);
    ASSERT_TRUE(ring && circle);
    ASSERT_TRUE(f.RadioButtonRing.Checked());

    // The click enters at the widget, and the result is read on both sides: the model must move
    // the choice, and the widgets must agree with it afterwards.
    circle->click();
    EXPECT_TRUE(f.RadioButtonCircle.Checked());
    EXPECT_FALSE(f.RadioButtonRing.Checked());
    EXPECT_TRUE(circle->isChecked());
    EXPECT_FALSE(ring->isChecked());

    // A click on the checked button leaves it checked (Qt alone would uncheck it).
    circle->click();
    EXPECT_TRUE(f.RadioButtonCircle.Checked());
    EXPECT_TRUE(circle->isChecked());
}

TEST_F(QtWindow, CheckBoxClickTogglesTheModelAndRunsItsHandler) {
    TForm1& f = *app->Form1;
    auto* box = WidgetOf<QCheckBox>(f.CheckBoxCombineReplicates);
    ASSERT_NE(box, nullptr);
    int clicks = 0;
    // Counts how often the model runs its handler. Two clicks must give exactly two calls, so
    // setting the widget to match the model must not count as a further click.
    f.CheckBoxCombineReplicates.OnClick = [&] { ++clicks; };

    box->click();
    EXPECT_TRUE(f.CheckBoxCombineReplicates.Checked());
    EXPECT_TRUE(box->isChecked());
    box->click();
    EXPECT_FALSE(f.CheckBoxCombineReplicates.Checked());
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(clicks, 2);

    // A handler that refuses the choice wins over Qt's toggle.
    f.CheckBoxCombineReplicates.OnClick = [&] { f.CheckBoxCombineReplicates.SetChecked(false); };
    // The model goes from unchecked to checked and back within one click, so it ends as it began.
    // Qt has toggled the widget meanwhile, and it must be put back although the model's value
    // shows no difference.
    box->click();
    EXPECT_FALSE(f.CheckBoxCombineReplicates.Checked());
    EXPECT_FALSE(box->isChecked());
}

TEST_F(QtWindow, TypingChoosingAFileAndMovingATrackBarReachTheModel) {
    TForm1& f = *app->Form1;
    auto* edit = WidgetOf<QLineEdit>(f.EditRingWidth);
    ASSERT_NE(edit, nullptr);
    // The selected text is replaced by what is inserted; without this, the 3 would be added to the
    // default value.
    edit->selectAll();
    edit->insert("3");  // as typed: emits textEdited
    EXPECT_EQ(f.EditRingWidth.Text(), "3");

    const QString dir = QString(TESSAVO_TEST_OUTPUT_DIR) + "/file_list";
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    // The third name has an ending the list does not take, so two entries are expected from three
    // files.
    for (const char* name : {"a.dat", "b.asc", "c.txt"}) {
        QFile file(dir + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    int changes = 0;
    // Installed before the directory changes. The count of 1 after the row is chosen shows that
    // loading the folder did not call it.
    f.FileListBox1.OnChange = [&] { ++changes; };
    f.FileListBox1.SetDirectory(dir.toStdString());
    fe->Sync();
    auto* list = WidgetOf<QListWidget>(f.FileListBox1);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->text(), "b.asc");
    list->setCurrentRow(1);  // as chosen by the user
    EXPECT_EQ(f.FileListBox1.ItemIndex(), 1);
    EXPECT_EQ(changes, 1);
    // Selecting from the model does not fire the handler again.
    f.FileListBox1.SetItemIndex(0);
    fe->Sync();
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(changes, 1);

    int moves = 0;
    f.TrackBarZoom.OnChange = [&] { ++moves; };
    auto* slider = WidgetOf<QSlider>(f.TrackBarZoom);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->maximum(), 1000);
    // Moves the slider as a click beside its handle would. It starts at 0, so the new position
    // equals one page step.
    slider->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(f.TrackBarZoom.Position(), slider->pageStep());
    EXPECT_EQ(moves, 1);
    f.TrackBarZoom.SetPosition(500);  // from code: fires once, the widget follows silently
    fe->Sync();
    EXPECT_EQ(slider->value(), 500);
    EXPECT_EQ(moves, 2);
}

// A file added to the folder shows in the list when the user comes back to
// the window, and when "List" or "Matrix" is clicked.
TEST_F(QtWindow, FileListShowsNewFilesOnReturnToTheWindowAndOnAClick) {
    TForm1& f = *app->Form1;
    const QString dir = QString(TESSAVO_TEST_OUTPUT_DIR) + "/file_list_refresh";
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    // Makes an empty file, which is closed when the QFile goes out of scope. The lambda returns
    // nothing, as ASSERT requires of the function it stands in.
    auto add = [&](const char* name) {
        QFile file(dir + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    };
    add("a.dat");
    f.FileListBox1.SetDirectory(dir.toStdString());
    fe->Sync();
    auto* list = WidgetOf<QListWidget>(f.FileListBox1);
    ASSERT_EQ(list->count(), 1);
    list->setCurrentRow(0);
    ASSERT_EQ(f.FileListBox1.ItemIndex(), 0);

    add("b.dat");
    // sendEvent delivers the event before it returns, so the list can be checked on the next line.
    // Sending it by hand avoids relying on the platform to activate the window.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(MainWindow(), &activate);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->text(), "b.dat");
    // The list was read anew, but the chosen file must still be a.dat; a refresh that dropped the
    // choice would change the input of the next run.
    EXPECT_EQ(f.FileListBox1.FileName(), (dir + "/a.dat").toStdString()) << "the choice stays";

    add("c.asc");
    WidgetOf<QRadioButton>(f.RadioButtonList)->click();
    EXPECT_EQ(list->count(), 3);
    add("d.dat");
    WidgetOf<QRadioButton>(f.RadioButtonMatrix)->click();
    EXPECT_EQ(list->count(), 4);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(QtWindow, MessageBoxesGoThroughTheReplaceableHandler) {
    answer = IDNO;
    // The model's call returns what the handler answered, here IDNO, so the reply travels all the
    // way back to the code that asked.
    EXPECT_EQ(app->Form1->MessageBox("Save intensity?", "  ", MB_YESNO), IDNO);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Save intensity?");
    EXPECT_EQ(boxes[0].buttons, MB_YESNO);

    // A failing action ends in a box, not in a crash; so does a runaway fault.
    TForm1& f = *app->Form1;
    answer = IDOK;
    f.ButtonStart.OnClick = [] { throw FileError("data.dat", 3, "a number was expected"); };
    // Qt does not support exceptions thrown through its signal delivery, so the front end has to
    // catch them before they get back to click().
    WidgetOf<QPushButton>(f.ButtonStart)->click();
    f.ButtonStop.OnClick = [] { throw std::logic_error("broken invariant"); };
    WidgetOf<QPushButton>(f.ButtonStop)->click();
    // One box from the question and one for each failing click. The indexes below depend on this
    // order.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[1].caption, " ERROR ");
    EXPECT_NE(boxes[1].text.find("data.dat"), std::string::npos);
    EXPECT_NE(boxes[2].text.find("broken invariant"), std::string::npos);
}

TEST(QtMessageBox, ButtonsAndAnswersFollowTheToolkitNumbers) {
    EXPECT_EQ(MessageBoxButtons(MB_OK), QMessageBox::Ok);
    EXPECT_EQ(MessageBoxButtons(MB_OKCANCEL), QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(MessageBoxButtons(MB_YESNO), QMessageBox::Yes | QMessageBox::No);
    const struct {
        QMessageBox::StandardButton pressed;
        int buttons, answer;
    } cases[] = {
        {QMessageBox::Ok, MB_OK, IDOK},
        {QMessageBox::Cancel, MB_OKCANCEL, IDCANCEL},
        {QMessageBox::Yes, MB_YESNO, IDYES},
        {QMessageBox::No, MB_YESNO, IDNO},
        // Closed without a button: the negative answer.
        {QMessageBox::NoButton, MB_YESNO, IDNO},
        {QMessageBox::NoButton, MB_OKCANCEL, IDCANCEL},
        {QMessageBox::NoButton, MB_OK, IDOK},
        {QMessageBox::NoButton, MB_YESNO | MB_DEFBUTTON2, IDNO},
        {QMessageBox::Yes, MB_YESNO | MB_DEFBUTTON2, IDYES},
    };
    for (const auto& c : cases) EXPECT_EQ(MessageBoxAnswer(c.pressed, c.buttons), c.answer) << c.pressed;
    // Enter presses the default button: the second one with MB_DEFBUTTON2.
    EXPECT_EQ(MessageBoxButtons(MB_YESNO | MB_DEFBUTTON2), QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(MessageBoxDefaultButton(MB_YESNO), QMessageBox::Yes);
    EXPECT_EQ(MessageBoxDefaultButton(MB_YESNO | MB_DEFBUTTON2), QMessageBox::No);
    EXPECT_EQ(MessageBoxDefaultButton(MB_OKCANCEL | MB_DEFBUTTON2), QMessageBox::Cancel);
}

// The real dialog: Enter presses the default button, Escape gives the negative answer.
TEST(QtMessageBox, EnterAndEscapeOfTheDialog) {
    QtApp();
    const struct {
        int buttons, key, answer;
    } cases[] = {
        {MB_YESNO, Qt::Key_Return, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, Qt::Key_Return, IDNO},
        {MB_YESNO | MB_DEFBUTTON2, Qt::Key_Escape, IDNO},
        {MB_OKCANCEL | MB_DEFBUTTON2, Qt::Key_Return, IDCANCEL},
    };
    for (const auto& c : cases) {
        QTimer::singleShot(0, [key = c.key] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(box->focusWidget() ? box->focusWidget() : box, &press);
        });
        EXPECT_EQ(ShowModalMessageBox("\"x.dat\" exists. Replace it?", "   Save   ", c.buttons, nullptr), c.answer)
            << c.buttons << " key " << c.key;
    }
}

TEST_F(QtWindow, LongHandlerShowsProgressAndHearsStopAtEachTurn) {
    TForm1& f = *app->Form1;
    auto* memo = WidgetOf<QPlainTextEdit>(f.Memo4);
    ASSERT_NE(memo, nullptr);
    bool stopped = false;
    QString seenDuringRun;
    f.ButtonStop.OnClick = [&] { stopped = true; };
    f.ButtonStart.OnClick = [&] {
        f.Memo4.Show();
        // The limit of 100 ends the loop even if Stop is not heard, so a failure shows up in the
        // checks and not as a hang.
        for (int i = 1; i <= 100 && !stopped; ++i) {
            f.Memo4.SetLines({std::to_string(i)});
            f.GetHooks().ProcessMessages();
            // Read straight after the first turn with no Sync in the test, which shows that
            // ProcessMessages itself brings model changes to the widgets.
            if (i == 1) seenDuringRun = memo->toPlainText();
        }
    };
    // The user presses Stop while the run is going.
    QMetaObject::invokeMethod(WidgetOf<QPushButton>(f.ButtonStop), "click", Qt::QueuedConnection);
    // The press of Stop is already in the event queue but cannot be delivered before the handler
    // calls ProcessMessages. It therefore arrives while the handler is still running, as a real
    // press would.
    WidgetOf<QPushButton>(f.ButtonStart)->click();
    EXPECT_TRUE(stopped);
    EXPECT_EQ(seenDuringRun, "1");
    // The memo holds the last number reached, so a value below 100 proves that Stop ended the loop
    // and not the limit.
    EXPECT_LT(std::stoi(f.Memo4.Lines().at(0)), 100);
    EXPECT_FALSE(memo->isHidden());
}

// During a run of 19 simulations through the window, at every turn of the
// message loop the bar and the counter show the simulation reached, and the
// counter's number fits its box without scroll bars.
TEST_F(QtWindow, ProgressBarAndCounterFollowTheSimulationsAtEveryTurn) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(TESSAVO_TEST_OUTPUT_DIR) / "progress_run";
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file(fs::path(TESSAVO_EXAMPLES_DIR) / "trees_clustered.dat", dir / "trees_clustered.dat");
    const fs::path old = fs::current_path();
    fs::current_path(dir);

    TForm1& f = *app->Form1;
    auto* bar = WidgetOf<QProgressBar>(f.ProgressBar2);
    auto* counter = WidgetOf<QPlainTextEdit>(f.Memo4);
    ASSERT_TRUE(bar && counter);
    struct Seen {
        int index, bar, barMax;
        QString counter;
        bool fits;
    };
    std::vector<Seen> seen;
    auto turn = app->hooks.ProcessMessages;
    app->hooks.ProcessMessages = [&] {
        // The turn comes first, because it updates the widgets; the sample taken after it is what
        // the user would see at that moment.
        turn();
        // Turns at which the counter is not on the screen are left out, so seen holds only those
        // that have something to compare.
        if (!counter->isVisible()) return;
        const QFontMetrics fm(counter->font());
        // The number needs 2 pixels beyond its own width. A visible scroll bar counts as a misfit
        // too, as it would take room from the digits.
        const bool fits = fm.horizontalAdvance(counter->toPlainText()) + 2 <= counter->viewport()->width() &&
                          !counter->verticalScrollBar()->isVisible() && !counter->horizontalScrollBar()->isVisible();
        seen.push_back({app->st.SimulationIndex, bar->value(), bar->maximum(), counter->toPlainText(), fits});
        if (app->st.SimulationIndex == 10)
            MainWindow()->grab().save(QString::fromStdString((dir / "during_run.png").string()));
    };
    for (bool small : {false, true}) {
        // Drops the samples of the other screen, so the count of 19 has to be reached by this run
        // alone.
        seen.clear();
        fe->Dispatch([&] {
            (small ? f.RadioButtonSmallScreen : f.RadioButtonLargeScreen).UserClick();
            f.FileListBox1.Refresh();
            f.FileListBox1.UserSelect("trees_clustered.dat");
            // Still checked on the second pass, when another click would turn the simulations'
            // envelopes off.
            if (!f.CheckBoxConfidence.Checked()) f.CheckBoxConfidence.UserClick();
        });
        MainWindow()->show();
        WidgetOf<QPushButton>(f.ButtonStart)->click();
        // A simulation may have more than one turn, so 19 is the least number of samples and not
        // the exact one.
        ASSERT_GE(seen.size(), 19u) << (small ? "small" : "large");
        for (const Seen& s : seen) {
            EXPECT_EQ(s.bar, s.index) << "turn of simulation " << s.index;
            EXPECT_EQ(s.barMax, 19);
            EXPECT_EQ(s.counter, QString::number(s.index));
            EXPECT_TRUE(s.fits) << "counter " << s.counter.toStdString() << (small ? " small" : " large");
        }
        // The samples must go on to the last simulation; agreement at the earlier turns alone
        // would not show that.
        EXPECT_EQ(seen.back().index, 19);
    }
    // A counter of four digits fits as well.
    f.Memo4.Show();
    f.Memo4.SetLines({"9999"});
    fe->Sync();
    QApplication::processEvents();
    EXPECT_LE(QFontMetrics(counter->font()).horizontalAdvance("9999") + 2, counter->viewport()->width());
    EXPECT_FALSE(counter->verticalScrollBar()->isVisible());
    fs::current_path(old);
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
}

// After every point-pattern run, with or without envelopes and on both
// screens, "Save results" shows on the upper chart below its distance labels.
TEST_F(QtWindow, SaveResultsIsReachableAfterEveryRunAndCoversNoChartLabels) {
    TForm1& f = *app->Form1;
    auto* button = WidgetOf<QPushButton>(f.ButtonSaveResultsPP);
    auto* chart = WidgetOf<QChartView>(f.PlotCorrelation);
    ASSERT_TRUE(button && chart);
    fe->Sync();
    // The starting state is checked first, so that the button seen after a run is known to come
    // from that run.
    EXPECT_FALSE(button->isVisibleTo(MainWindow())) << "no results, no button";
    for (bool small : {false, true})
        for (bool confidence : {false, true}) {
            // Names the case in failure messages and also the picture, for example "small
            // envelopes.png", so the four runs do not overwrite each other.
            const std::string what = std::string(small ? "small" : "large") + (confidence ? " envelopes" : " curves");
            RunExample("trees_clustered.dat", confidence, small);
            ASSERT_TRUE(boxes.empty()) << boxes.front().text;
            ASSERT_TRUE(button->isVisibleTo(MainWindow())) << what;
            QChart* c = chart->chart();
            const QRectF plot = c->plotArea();
            // The height of the labels is taken from the axis font. With the plot ending at 150
            // and labels 14 high, the button may start at 164 at the earliest.
            const QFontMetrics labels(c->axes(Qt::Horizontal).value(0)->labelsFont());
            // The distance labels lie below the plot, one line high.
            EXPECT_GE(button->geometry().top(), plot.bottom() + labels.height()) << what;
            // The button must also lie wholly within the chart view, or the check above would be
            // met by a button pushed below the chart.
            EXPECT_TRUE(chart->rect().contains(button->geometry())) << what;
            MainWindow()->grab().save(QString::fromStdString((runDir / (what + ".png")).string()));
        }
}

// The window stays where the user put it while options are clicked; a change
// of screen puts it at the top left corner with the size of that screen.
TEST_F(QtWindow, WindowStaysWhereTheUserPutItUntilTheScreenChanges) {
    TForm1& f = *app->Form1;
    MainWindow()->show();
    fe->Sync();
    QApplication::processEvents();
    // The clicks that follow update the window from the model, and none of them may put back the
    // position and size it had before this move.
    MainWindow()->setGeometry(130, 70, 1027, 740);  // moved by the user
    QApplication::processEvents();
    for (QRadioButton* option : {WidgetOf<QRadioButton>(f.RadioButtonCircle), WidgetOf<QRadioButton>(f.RadioButtonRing)})
        option->click();
    WidgetOf<QCheckBox>(f.CheckBoxConfidence)->click();
    EXPECT_EQ(MainWindow()->geometry(), QRect(130, 70, 1027, 740));
    WidgetOf<QRadioButton>(f.RadioButtonSmallScreen)->click();
    // The screen change is the one case that overrides the user's placement: both the corner and
    // the size are set anew.
    EXPECT_EQ(MainWindow()->geometry(), QRect(0, 0, 800, 572));
}

TEST_F(QtWindow, HelpWindowFollowsTheModelAndClosingItHidesTheModelForm) {
    THelpWindow& help = *app->HelpWindow;
    QWidget* window = fe->WindowFor(help);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isVisible());

    // The bounds and the page are set while the window is hidden; the single Sync after Show has
    // to bring all of it across at once.
    help.SetBounds(50, 60, 567, 283);
    help.ShowPage(23);
    help.Show();
    fe->Sync();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Help window");
    EXPECT_EQ(window->geometry().size(), QSize(567, 283));

    // Here the change runs the other way: closing the Qt window must clear Visible in the model,
    // or the model would still count it as open.
    window->close();
    EXPECT_FALSE(help.Visible());
    EXPECT_FALSE(window->isVisible());
}

// Every page reads without horizontal scrolling at the size it is shown in:
// its paragraphs wrap to the page's width.
TEST_F(QtWindow, HelpPagesWrapToTheWidthOfTheWindow) {
    THelpWindow& help = *app->HelpWindow;
    auto* page = WidgetOf<QPlainTextEdit>(help.MemoHelp);
    ASSERT_NE(page, nullptr);
    for (int n = 1; n <= 27; ++n) {
        help.Show();
        SetHelpWindowPage(*app, n);
        fe->Sync();
        QApplication::processEvents();
        EXPECT_EQ(page->size(), fe->WindowFor(help)->size()) << "page " << n;
        // The viewport is the area left for text, without the frame and scroll bars, so this is
        // the width that lines have to keep to.
        const int room = page->viewport()->width();
        int lines = 0, blocks = 0;
        // A block is one paragraph of the page, and its layout holds the lines it was broken into.
        // Three blocks of 1, 1 and 4 lines give blocks = 3 and lines = 6, and only wrapping can
        // make lines the larger.
        for (QTextBlock b = page->document()->begin(); b.isValid(); b = b.next(), ++blocks) {
            QTextLayout* layout = b.layout();
            ASSERT_NE(layout, nullptr);
            lines += layout->lineCount();
            for (int i = 0; i < layout->lineCount(); ++i)
                EXPECT_LE(layout->lineAt(i).naturalTextWidth(), room) << "page " << n << ": " << b.text().toStdString();
        }
        EXPECT_GE(blocks, 3) << "page " << n << ": a heading, a blank line, a paragraph";
        EXPECT_GT(lines, blocks) << "page " << n << ": the paragraph wraps";
        EXPECT_EQ(page->horizontalScrollBar()->maximum(), 0) << "page " << n;
    }
    const QString dir = TESSAVO_TEST_OUTPUT_DIR;
    QDir().mkpath(dir);
    // The window still shows the last page of the loop, which gives the picture its name.
    EXPECT_TRUE(fe->WindowFor(help)->grab().save(dir + "/help_page_27.png"));
}

TEST_F(QtWindow, CloseButtonAndClosingTheMainWindowTerminateWithCodeZero) {
    WidgetOf<QPushButton>(app->Form1->ButtonClose)->click();
    EXPECT_EQ(terminatedWith, 0);
    // Reset so that the 0 expected below must come from closing the window and cannot be left over
    // from the button.
    terminatedWith = -1;
    MainWindow()->show();
    MainWindow()->close();
    EXPECT_EQ(terminatedWith, 0);
}

TEST_F(QtWindow, ImageShowsTheModelBitmapScaledWithoutSmoothing) {
    Image& map = app->Form1->OriginalMap;
    // Two pixels stretched to 8 by 4 become two blocks of 4 by 4: columns 0 to 3 red, columns 4 to
    // 7 blue. Smoothing would mix the colours next to the edge between columns 3 and 4.
    Bitmap bmp(2, 1);
    bmp.SetPixel(0, 0, Color{255, 0, 0});
    bmp.SetPixel(1, 0, Color{0, 0, 255});
    map.SetBounds(0, 0, 8, 4);
    map.SetPicture(bmp);
    map.SetStretch(true);
    map.Show();
    fe->Sync();
    // grab() paints the widget into an image, so the test compares what is really drawn and not
    // the stored picture.
    const QImage shot = fe->WidgetFor(map)->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(8, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(shot.pixelColor(x, y), x < 4 ? QColor(255, 0, 0) : QColor(0, 0, 255)) << x << "," << y;
    // Without stretching the picture shows 1:1 from the top left.
    map.SetStretch(false);
    fe->Sync();
    const QImage plain = fe->WidgetFor(map)->grab().toImage();
    EXPECT_EQ(plain.pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(plain.pixelColor(1, 0), QColor(0, 0, 255));
}

// A long loop that redraws a map at every turn hands the screen a picture
// at most once per frame interval, but the window ends with the last one.
TEST_F(QtWindow, LongLoopShowsPicturesAtScreenRateAndTheLastOne) {
    TForm1& f = *app->Form1;
    Image& map = f.MapIndex;
    PictureWidget* widget = ShowSmallMap();
    ASSERT_NE(widget, nullptr);
    std::vector<QColor> seen;
    f.ButtonStart.OnClick = [&] {
        for (int i = 1; i <= 20; ++i) {
            map.Canvas().SetPixel(0, 0, Color{static_cast<std::uint8_t>(i), 0, 0});
            f.GetHooks().ProcessMessages();
            seen.push_back(widget->Picture().pixelColor(0, 0));
            f.Memo4.SetLines({std::to_string(i)});
        }
    };
    WidgetOf<QPushButton>(f.ButtonStart)->click();
    ASSERT_EQ(seen.size(), 20u);
    EXPECT_EQ(seen.front(), QColor(1, 0, 0));  // the first turn shows at once
    int shown = 0;
    for (std::size_t i = 1; i < seen.size(); ++i) shown += seen[i] != seen[i - 1];
    EXPECT_LT(shown, 5);  // 20 quick turns: far fewer frames
    EXPECT_EQ(widget->Picture().pixelColor(0, 0), QColor(20, 0, 0));
    // The other controls follow at every turn.
    EXPECT_EQ(WidgetOf<QPlainTextEdit>(f.Memo4)->toPlainText(), "20");
}

// A long loop asks whether a new picture would be shown before it draws
// one: not within a frame interval of the last picture shown, again after it.
TEST_F(QtWindow, APictureIsWantedOncePerFrameInterval) {
    TForm1& f = *app->Form1;
    Image& map = f.MapIndex;
    PictureWidget* widget = ShowSmallMap();
    ASSERT_NE(widget, nullptr);
    using Clock = std::chrono::steady_clock;
    bool afterShown = true, later = false;
    Clock::duration asked{};
    QColor shown;
    f.ButtonStart.OnClick = [&] {
        EXPECT_TRUE(f.PictureWanted(map)) << "nothing shown yet";
        map.Canvas().SetPixel(0, 0, Color{7, 0, 0});
        const Clock::time_point turn = Clock::now();
        f.GetHooks().ProcessMessages();
        shown = widget->Picture().pixelColor(0, 0);
        afterShown = f.PictureWanted(map);
        asked = Clock::now() - turn;
        std::this_thread::sleep_for(std::chrono::milliseconds(45));
        later = f.PictureWanted(map);
    };
    WidgetOf<QPushButton>(f.ButtonStart)->click();
    EXPECT_EQ(shown, QColor(7, 0, 0)) << "the picture drawn when wanted is shown at the next turn";
    // (A machine so slow that the turn itself took a frame interval wants the next one at once.)
    if (asked < std::chrono::milliseconds(40)) EXPECT_FALSE(afterShown);
    EXPECT_TRUE(later);
}

TEST_F(QtWindow, ChartShowsTitleAxesAndActiveSeries) {
    TFormDensityDistribution& d = *app->FormDensityDistribution;
    d.PlotDistribution.SetBounds(0, 0, 400, 190);
    d.PlotDistribution.SetTitleLines({"Density distribution"});
    d.PlotDistribution.BottomAxis.title = "Number of events in circle";
    d.PlotDistribution.BottomAxis.automatic = true;
    d.PlotDistribution.LeftAxis = ChartAxis{0, 11, 2, 10, 1, "Number of cases", false};
    d.PlotDistribution.AxesChanged();
    const double counts[] = {5, 10, 5}, expected[] = {7.36, 7.36, 3.68};
    for (int k = 0; k < 3; ++k) {
        d.Series1.AddXY(k, counts[k], colors::Black);
        d.Series2.AddXY(k, counts[k], colors::Red);
        d.Series3.AddXY(k, expected[k], colors::Gray);
    }
    d.Series3.SetActive(false);
    d.PlotDistribution.Show();
    d.Show();
    fe->Sync();

    auto* view = WidgetOf<QChartView>(d.PlotDistribution);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisibleTo(fe->WindowFor(d)));
    QChart* chart = view->chart();
    EXPECT_TRUE(chart->title().contains("Density distribution"));
    ASSERT_EQ(chart->series().size(), 2);
    EXPECT_NE(qobject_cast<QLineSeries*>(chart->series()[0]), nullptr);
    EXPECT_NE(qobject_cast<QScatterSeries*>(chart->series()[1]), nullptr);
    EXPECT_EQ(qobject_cast<QLineSeries*>(chart->series()[0])->count(), 3);

    auto* bottom = qobject_cast<QValueAxis*>(chart->axes(Qt::Horizontal).value(0));
    auto* left = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).value(0));
    ASSERT_TRUE(bottom && left);
    // Fitted to the data, fixed by the model: with a margin of a few pixels.
    EXPECT_LT(bottom->min(), 0);
    EXPECT_GT(bottom->min(), -0.1);
    EXPECT_GT(bottom->max(), 2);
    EXPECT_LT(bottom->max(), 2.1);
    EXPECT_EQ(bottom->titleText(), "Number of events in circle");
    EXPECT_LT(left->min(), 0);
    EXPECT_GT(left->min(), -0.5);
    EXPECT_GT(left->max(), 11);
    EXPECT_LT(left->max(), 11.5);
    // Labels at whole multiples of the increment, none cut short.
    auto* leftTicks = qobject_cast<QCategoryAxis*>(left);
    ASSERT_NE(leftTicks, nullptr);
    EXPECT_EQ(leftTicks->categoriesLabels(), QStringList({"0", "2", "4", "6", "8", "10"}));
    EXPECT_FALSE(leftTicks->truncateLabels());

    const QString dir = TESSAVO_TEST_OUTPUT_DIR;
    QDir().mkpath(dir);
    EXPECT_TRUE(fe->WindowFor(d)->grab().save(dir + "/density_window.png"));

    // Refilling a series replaces what the chart shows.
    d.Series1.Clear();
    fe->Sync();
    EXPECT_EQ(qobject_cast<QLineSeries*>(view->chart()->series()[0])->count(), 0);
    // A point of a colour of its own keeps it only while it has it.
    d.Series2.Clear();
    d.Series2.AddXY(0, 5, colors::Black);
    fe->Sync();
    auto* points = qobject_cast<QScatterSeries*>(view->chart()->series()[1]);
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->pointsConfiguration().size(), 1);
    d.Series2.Clear();
    d.Series2.AddXY(0, 5, d.Series2.SeriesColor());
    fe->Sync();
    EXPECT_EQ(view->chart()->series()[1], points);
    EXPECT_TRUE(points->pointsConfiguration().isEmpty());
    // A series made active again is drawn again.
    d.Series3.SetActive(true);
    fe->Sync();
    ASSERT_EQ(view->chart()->series().size(), 3);
    EXPECT_EQ(qobject_cast<QLineSeries*>(view->chart()->series()[2])->count(), 3);

}

// "fit" pressed ten times in the cluster panel: the fit charts keep their Qt
// series and hold no more drawings after the tenth fit than after the first
// (series made anew at each drawing left the old ones in the scene, and each
// fit took longer than the one before).
TEST_F(QtWindow, TheFitChartsHoldNoMoreAfterTheTenthFitThanAfterTheFirst) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(TESSAVO_TEST_OUTPUT_DIR) / "ten_fits";
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file(fs::path(TESSAVO_EXAMPLES_DIR) / "trees_clustered.dat", dir / "trees_clustered.dat");
    oldDir = fs::current_path().string();
    fs::current_path(dir);
    TForm1& f = *app->Form1;
    fe->Dispatch([&] {
        f.FileListBox1.Refresh();
        f.FileListBox1.UserSelect("trees_clustered.dat");
        f.CheckBoxConfidence.UserClick();
        f.RadioButtonSCluster.UserClick();
        f.ButtonokCluster.UserClick();
    });
    MainWindow()->show();
    QApplication::processEvents();
    const Chart* charts[] = {&f.ChartCluster_g, &f.ChartCluster_L, &f.Chart1};
    struct Drawn {
        std::vector<qsizetype> items;
        std::vector<QAbstractSeries*> series;
    };
    auto drawn = [&] {
        Drawn d;
        for (const Chart* c : charts) {
            auto* view = WidgetOf<QChartView>(*c);
            d.items.push_back(view->scene()->items().size());
            for (QAbstractSeries* s : view->chart()->series()) d.series.push_back(s);
        }
        return d;
    };
    Drawn first;
    for (int fit = 1; fit <= 10; ++fit) {
        WidgetOf<QPushButton>(f.Button25)->click();
        QApplication::processEvents();
        if (fit == 1) first = drawn();
    }
    EXPECT_EQ(app->st.Fit.FitHistoryCount, 10);
    const Drawn tenth = drawn();
    EXPECT_EQ(tenth.items, first.items);
    EXPECT_EQ(tenth.series, first.series);
    // The Qt series show the model's last curves.
    QXYSeries* fitted = nullptr;
    for (QAbstractSeries* s : WidgetOf<QChartView>(f.ChartCluster_g)->chart()->series())
        if (s->name() == QString::fromStdString(f.Series11.Title().empty() ? "Series11" : f.Series11.Title()))
            fitted = qobject_cast<QXYSeries*>(s);
    ASSERT_NE(fitted, nullptr);
    ASSERT_EQ(fitted->count(), f.Series11.Count());
    for (int k = 0; k < fitted->count(); ++k) EXPECT_EQ(fitted->at(k).y(), f.Series11.Points()[k].y) << k;
}

// An L chart as the user reads it: both axis titles, round labels, the line
// at 0 beneath the curve, and the points at the ends of the ranges whole.
TEST_F(QtWindow, ResultChartSaysWhatItShowsAndHidesNothingOfTheCurve) {
    State& st = app->st;
    TForm1& f = *app->Form1;
    st.AnalysisMode = "pp";
    st.MethodName = "Ripley";
    st.NullModel = "1random";
    st.ScreenSize = "large";
    st.MapArrangement = "neben";
    st.MapSizePx = 400;
    st.RadMax = 30;
    st.ResultUni.assign(31, 0);
    st.ResultBi.assign(31, 0);
    for (int r = 0; r <= 30; ++r) {
        st.ResultUni[r] = 6.4 * std::sin(r / 10.0) - 1.3;  // crosses 0; extremes at the frame
        st.ResultBi[r] = -0.05 * r;
    }
    st.ObservedCountPattern2 = 10;
    ShowResultPlots(f);
    fe->Sync();
    QWidget* window = MainWindow();
    window->show();
    QApplication::processEvents();

    auto* view = WidgetOf<QChartView>(f.PlotCorrelation);
    ASSERT_NE(view, nullptr);
    QChart* chart = view->chart();
    auto* bottom = qobject_cast<QCategoryAxis*>(chart->axes(Qt::Horizontal).value(0));
    auto* left = qobject_cast<QCategoryAxis*>(chart->axes(Qt::Vertical).value(0));
    ASSERT_TRUE(bottom && left);
    EXPECT_EQ(bottom->titleText(), "Distance r (cells)");
    EXPECT_EQ(left->titleText(), "L11(r) - r");
    for (QCategoryAxis* axis : {bottom, left})
        for (const QString& label : axis->categoriesLabels()) {
            const double v = label.toDouble();
            double step = 0;
            for (double candidate : {0.5, 1.0, 2.0, 2.5, 5.0, 10.0})
                if (std::fabs(v / candidate - std::round(v / candidate)) < 1e-9) {
                    step = candidate;
                    break;
                }
            EXPECT_GT(step, 0) << label.toStdString() << " is no multiple of a round step";
        }

    // The reference lines (0 and the intensity) come first: the curves lie over them.
    const QList<QAbstractSeries*> series = chart->series();
    ASSERT_GE(series.size(), 4);
    for (int i = 0; i < 2; ++i) {
        auto* line = qobject_cast<QLineSeries*>(series[i]);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->count(), 31);
        EXPECT_EQ(line->at(0).y(), line->at(30).y()) << "a level";
        EXPECT_NE(line->pen().color(), QColor(Qt::white)) << "visible on the white plot";
        EXPECT_NE(line->pen().color(), QColor(Qt::black)) << "not to be taken for the curve";
    }

    // The point markers at the ends of both ranges lie inside the plot area.
    auto* points = qobject_cast<QScatterSeries*>(series[3]);
    ASSERT_NE(points, nullptr);
    const QRectF plot = chart->plotArea();
    const double half = points->markerSize() / 2;
    for (const QPointF& p : points->points()) {
        const QPointF at = chart->mapToPosition(p, points);
        EXPECT_GE(at.x() - half, plot.left() - 0.5) << p.x();
        EXPECT_LE(at.x() + half, plot.right() + 0.5) << p.x();
        EXPECT_GE(at.y() - half, plot.top() - 0.5) << p.y();
        EXPECT_LE(at.y() + half, plot.bottom() + 0.5) << p.y();
    }
    const QString dir = TESSAVO_TEST_OUTPUT_DIR;
    QDir().mkpath(dir);
    EXPECT_TRUE(view->grab().save(dir + "/l_chart.png"));
}

TEST_F(QtWindow, DrawnMapAndChartAppearAsTheModelHasThem) {
    State& st = app->st;
    TForm1& f = *app->Form1;
    st.GridNX = 4;
    st.GridNY = 2;
    st.AnalysisMode = "pp";
    st.MapSizePx = 400;
    st.MapOrientation = 1;
    // The grid's cells are counted from 1, so each dimension needs at least one element more than
    // the grid: 5 by 3 is the least for 4 by 2 cells.
    SetLength(st.PatternGrid, 2, 10, 8);
    SetLength(st.PatternGridCopy, 2, 5, 3);
    SetLength(st.StudyMask, 10, 8);
    for (int x = 1; x <= 4; ++x)
        for (int y = 1; y <= 2; ++y) st.StudyMask[x][y] = 1;
    // The first index is the pattern, counted from 0, while the cell's x and y count from 1.
    st.PatternGridCopy[0][1][1] = 1;  // pattern 1: red
    st.PatternGridCopy[1][4][2] = 1;  // pattern 2: green
    st.StudyMask[2][2] = 0;           // outside: black
    DrawGridMap(f, 5);

    st.RadMax = 3;
    st.MethodName = "V-B";
    // Entry 0 is there so that the values for radius 1 to RadMax sit at their own index, which
    // makes four entries for a RadMax of 3.
    st.ResultUni = {0, 0.5, 0.25, 0.1};
    st.ResultBi = {0, 0.1, 0.2, 0.3};
    st.Lambda1 = 0.1;
    ShowResultPlots(f);
    fe->Sync();
    QWidget* window = MainWindow();
    window->show();
    QApplication::processEvents();

    const Bitmap& bmp = f.OriginalMap.Picture();
    const QImage shot = fe->WidgetFor(f.OriginalMap)->grab().toImage();
    ASSERT_EQ(shot.width(), f.OriginalMap.Width());
    ASSERT_EQ(shot.height(), f.OriginalMap.Height());
    // The centre of every bitmap pixel, stretched to the widget, has its colour.
    for (int r = 0; r < bmp.Height(); ++r)
        for (int c = 0; c < bmp.Width(); ++c) {
            const Color want = bmp.Pixel(c, r);
            // Maps the middle of bitmap column c to the widget in whole numbers. With 6 columns on
            // 60 pixels, c = 1 gives 3 * 60 / 12 = 15, well inside its block from 10 to 19, so
            // rounding at the edges does not matter.
            const int x = (2 * c + 1) * shot.width() / (2 * bmp.Width());
            const int y = (2 * r + 1) * shot.height() / (2 * bmp.Height());
            EXPECT_EQ(shot.pixelColor(x, y), QColor(want.r, want.g, want.b)) << "bitmap pixel " << c << "," << r;
        }
    // The bitmap has one pixel per cell at the cell's own indexes, so the cells set above are
    // found at the same coordinates. This checks the drawing itself; the loop before only compared
    // widget and bitmap.
    EXPECT_EQ(bmp.Pixel(1, 1), (Color{255, 0, 0}));
    EXPECT_EQ(bmp.Pixel(4, 2), (Color{0, 150, 0}));
    EXPECT_EQ(bmp.Pixel(2, 2), (Color{0, 0, 0}));

    auto* view = WidgetOf<QChartView>(f.PlotCorrelation);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisibleTo(window));
    // The title is put together from the kind of result and MethodName, so the value set above has
    // to appear in it.
    EXPECT_TRUE(view->chart()->title().contains("Univariate O-ring statistic (V-B)"));
    const QString dir = TESSAVO_TEST_OUTPUT_DIR;
    QDir().mkpath(dir);
    EXPECT_TRUE(shot.save(dir + "/drawn_map.png"));
    EXPECT_TRUE(view->grab().save(dir + "/drawn_chart.png"));
}
