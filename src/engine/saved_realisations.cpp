#include "engine/saved_realisations.h"

void SaveNullModelPattern(TForm1&, int) {}
