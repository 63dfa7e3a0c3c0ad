#pragma once
class TForm1;

// Saves the current realisation of the null model, when the window asks for
// it, under the simulation number given. Not yet built: does nothing.
void SaveNullModelPattern(TForm1& form, int simulationIndex);
