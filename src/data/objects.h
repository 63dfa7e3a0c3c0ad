#pragma once
// Objects of real shape: patches of cells of one pattern. Labelling is not
// offered yet; each routine tells the user so and stops the run's block.
class TForm1;

void LabelObjects(TForm1& form, int pattern, int neighbourhood);
// Labels the objects of the patterns that ShapeMode names ("1shape", "2shape", "12shape").
void LabelShapeModeObjects(TForm1& form);
