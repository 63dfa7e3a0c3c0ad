#pragma once
// The null models of objects of real shape; not offered yet (the routine tells
// the user so and stops the run's block).
#include <string>

class TForm1;

void SimulateShapeNullModel(TForm1& form, int count1, int count2, const std::string& keyword);
