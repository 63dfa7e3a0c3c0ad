#pragma once
// The answers of analyses and buttons whose feature this build does not offer.
#include "platform/errors.h"

class TForm1;

// Shows "This analysis is not available yet." and throws ActionStopped,
// which the run catches to end its block.
[[noreturn]] void AnalysisNotAvailable(TForm1& form);

// Shows "This feature is not available yet." for a button of a feature not built.
void FeatureNotAvailable(TForm1& form);
