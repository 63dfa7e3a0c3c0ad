#include "ui/help_window.h"

const char* HelpPageText(int) { return ""; }
