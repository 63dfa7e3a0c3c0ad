#pragma once
// What the cluster fit hands to the window (see model/hooks/cluster_fit.def).
