#pragma once
// What the ring statistics and the observed curves of the cluster fit read
// from the window when they start.
#include "cluster/observed_curves.h"

// How the observed curves read the data again, from the window as it is now.
ObservedCurveSettings ObservedCurveSettingsNow(const TForm1& form);
