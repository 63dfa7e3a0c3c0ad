#pragma once
// The cluster-detection panel's settings as a run takes them.
#include "cluster/cluster_detection.h"

// Sigma, the number of clusters (1 without predefined sizes), the relative
// weight of CSR, the two check boxes; a text that is no integer ends with
// the conversion error.
ClusterDetectionSettings ReadClusterDetectionSettings(TForm1& form);
