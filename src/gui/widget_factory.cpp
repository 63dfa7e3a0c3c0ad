/*
 * Builds the bare Qt widget for a model control and sets properties that do not depend on the
 * model's state, such as frame style, wrapping and text format. Captions, values and geometry come
 * later from SyncControlWidget. The class chosen for a kind is a contract: SyncContent and
 * ConnectUserActions cast the widget back to it without a check.
 */
#include "gui/widget_factory.h"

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
#include <QSlider>

#include "gui/chart_render.h"
#include "gui/picture_widgets.h"

// The size is in pixels because the model's layout is too. FitCaptionFont also counts down from
// pixelSize(), which is -1 for a font set in points.
QFont TessavoFont() {
    QFont f("DejaVu Sans");
    f.setPixelSize(11);
    return f;
}

// The parent owns the new widget. A Form gives null, so the caller must not expect a widget for
// it; a new kind needs a case here, because w is used after the switch.
QWidget* CreateControlWidget(const Control& control, QWidget* parent) {
    QWidget* w = nullptr;
    switch (control.Kind()) {
        case ControlKind::Form:
            return nullptr;
        case ControlKind::Panel: {
            auto* frame = new QFrame(parent);
            frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
            frame->setLineWidth(1);
            // Without this the frame would not paint the Window colour that SetBackground sets
            // later.
            frame->setAutoFillBackground(true);
            w = frame;
            break;
        }
        case ControlKind::GroupBox:
            w = new QGroupBox(parent);
            break;
        case ControlKind::Chart:
            w = CreateChartView(parent);
            break;
        case ControlKind::Label: {
            auto* label = new QLabel(parent);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            // Qt's automatic detection would render a caption that looks like markup as rich text.
            label->setTextFormat(Qt::PlainText);
            w = label;
            break;
        }
        case ControlKind::Button:
            w = new QPushButton(parent);
            break;
        case ControlKind::CheckBox:
            w = new QCheckBox(parent);
            break;
        case ControlKind::RadioButton: {
            auto* radio = new QRadioButton(parent);
            // A checked button in an auto-exclusive group ignores setChecked(false), so the sync
            // could not copy an unchecked state.
            radio->setAutoExclusive(false);  // the model keeps the group exclusive
            w = radio;
            break;
        }
        case ControlKind::Edit:
            w = new QLineEdit(parent);
            break;
        case ControlKind::Memo: {
            // Lines wrap at the memo's width, words whole where they fit: no
            // text runs out of sight to the right.
            auto* memo = new QPlainTextEdit(parent);
            memo->setReadOnly(true);
            memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
            memo->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            memo->setFrameStyle(QFrame::Box | QFrame::Plain);
            memo->setLineWidth(1);
            // SyncMemo lowers this to 1 for a memo with room for a single line.
            memo->document()->setDocumentMargin(2);
            w = memo;
            break;
        }
        case ControlKind::FileListBox:
            w = new QListWidget(parent);
            break;
        case ControlKind::DriveComboBox:
            w = new QComboBox(parent);
            break;
        case ControlKind::TrackBar: {
            auto* slider = new QSlider(Qt::Horizontal, parent);
            slider->setTracking(false);  // the model hears a position once the user lets go
            w = slider;
            break;
        }
        case ControlKind::ProgressBar: {
            auto* bar = new QProgressBar(parent);
            bar->setTextVisible(false);
            w = bar;
            break;
        }
        case ControlKind::Image:
            w = new PictureWidget(parent);
            break;
        case ControlKind::Shape:
            w = new ShapeWidget(parent);
            break;
    }
    w->setObjectName(QString::fromStdString(control.Name()));
    return w;
}
