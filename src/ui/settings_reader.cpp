#include "ui/settings_reader.h"

#include "ui/app.h"

void ReadFormSettings(TForm1&) {}
void ReadNullModelSettings(TForm1&) {}
