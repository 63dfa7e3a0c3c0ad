#pragma once
// Runs over a file of several variables, which this build does not offer yet.
// Each one tells the user so and stops the block of the run (RunStopped).
class TForm1;

void SplitVariablesFile(TForm1& form);
void CombineVariableResults(TForm1& form);
