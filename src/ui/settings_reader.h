#pragma once
class TForm1;
class Edit;

// Copies the window's settings into the shared state and makes the window
// consistent with the chosen analysis and data mode.
void ReadFormSettings(TForm1& form);
// Turns the null-model panel into the null-model keyword and its flags.
void ReadNullModelSettings(TForm1& form);
// The largest object of a pattern from its field, at most 2000 cells; a
// larger number in the field becomes 2000, the size in force.
int MaxPatchSizeFromField(Edit& field);
