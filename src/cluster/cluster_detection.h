#pragma once
// Cluster detection in a point list: clusters of radius R = Trunc(2.5 sigma)
// grown around the point with the most neighbours (or around known parents),
// the left-over points joined to the nearest cluster within 1.4 R, and the
// detected sizes compared with the sizes dealt from a cluster/CSR mixture.
//
// The settings come as a value read from the window when the run starts;
// results go to the window through the engine hooks of cluster detection
// (the map, the two size charts, the panel's fields) and into the ".cls"
// file. The draws of the one generator are made in the documented order:
// one per candidate in step 1, one per attempt in step 2 while "Expected
// clusters" is on.
//
// Centres are kept in cell units during detection (means of 1-based cell
// indices); where they leave it (map, cluster file, parents file) they become
// coordinates XMin + (c - 0.5) CellSize, so a saved parents file read back
// by the known-parents run places its parents where the clusters were.
#include <string>
#include <vector>

#include "model/form1.h"

// The settings of a run, as the window gives them when "Calculate" is pressed.
struct ClusterDetectionSettings {
    int sigma = 0;                // in cells
    bool predefinedSizes = true;  // sizes dealt from the mixture, else N for every cluster
    int clusters = 1;             // M, 1 without predefined sizes
    int csrPercent = 0;           // p, the relative weight of CSR
    bool steer = true;            // draws steer clusters towards their expected sizes
    std::string pointListOption;  // the window's name of point lists, quoted when a map is refused
};

// Poisson probability of k with mean lambda; 0 when lambda is 0.
long double PoissonProbability(int k, double lambda);

// Expected number of clusters of each size k = 1..n (entry 0 unused) under
// the mixture of a cluster process (m clusters) and CSR (share q per mille,
// radius r, area in cells); scaled so that the clusters hold n points. All
// zero when every term underflows.
std::vector<float> MixtureSizes(int n, int m, int q, int r, double area, double pi);

// The dealing rule: sizes in falling order into slots 1..slots-1 (entry 0
// unused) until they hold n points.
std::vector<int> DealSizes(const std::vector<float>& f, int n, std::size_t slots);

// Neighbours within R of every unassigned point (cell distance < R), counted
// point by point over all pairs, and the first point with the largest count
// as seed. Returns the largest count. A run counts with a cell index kept up
// to date as points join, which gives the same counts; this is its oracle.
int CountNeighboursWithinRadiusLiteral(State& st, int n, int r);

// The whole runs, started by "Calculate". They end with a message (and no
// output) on settings they cannot use. The message loop gets a turn every
// 40 ms, and Stop pressed there ends the run with a message before its file.
// With known parents the points near each parent are counted with a cell
// index as without them.
// The data file is taken by value: choosing another file during the run's
// turns changes neither the file read nor the cluster file's name.
void DetectClusters(TForm1& form, const ClusterDetectionSettings& settings, std::string dataFile);
void DetectClustersWithKnownParents(TForm1& form, const ClusterDetectionSettings& settings, std::string dataFile);

// The parents file: ClusterBaseName + ".par" from the last detection. Before
// a detection has completed there is none to write (kNoParentsToSave).
void SaveParentsFile(TForm1& form);
inline constexpr const char* kNoParentsToSave =
    "There are no cluster centres to save: run the cluster detection (\"Calculate\") first.";

// Test seam: count neighbours, and with known parents find seeds, candidates
// and nearest parents, with the literal loops instead of the cell index.
void UseLiteralNeighbourCountForTests(State& st, bool literal);
