#pragma once
// What the cluster detection hands to the window (see model/hooks/cluster_detection.def).
