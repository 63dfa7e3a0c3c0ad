#include "gui/qt_front_end.h"

#include <QApplication>

int RunTessavo(int argc, char** argv) {
    QApplication qapp(argc, argv);
    return 0;
}
