// Result charts not built yet: they draw nothing.
#include "ui/result_charts.h"

void ShowResultPlots(TForm1&) {}
void ShowCorrelationPlots(TForm1&) {}
