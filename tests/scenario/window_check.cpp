/*
 * Compares what the program believes it shows with the real Qt widgets. CheckWindowAsSeen brings
 * the window up to date, takes the problems of CheckLayout, then walks the showing controls,
 * mapping each widget into window coordinates and measuring its text with its own font. The text
 * places are gathered on the way, because the "?" buttons can only be tested once all of them are
 * known. CheckChartsAsSeen adds the axis titles last. All findings go into one list of strings,
 * and no check stops the others.
 */
#include "scenario/window_check.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>
#include <QtCharts/QAbstractAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <algorithm>

#include "gui/qt_front_end.h"
#include "model/app.h"
#include "ui/layout_check.h"

namespace {

// Where a widget draws its text, in its own coordinates; empty for widgets
// without a caption of their own.
QRect TextRect(const Control& c, QWidget* w) {
    const QFontMetrics fm(w->font());
    const QString text = QString::fromStdString(c.Caption());
    if (text.isEmpty()) return {};
    switch (c.Kind()) {
        case ControlKind::Label: {
            int width = 0, lines = 0;
            // The widest line gives the width and the number of lines the height, so a caption
            // such as "error\n> 0.025" needs two line spacings.
            for (const QString& line : text.split('\n')) {
                width = std::max(width, fm.horizontalAdvance(line));
                ++lines;
            }
            return QRect(0, 0, width, lines * fm.lineSpacing());
        }
        case ControlKind::CheckBox:
        case ControlKind::RadioButton: {
            QStyleOptionButton option;
            option.initFrom(w);
            option.text = text;
            const bool box = c.Kind() == ControlKind::CheckBox;
            // The style knows how much room the box or circle takes, so only the left edge of its
            // rectangle is used. The height comes from the font, centred in the widget, and 2 px
            // are added to the width.
            const QRect r = w->style()->subElementRect(box ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents,
                                                       &option, w);
            return QRect(r.left(), (w->height() - fm.height()) / 2, fm.horizontalAdvance(text) + 2, fm.height());
        }
        case ControlKind::Button: {
            // The text is centred, so one that is too long sticks out on both sides: 46 px of text
            // make a width of 50, and in a button 40 px wide the left edge is -5. The caller's
            // test for containment then fails.
            const int width = fm.horizontalAdvance(text) + 4;
            return QRect((w->width() - width) / 2, (w->height() - fm.height()) / 2, width, fm.height());
        }
        case ControlKind::GroupBox:
            // The title is taken to start 8 px from the left on the top edge of the frame.
            return QRect(8, 0, fm.horizontalAdvance(text) + 4, fm.height());
        default:
            return {};
    }
}

// An axis title in smaller type than this is hard to read.
constexpr int kSmallestTitlePx = 8;

// Gives place and size in the form "(5,10 40x20)" for the messages.
std::string Describe(const QRect& r) {
    return "(" + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height()) + ")";
}

}  // namespace

std::vector<std::string> CheckWindowAsSeen(QtFrontEnd& fe, const App& app) {
    // The order matters: the widgets first take over the state of the controls, then the window is
    // shown and its events handled. Sizes and positions read before that could be out of date.
    fe.Sync();
    QWidget* window = fe.WindowFor(*app.Form1);
    window->show();
    QApplication::processEvents();

    // The places: inside the parents, no sibling over another.
    std::vector<std::string> problems = CheckLayout(*app.Form1);
    const QRect client(QPoint(0, 0), window->size());
    std::vector<std::pair<const Control*, QRect>> texts;  // in window coordinates
    for (const Control* c : app.Form1->AllControls()) {
        if (!c->Showing()) continue;
        QWidget* w = fe.WidgetFor(*c);
        // The control says it is showing, so a missing, hidden or zero-sized widget is a problem
        // in itself. There is nothing to measure then, and the other checks of this control are
        // skipped.
        if (!w || !w->isVisibleTo(window) || w->width() <= 0 || w->height() <= 0) {
            problems.push_back(c->Name() + ": showing, but no visible widget");
            continue;
        }
        const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
        if (!client.contains(r)) {
            problems.push_back(c->Name() + " " + Describe(r) + ": not inside the window");
            // A control outside the window is reported once. Its text is not measured and does not
            // take part in the test of the "?" buttons.
            continue;
        }
        // A chart's own controls (its "Save results") keep off its plot.
        if (c->Kind() == ControlKind::Chart)
            if (auto* view = qobject_cast<QChartView*>(w)) {
                const QRectF plot = view->chart()->plotArea();
                // The plot area is given in the chart's coordinates, so it goes through the scene
                // to those of the view, where it can be compared with the bounds of the chart's
                // children.
                const QRect inView = view->mapFromScene(view->chart()->mapToScene(plot)).boundingRect();
                for (const Control* child : c->Children()) {
                    if (!child->Visible()) continue;
                    const Bounds& b = child->GetBounds();
                    const QRect cr = QRect(b.left, b.top, b.width, b.height).intersected(inView);
                    // An overlap of up to 2 px in either direction is let through: 2 x 30 px
                    // passes, 3 x 3 px is reported. Rectangles that do not meet give an empty
                    // intersection and pass as well.
                    if (cr.width() > 2 && cr.height() > 2)
                        problems.push_back(c->Name() + ": its plot " + Describe(inView) + " covered by " +
                                           child->Name() + " " + Describe(QRect(b.left, b.top, b.width, b.height)));
                }
            }
        // Its text reads in full.
        if (c->Kind() == ControlKind::Memo) {
            auto* memo = qobject_cast<QPlainTextEdit*>(w);
            // A scroll bar with a maximum above 0 means that the text is larger than the memo, so
            // part of it is out of sight.
            if (memo && (memo->verticalScrollBar()->maximum() > 0 || memo->horizontalScrollBar()->maximum() > 0))
                problems.push_back(c->Name() + ": memo needs scrolling");
            continue;
        }
        const QRect text = TextRect(*c, w);
        if (text.isEmpty()) continue;
        texts.push_back({c, QRect(w->mapTo(window, text.topLeft()), text.size())});
        // QRect::right() and bottom() name the last pixel inside, hence the + 1 in the message: a
        // text 90 px wide from x = 0 has its right edge at 89.
        if (!QRect(QPoint(0, 0), w->size()).contains(text))
            problems.push_back(c->Name() + ": text " + std::to_string(text.right() + 1) + "x" +
                               std::to_string(text.bottom() + 1) + " cut in " + std::to_string(w->width()) + "x" +
                               std::to_string(w->height()));
    }
    // No "?" button lies on another control's text.
    for (const auto& [help, helpRect] : texts) {
        if (help->Kind() != ControlKind::Button || help->Caption() != "?") continue;
        QWidget* hw = fe.WidgetFor(*help);
        // The whole button counts here, not only the place of its "?", since all of it covers what
        // lies below. Its widget is not null, because only controls that passed the widget test
        // above are in the list.
        const QRect button(hw->mapTo(window, QPoint(0, 0)), hw->size());
        for (const auto& [other, rect] : texts)
            if (other != help && button.intersects(rect))
                problems.push_back(help->Name() + ": \"?\" button on the text of " + other->Name());
    }
    CheckChartsAsSeen(fe, app, problems);
    return problems;
}

// Works on the widgets as they are and neither synchronises nor shows the window, so a caller
// other than CheckWindowAsSeen has to do that first. Problems are appended and those already in
// the list are kept.
void CheckChartsAsSeen(QtFrontEnd& fe, const App& app, std::vector<std::string>& problems) {
    // Every chart on screen that shows a curve names both its axes.
    for (const Control* c : app.Form1->AllControls()) {
        if (c->Kind() != ControlKind::Chart || !c->Showing()) continue;
        auto* view = qobject_cast<QChartView*>(fe.WidgetFor(*c));
        // A chart without a series is passed over, so an empty chart needs no titles.
        if (!view || view->chart()->series().isEmpty()) continue;
        const QRectF plot = view->chart()->plotArea();
        for (const Qt::Orientation o : {Qt::Horizontal, Qt::Vertical}) {
            const std::string which = o == Qt::Horizontal ? "x" : "y";
            bool titled = false;
            for (const QAbstractAxis* axis : view->chart()->axes(o)) {
                const QString title = axis->titleText().trimmed();
                // A hidden axis or a title of blanks does not count as a title. With several axes
                // in one direction, one title is enough, but each title found is measured.
                if (!axis->isVisible() || title.isEmpty()) continue;
                titled = true;
                // It reads in full along its plot, in type that can be read.
                const QFont font = axis->titleFont();
                const int length = static_cast<int>(o == Qt::Horizontal ? plot.width() : plot.height());
                // The title of the vertical axis runs along the axis, so its text width is
                // compared with the height of the plot.
                const int needs = QFontMetrics(font).horizontalAdvance(title);
                // Type of exactly 8 px passes. QFont::pixelSize() is -1 for a font whose size was
                // set in points, so such a title is reported too, whatever its size on screen.
                if (font.pixelSize() < kSmallestTitlePx || needs > length)
                    problems.push_back(c->Name() + ": its " + which + " axis title \"" + title.toStdString() + "\" (" +
                                       std::to_string(needs) + " px in " + std::to_string(font.pixelSize()) +
                                       " px type) along a plot of " + std::to_string(length) + " px");
            }
            if (!titled) problems.push_back(c->Name() + ": its " + which + " axis has no title");
        }
    }
}
