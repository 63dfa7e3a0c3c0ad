/*
 * Connects the input signals of one widget to the user actions of its model control. A signal goes
 * through Dispatch, which runs the action on the model and then syncs, so that the widget shows
 * what the model decided. List and slider signals caused by a sync are dropped, or an update would
 * come back as a user action.
 */
#include "gui/user_actions.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include "gui/qt_front_end.h"

// Only signals of user input are used (clicked, textEdited, a changed row or
// slider value outside a sync); Qt's own toggling is overwritten from the model.
void ConnectUserActions(Control& c, QWidget* w, QtFrontEnd& fe) {
    // The lambdas keep plain pointers beyond this call: the control and the front end must stay
    // alive while the widget can emit.
    QtFrontEnd* front = &fe;
    switch (c.Kind()) {
        case ControlKind::Button: {
            auto* button = static_cast<Button*>(&c);
            QObject::connect(static_cast<QPushButton*>(w), &QPushButton::clicked, w,
                             [front, button] {
                                 front->Dispatch([button] { button->UserClick(); });
                                 front->RefreshFileLists(button->OwnerForm());
                             });
            break;
        }
        case ControlKind::CheckBox: {
            auto* box = static_cast<CheckBox*>(&c);
            QObject::connect(static_cast<QCheckBox*>(w), &QCheckBox::clicked, w, [front, box] {
                front->Dispatch([box] { box->UserClick(); });
                // Qt has toggled the box already. If the model keeps its old state, its revision
                // may stay the same and the sync skips it, so a forced copy is needed to undo the
                // toggle.
                front->Resync(*box);
                front->RefreshFileLists(box->OwnerForm());
            });
            break;
        }
        case ControlKind::RadioButton: {
            auto* radio = static_cast<RadioButton*>(&c);
            QObject::connect(static_cast<QRadioButton*>(w), &QRadioButton::clicked, w, [front, radio] {
                front->Dispatch([radio] { radio->UserClick(); });
                // Without auto-exclusion, a click on a checked radio unticks it in Qt; this ticks
                // it again if the model kept it checked.
                front->Resync(*radio);
                front->RefreshFileLists(radio->OwnerForm());
            });
            break;
        }
        case ControlKind::Edit: {
            auto* edit = static_cast<Edit*>(&c);
            QObject::connect(static_cast<QLineEdit*>(w), &QLineEdit::textEdited, w, [front, edit](const QString& t) {
                front->Dispatch([edit, s = t.toStdString()] { edit->UserType(s); });
            });
            break;
        }
        case ControlKind::FileListBox: {
            auto* list = static_cast<FileListBox*>(&c);
            auto* view = static_cast<QListWidget*>(w);
            // Qt makes row 0 current on focus without selecting it: only a
            // selected row is the user's choice.
            QObject::connect(view, &QListWidget::currentRowChanged, w, [front, list, view](int row) {
                if (front->Syncing() || row < 0 || !view->item(row) || !view->item(row)->isSelected()) return;
                if (row == list->ItemIndex()) return;
                front->Dispatch([list, row] { list->UserSelect(row); });
            });
            // Row 0 may be current but unselected; clicking it then changes no row, and this
            // signal reports the choice. After a click that did change the row, ItemIndex normally
            // equals it already and nothing is sent twice.
            QObject::connect(view, &QListWidget::itemClicked, w, [front, list, view](QListWidgetItem* item) {
                const int row = view->row(item);
                if (front->Syncing() || row < 0 || row == list->ItemIndex()) return;
                front->Dispatch([list, row] { list->UserSelect(row); });
            });
            break;
        }
        case ControlKind::TrackBar: {
            auto* track = static_cast<TrackBar*>(&c);
            QObject::connect(static_cast<QSlider*>(w), &QSlider::valueChanged, w, [front, track](int value) {
                if (front->Syncing()) return;
                front->Dispatch([track, value] { track->UserSetPosition(value); });
                // The slider stands where the user let go; if the model settled on another
                // position, this moves it there.
                front->Resync(*track);
            });
            break;
        }
        default:
            break;
    }
}
