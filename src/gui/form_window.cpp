#include "gui/form_window.h"

#include <QCloseEvent>

void FormWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    if (onClose) onClose();
}
