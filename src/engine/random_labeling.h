#pragma once
class TForm1;

// Curves and the four envelopes of the random-labelling pair with the given
// code (12, 21, 1112, ...), computed from the count files.
void EvaluateRandomLabeling(TForm1& form, int code);
