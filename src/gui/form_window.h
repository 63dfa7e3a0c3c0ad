#pragma once
// The top-level widget of one model window.
#include <QWidget>
#include <functional>

class FormWindow : public QWidget {
public:
    FormWindow() : QWidget(nullptr) {}
    // Called when the user (or the system) closes the window.
    std::function<void()> onClose;
    // Called when the window becomes the active one (the user comes back to it).
    std::function<void()> onActivate;
    // Called when the window was moved or resized.
    std::function<void()> onGeometry;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};
