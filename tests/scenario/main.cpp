// tessavo_scenario SCRIPT WORKDIR: runs a scenario headless (offscreen).
#include <QApplication>
#include <iostream>

#include "gui/widget_factory.h"
#include "scenario/scenario_runner.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: tessavo_scenario SCRIPT WORKDIR\n";
        return 2;
    }
    // Qt picks its platform while QApplication is constructed, so the default must be set before
    // that. A value given by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // With a count of 1 Qt does not see the script arguments.
    int qargc = 1;
    QApplication qapp(qargc, argv);
    QApplication::setFont(TessavoFont());
    QApplication::setQuitOnLastWindowClosed(false);
    return RunScenario(argv[1], argv[2], std::cout);
}
