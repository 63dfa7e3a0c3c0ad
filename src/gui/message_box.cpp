/*
 * Shows a modal question and translates between the integer button and answer codes of the hooks
 * and Qt's standard buttons. The same button code selects the buttons shown and, when none of them
 * was pressed, the answer returned.
 */
#include "gui/message_box.h"

#include "platform/hooks.h"
#include "gui/widget_factory.h"

QMessageBox::StandardButtons MessageBoxButtons(int buttons) {
    switch (buttons) {
        case MB_OKCANCEL: return QMessageBox::Ok | QMessageBox::Cancel;
        case MB_YESNO: return QMessageBox::Yes | QMessageBox::No;
        default: return QMessageBox::Ok;
    }
}

int MessageBoxAnswer(QMessageBox::StandardButton pressed, int buttons) {
    switch (pressed) {
        case QMessageBox::Ok: return IDOK;
        case QMessageBox::Cancel: return IDCANCEL;
        case QMessageBox::Yes: return IDYES;
        case QMessageBox::No: return IDNO;
        default:  // closed with Escape or the title bar: the negative answer
            return buttons == MB_YESNO ? IDNO : buttons == MB_OKCANCEL ? IDCANCEL : IDOK;
    }
}

int ShowModalMessageBox(const std::string& text, const std::string& caption, int buttons, QWidget* parent) {
    QMessageBox box(parent);
    box.setFont(TessavoFont());
    box.setWindowTitle(QString::fromStdString(caption));
    box.setText(QString::fromStdString(text));
    // Without this Qt guesses the format, and text that looks like markup would be rendered
    // instead of shown literally.
    box.setTextFormat(Qt::PlainText);
    box.setIcon(QMessageBox::NoIcon);
    box.setStandardButtons(MessageBoxButtons(buttons));
    // exec() runs its own event loop and returns only once the box is closed.
    const auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
    return MessageBoxAnswer(pressed, buttons);
}
