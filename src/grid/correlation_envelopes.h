#pragma once
// Permutation envelopes of the correlation analysis: SimulationCount
// permutations of the cell values ("permutation"), each drawn as the index map
// and evaluated as ComputeSpatialCorrelation would evaluate it
// (permutation_correlation.h: without summing literally what cannot change
// an envelope); per distance class the
// smallest and largest simulated Stat11 (EnvelopeArray1/2) and Stat12
// (EnvelopeArray3/4). The permutations run in order on one generator; the
// message loop gets its turn inside the map drawing, where Stop ends the loop
// after the permutation in progress has been evaluated, and inside a long
// evaluation, where Stop ends the loop without the permutation in progress.
#include <functional>
#include <string>

class PermutationCorrelator;
class TForm1;
struct State;

// What a test or a benchmark replaces of the evaluation; the realisations
// and the index map are the App's engine hooks (Simulate, DrawIndexMap).
struct CorrelationEnvelopeSeams {
    // Evaluates the permuted data (a PermutationCorrelator unless replaced).
    std::function<void(TForm1&, int scale, int ringWidth)> Evaluate;
    // Called at the end with the correlator of the permutations (what it did).
    std::function<void(const PermutationCorrelator&)> Done;
};

// The start values of the envelopes (100000 and -1000000 for Stat11, 100000
// and -100000 for Stat12); PermutationsEvaluated := 0.
void ResetCorrelationEnvelopes(State& st);

// Runs the permutations and returns the number evaluated (also kept in
// PermutationsEvaluated). When the first variable is above 0 in no cell, a
// permutation would exchange nothing: a message says so and no permutation runs.
int SimulateCorrelationEnvelopes(TForm1& form, int scale, int ringWidth, const CorrelationEnvelopeSeams& seams = {});
