// Handlers whose features are not built yet. A button says so; the other
// controls, which code also sets, do nothing.
#include "model/not_available.h"
#include "model/form1.h"

void TForm1::ButtonQuillonSeriesClick() {}
