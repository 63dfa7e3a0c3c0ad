// Random labelling is not built yet: the evaluation leaves the state as it is.
#include "engine/random_labeling.h"

void EvaluateRandomLabeling(TForm1&, int) {}
