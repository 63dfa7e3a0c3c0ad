#pragma once
// Labelling of objects of real shape: the connected patches of one pattern.
//
// Cells of PatternGrid layer pattern-1 holding exactly 1 take part. Scanned
// x outer, y inner; each unlabelled cell seeds an object that grows breadth
// first over the first PatchNeighbourhood offsets (4, 8 or 12) while it has
// fewer cells than the pattern's MaxPatchSize and, with UseCategories, the
// neighbour has the seed's category. Cells beyond the size cap seed later
// objects. ShapeApproximation 1 replaces each object by a disc of as many
// cells at the grid centre, 2 by its centroid cell (and the pattern grid by
// the centroids). Writes "temppatch<k>.dat" and "temppatchNr<k>.dat".
#include <utility>
#include <vector>

struct State;

// The second argument is not used (callers pass 4).
void LabelObjects(State& st, int pattern, int unused);
// Labels the patterns that ShapeMode names ("1shape", "2shape", "12shape").
void LabelShapeModeObjects(State& st);

// The first n offsets of the disc order: by dx^2 + dy^2, then dx, then dy.
std::vector<std::pair<int, int>> DiscOffsets(int n);
