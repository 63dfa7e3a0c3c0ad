#pragma once
class TForm1;

// Copies the window's settings into the shared state and makes the window
// consistent with the chosen analysis and data mode.
void ReadFormSettings(TForm1& form);
// Turns the null-model panel into the null-model keyword and its flags.
void ReadNullModelSettings(TForm1& form);
