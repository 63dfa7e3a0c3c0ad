/*
 * Creates the QApplication on the first call, sets its font and quit rule, and returns that same
 * object on later calls.
 */
#pragma once
// The one QApplication of a test process, on the offscreen platform.
#include <QApplication>

#include "gui/widget_factory.h"

inline QApplication& QtApp() {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return *existing;
    // QApplication keeps references to argc and argv, so they are static to outlive this call.
    static int argc = 1;
    static char name[] = "tessavo_gui_tests";
    static char* argv[] = {name, nullptr};
    // Must run before the constructor, which picks the platform plugin; a platform already named
    // in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    auto* a = new QApplication(argc, argv);
    QApplication::setFont(TessavoFont());
    QApplication::setQuitOnLastWindowClosed(false);
    return *a;
}
