/*
 * Translates between the platform's MB_ and ID codes and Qt's button enums, and shows a modal box
 * built from them. ShowModalMessageBox fills a QMessageBox with the first two translations, blocks
 * in exec() until it closes, and passes the result through MessageBoxAnswer, so callers see ID
 * codes and no Qt values.
 */
#include "gui/message_box.h"

#include "platform/hooks.h"
#include "gui/widget_factory.h"

QMessageBox::StandardButtons MessageBoxButtons(int buttons) {
    switch (MessageButtonSet(buttons)) {
        case MB_OKCANCEL: return QMessageBox::Ok | QMessageBox::Cancel;
        case MB_YESNO: return QMessageBox::Yes | QMessageBox::No;
        default: return QMessageBox::Ok;
    }
}

QMessageBox::StandardButton MessageBoxDefaultButton(int buttons) {
    switch (DefaultAnswer(buttons)) {
        case IDCANCEL: return QMessageBox::Cancel;
        case IDYES: return QMessageBox::Yes;
        case IDNO: return QMessageBox::No;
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
            return EscapeAnswer(buttons);
    }
}

int ShowModalMessageBox(const std::string& text, const std::string& caption, int buttons, QWidget* parent) {
    QMessageBox box(parent);
    box.setFont(TessavoFont());
    box.setWindowTitle(QString::fromStdString(caption));
    box.setText(QString::fromStdString(text));
    // Without this Qt guesses the format, and a text that looks like HTML would lose its tags.
    box.setTextFormat(Qt::PlainText);
    box.setIcon(QMessageBox::NoIcon);
    // The buttons come first: Qt ignores a default or escape button that the box does not hold
    // yet.
    box.setStandardButtons(MessageBoxButtons(buttons));
    box.setDefaultButton(MessageBoxDefaultButton(buttons));
    const int escape = EscapeAnswer(buttons);
    box.setEscapeButton(escape == IDNO ? QMessageBox::No : escape == IDCANCEL ? QMessageBox::Cancel : QMessageBox::Ok);
    const auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
    return MessageBoxAnswer(pressed, buttons);
}
