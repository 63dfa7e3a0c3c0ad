/*
 * Passes a window's close, activation, move and resize events to optional callbacks; unset ones
 * are skipped, and geometry callbacks run after QWidget's own handling.
 */
#include "gui/form_window.h"

#include <QCloseEvent>

void FormWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    if (onClose) onClose();
}

bool FormWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && onActivate) onActivate();
    return QWidget::event(event);
}

void FormWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (onGeometry) onGeometry();
}

void FormWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (onGeometry) onGeometry();
}
