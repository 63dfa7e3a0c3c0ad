#pragma once
// The running mean of a variable over the grid; not offered yet (the routine
// tells the user so and stops the run's block).
class TForm1;

void WriteRunningMeanMaps(TForm1& form);
