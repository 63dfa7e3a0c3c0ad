#pragma once
// Distances to a shape; not offered yet (the routine tells the user so and
// stops the run's block).
class TForm1;

void RunDistanceAnalysis(TForm1& form);
