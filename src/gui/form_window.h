#pragma once
// The top-level widget of one model window.
#include <QWidget>
#include <functional>

class FormWindow : public QWidget {
public:
    FormWindow() : QWidget(nullptr) {}
    // Called when the user (or the system) closes the window.
    std::function<void()> onClose;

protected:
    void closeEvent(QCloseEvent* event) override;
};
