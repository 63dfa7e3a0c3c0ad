#pragma once
// Null models of objects of real shape: whole objects are placed again at a
// random position and orientation, or (random labelling) given new labels.
//
// Objects come from the object files (ObjectFileName). Each object gets up to
// 2001 tries; a try draws the orientation (0..3, plus 1: unchanged, 180
// degrees, and the two diagonal reflections), then the position px in
// 0..GridNX-1 and py in 0..GridNY-1. Cells are wrapped under the edge
// corrections "torus" and "smaller"; a cell outside the grid, a cell outside
// the study area, an occupied cell (OnePointPerCell) or, with a heterogeneous
// intensity, a failed draw against the mean intensity refuses the try. An
// object without a place is dropped; NullModelShare counts the share placed.
#include <string>

class TForm1;
struct State;

// One realisation of the object null model `keyword` (the NullModel).
void SimulateShapeNullModel(TForm1& form, int count1, int count2, const std::string& keyword);

// Places the objects of pattern "1" or "2"; under "subsample" sets the cells
// of the objects of both files to their new labels ObjectLabel1/ObjectLabel2.
void PlaceObjectsRandomly(State& st, int count1, int count2, const std::string& keyword, const std::string& pattern);

// The new labels of random labelling of objects: NumObjects1 of the
// NumObjects1 + NumObjects2 objects, drawn without repetition, get label 1.
void DrawObjectLabels(State& st);

// The message for a null model that does not go with the ShapeMode, empty
// when the run can simulate it.
std::string ShapeCombinationProblem(const State& st);

// Shows that message and stops the run when there is one.
void RefuseUnsupportedShapeRun(TForm1& form);
