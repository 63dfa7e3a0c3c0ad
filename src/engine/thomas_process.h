#pragma once
// Thomas cluster processes on the cell grid for the cluster null models:
// parents (uniform, or the points of pattern 1) and offspring displaced by a
// distance from a lookup table (each distance index 0..MaxDistIndex, worth
// 0.333 cells, repeated in proportion to its probability in at most 11001
// slots) in a uniformly drawn direction.
#include <string>

struct State;

bool IsThomasKeyword(const std::string& keyword);

// Distance tables for the current NullModel and, for "cluster1", "cluster2",
// "cluster12" and "cluster11", the parent counts and uniform parents.
void PrepareThomasProcess(State& st);

// The points of pattern 1 become the parents, in a shuffled order; the two
// counts are ignored. NumParents1 is the last index, not the count.
void ParentsFromPattern1(State& st, int count1, int count2);

// What a realisation does first: tables and parents at the first simulation,
// afterwards new parents (and new tables between double-cluster stages).
void PrepareClusterRealisation(State& st, const std::string& keyword, int count1, int count2);

// Process (1: table 1 with NumParents1; 2: table 2 with NumParents2; 3: table
// 3 with the last NumParents3 parents) of a pattern under a keyword; 0 when
// the pattern is placed uniformly.
int OffspringProcess(const std::string& keyword, int pattern);

// One offspring position of `process` into (x, y), wrapped once on the torus
// (it may still lie outside the grid). False when there is no parent to draw.
bool DrawOffspring(State& st, int process, int& x, int& y);
