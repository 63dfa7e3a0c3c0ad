#pragma once
// What cluster detection leaves behind for the parents file and the map:
// the points, their clusters and the cluster centres of the last run.
// Lists are indexed from 1 (entry 0 unused).
#include <string>
#include <vector>

struct ClusterDetectionState {
    std::vector<float> PointX, PointY;          // as read
    std::vector<float> WorkX, WorkY;            // -9999 once assigned
    std::vector<int> PointClusterNr;            // -9999 while unassigned
    std::vector<float> PointCentreX, PointCentreY;
    std::vector<int> NeighbourCount;
    int BestSeedPoint = 0;
    std::vector<float> ClusterCentreX, ClusterCentreY;
    // True when the centres are in cell units (detection), false when they
    // are data coordinates (known parents).
    bool CentresInCells = true;
    std::vector<int> ClusterSizeGiven, ClusterSizeAssigned;
    int ClusterRadius = 0;
    int ClusterCount = 0;
    int ClusterPointCount = 0;
    std::string ClusterBaseName;
    std::string KnownParentsFile;
};
