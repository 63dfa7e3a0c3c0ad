/*
 * Hands the command line to RunTessavo and exits with its result.
 */
#include "gui/qt_front_end.h"

int main(int argc, char** argv) { return RunTessavo(argc, argv); }
