#pragma once
// The modal message box of the hooks.
#include <QMessageBox>
#include <string>

// The dialog's buttons for MB_OK, MB_OKCANCEL and MB_YESNO (others: OK).
QMessageBox::StandardButtons MessageBoxButtons(int buttons);
// The button that Enter presses: the second one with MB_DEFBUTTON2.
QMessageBox::StandardButton MessageBoxDefaultButton(int buttons);
// The hooks' answer (IDOK, IDCANCEL, IDYES, IDNO) for a pressed button.
int MessageBoxAnswer(QMessageBox::StandardButton pressed, int buttons);

// Shows the box modally over `parent` (may be null) and returns the answer.
int ShowModalMessageBox(const std::string& text, const std::string& caption, int buttons, QWidget* parent);
