/*
 * Copies the state of model controls into the Qt widgets that show them. SyncControlWidget sets
 * what all controls share and calls SyncContent for the part that depends on the kind;
 * SyncFormWindow does the same for a top-level window, whose visibility is left to the caller.
 * Geometry is set before content and font, because the memo layout and the caption fit read the
 * widget's size. Many steps compare first, so that an unchanged widget keeps its cursor, selection
 * and scroll position.
 */
#include "gui/widget_sync.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>
#include <QtCharts/QChartView>

#include "gui/chart_render.h"
#include "gui/picture_widgets.h"
#include "gui/qt_convert.h"

namespace {
QString Q(const std::string& s) { return ToQString(s); }

void SetBackground(QWidget* w, Color c) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, ToQColor(c));
    w->setPalette(pal);
}

void SyncList(const FileListBox& list, QListWidget* w) {
    const auto& items = list.Items();
    // Equal counts are checked first, so the loop indexes both lists within bounds. Only a real
    // difference rebuilds the list, which would otherwise lose its scroll position at each sync.
    bool same = w->count() == static_cast<int>(items.size());
    for (int i = 0; same && i < w->count(); ++i) same = w->item(i)->text() == Q(items[i]);
    if (!same) {
        w->clear();
        for (const std::string& item : items) w->addItem(Q(item));
    }
    // Runs after a rebuild too, because clear() drops the current row.
    if (w->currentRow() != list.ItemIndex()) w->setCurrentRow(list.ItemIndex());
}

void SyncMemo(const Memo& memo, QPlainTextEdit* w) {
    // A memo of one line (the simulation counter) shows its line, not scroll arrows.
    const bool oneLine = w->height() < 2 * w->fontMetrics().lineSpacing() + 2 * w->frameWidth();
    w->setVerticalScrollBarPolicy(oneLine ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    if (oneLine) w->document()->setDocumentMargin(1);
    QStringList lines;
    for (const std::string& line : memo.Lines()) lines << Q(line);
    const bool pages = w->property(kHeadingProperty).toBool();
    // The window's notes were broken into lines for narrower memos: their lines
    // flow into one paragraph (an empty line starts the next), which wraps at
    // this memo's width. Help pages keep their lines as paragraphs.
    QString text;
    if (pages) {
        text = lines.join('\n');
    } else {
        // The lines "a", "b", "", "c" become "a b", then a line break, then "c". No space is added
        // at the start of the text or after a break.
        for (const QString& line : lines) {
            if (line.trimmed().isEmpty()) text += "\n";
            else text += (text.isEmpty() || text.endsWith('\n') ? "" : " ") + line.trimmed();
        }
    }
    // setPlainText resets cursor and scroll position, so an unchanged text is left alone, and a
    // heading that is already bold stays so.
    if (w->toPlainText() == text) return;
    w->setPlainText(text);
    if (pages && !lines.isEmpty()) {
        QTextCursor heading(w->document()->firstBlock());
        heading.select(QTextCursor::BlockUnderCursor);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        heading.mergeCharFormat(bold);
    }
}

// The casts are unchecked: each kind must have the widget class that CreateControlWidget is
// expected to make for it. A new kind needs a case in both places.
void SyncContent(const Control& c, QWidget* w) {
    switch (c.Kind()) {
        case ControlKind::Form:
            break;
        case ControlKind::Panel:
            SetBackground(w, c.BackColor());
            break;
        case ControlKind::GroupBox:
            static_cast<QGroupBox*>(w)->setTitle(Q(c.Caption()));
            break;
        case ControlKind::Chart:
            RenderChart(static_cast<const Chart&>(c), static_cast<QChartView*>(w));
            break;
        case ControlKind::Label: {
            auto* label = static_cast<QLabel*>(w);
            if (label->text() != Q(c.Caption())) label->setText(Q(c.Caption()));
            break;
        }
        case ControlKind::Button:
            static_cast<QPushButton*>(w)->setText(Q(c.Caption()));
            break;
        case ControlKind::CheckBox: {
            auto* box = static_cast<QCheckBox*>(w);
            box->setText(Q(c.Caption()));
            box->setChecked(static_cast<const CheckBox&>(c).Checked());
            break;
        }
        case ControlKind::RadioButton: {
            auto* radio = static_cast<QRadioButton*>(w);
            radio->setText(Q(c.Caption()));
            radio->setChecked(static_cast<const RadioButton&>(c).Checked());
            break;
        }
        case ControlKind::Edit: {
            auto* edit = static_cast<QLineEdit*>(w);
            // When the model already holds what the user typed, the field is not touched and the
            // cursor stays where it is.
            if (edit->text() != Q(c.Text())) {
                // A text set by the program reads from its start in a narrow field.
                edit->setText(Q(c.Text()));
                edit->setCursorPosition(0);
            }
            break;
        }
        case ControlKind::Memo:
            SyncMemo(static_cast<const Memo&>(c), static_cast<QPlainTextEdit*>(w));
            break;
        case ControlKind::FileListBox:
            SyncList(static_cast<const FileListBox&>(c), static_cast<QListWidget*>(w));
            break;
        case ControlKind::DriveComboBox: {
            auto* combo = static_cast<QComboBox*>(w);
            const QString drive = Q(static_cast<const DriveComboBox&>(c).Drive());
            if (combo->count() != 1 || combo->itemText(0) != drive) {
                combo->clear();
                combo->addItem(drive);
            }
            break;
        }
        case ControlKind::TrackBar: {
            const auto& track = static_cast<const TrackBar&>(c);
            auto* slider = static_cast<QSlider*>(w);
            // The range goes first because setValue clamps to the current one: with Qt's default
            // of 0 to 99, a position of 300 would end up as 99.
            slider->setRange(track.Min(), track.Max());
            slider->setValue(track.Position());
            break;
        }
        case ControlKind::ProgressBar: {
            const auto& progress = static_cast<const ProgressBar&>(c);
            auto* bar = static_cast<QProgressBar*>(w);
            bar->setRange(progress.Min(), progress.Max());
            // QProgressBar ignores a value outside its range and would keep the old one; clamped,
            // 101 in a range of 0 to 100 shows as 100. Min must not exceed Max.
            bar->setValue(std::clamp(progress.Position(), progress.Min(), progress.Max()));
            break;
        }
        case ControlKind::Image: {
            const auto& image = static_cast<const Image&>(c);
            // Converts the whole bitmap on every call, without comparing; QtFrontEnd::SyncWindow
            // limits how often this happens during a run.
            static_cast<PictureWidget*>(w)->SetPicture(ToQImage(image.Picture()), image.Stretch());
            break;
        }
        case ControlKind::Shape: {
            const auto& shape = static_cast<const Shape&>(c);
            static_cast<ShapeWidget*>(w)->SetShape(shape.Type() == ShapeType::Circle, ToQColor(shape.BrushColor()));
            break;
        }
    }
}
// The room a caption has in its widget, or -1 for widgets without a caption.
int CaptionRoom(const Control& c, QWidget* w) {
    switch (c.Kind()) {
        case ControlKind::Label:
            return w->width();
        case ControlKind::CheckBox:
        case ControlKind::RadioButton: {
            QStyleOptionButton option;
            option.initFrom(w);
            const bool box = c.Kind() == ControlKind::CheckBox;
            const QRect r = w->style()->subElementRect(box ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents,
                                                       &option, w);
            // The style tells where the text starts beside the indicator: a width of 120 with
            // contents at 20 leaves 98.
            return w->width() - r.left() - 2;
        }
        case ControlKind::Button:
            return w->width() - 4;
        case ControlKind::GroupBox:
            return w->width() - 12;
        default:
            return -1;
    }
}

// A caption wider than its widget is shown one or two pixels smaller, so that
// it reads in full where the fixed layout gives it too little room.
void FitCaptionFont(const Control& c, QWidget* w) {
    const int room = CaptionRoom(c, w);
    if (room < 0 || c.Caption().empty()) return;
    // Starts from the parent's font, not the widget's own, which may already be reduced. Repeated
    // syncs thus do not shrink it further, and a shorter caption gets the full size back.
    const QFont base = w->parentWidget() ? w->parentWidget()->font() : w->font();
    const QStringList lines = Q(c.Caption()).split('\n');
    auto widest = [&](const QFont& f) {
        const QFontMetrics fm(f);
        int width = 0;
        for (const QString& line : lines) width = std::max(width, fm.horizontalAdvance(line));
        return width;
    };
    QFont font = base;
    // From a base of 11 px this tries 10, then 9, and stops at the first size that fits. 9 is the
    // floor, even if the caption is still too wide. The base must be set in pixels: for a point
    // size pixelSize() is -1 and nothing shrinks.
    for (int px = base.pixelSize() - 1; px >= 9 && widest(font) > room; --px) font.setPixelSize(px);
    if (font != w->font()) w->setFont(font);
}

}  // namespace

void SyncControlWidget(const Control& c, QWidget* w) {
    // Keeps these writes from looking like user input. It covers this widget alone; a signal from
    // another one, such as a sibling radio button losing its check, is stopped by
    // QtFrontEnd::Dispatch, which drops actions while syncing.
    const QSignalBlocker block(w);
    const Bounds& b = c.GetBounds();
    const QRect r(b.left, b.top, std::max(0, b.width), std::max(0, b.height));
    if (w->geometry() != r) w->setGeometry(r);
    if (w->isEnabled() != c.Enabled()) w->setEnabled(c.Enabled());
    const QString hint = Q(c.Hint());
    if (w->toolTip() != hint) w->setToolTip(hint);
    SyncContent(c, w);
    FitCaptionFont(c, w);
    // isHidden() is the widget's own state; isVisible() would also be false while its window is
    // hidden.
    if (w->isHidden() == c.Visible()) w->setVisible(c.Visible());
}

void SyncFormWindow(const Form& form, QWidget* window) {
    window->setWindowTitle(Q(form.Caption()));
    SetBackground(window, form.BackColor());
    const Bounds& b = form.GetBounds();
    const QRect r(b.left, b.top, std::max(1, b.width), std::max(1, b.height));
    // A window the user moved already matches, since its onGeometry callback stored the new place
    // in the model.
    if (window->geometry() != r) window->setGeometry(r);
}
