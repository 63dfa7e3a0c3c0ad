#include "ui/layouts.h"

#include "ui/app.h"

void SetSmallScreenLayout(TForm1&) {}
void SetLargeScreenLayout(TForm1&) {}
