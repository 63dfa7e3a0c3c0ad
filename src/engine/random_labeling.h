#pragma once
// Count files and the random-labelling null model ("subsample").
//
// A count file keeps the raw ring sums of every evaluation: line 1 with RadMax,
// SimulationCount, CountPattern1, CountPattern2, StudyArea and MethodName, then
// per evaluation s (0 = observed data) one line per distance class
// "s r RingArea RingCount[0] RingCount[1]". Random labelling writes two files:
// order 1 with the patterns as they are, order 2 after ExchangePatterns. From
// them come g11, g12 (order 1) and g22, g21 (order 2), or the L curves of the
// circle method, and the pair that the user chose.
#include <string>
#include <vector>

class TForm1;
struct State;

// s = 0 rewrites the file with its first line; s > 0 appends the rows of
// simulation s. label "", "1" or "2"; kind 0 = random-labelling file
// ("RL_join_<label>.rlb"), 1 = replicate file ("VB_"/"R_" + data name + ".rep").
void WriteReplicateFile(TForm1& form, int simulation, const std::string& label, int kind);
// The rows of one evaluation as a count file holds them: per class r =
// 0..radMax "s r RingArea RingCount[0] RingCount[1]" (0 past the end of a
// sum). Pure: any thread.
std::string CountFileRows(int simulation, int radMax, const std::vector<double>& area,
                          const std::vector<double>& count0, const std::vector<double>& count1);
// WriteReplicateFile of a simulation (s > 0) with its rows made beforehand
// (CountFileRows of the sums in force).
void AppendReplicateRows(TForm1& form, const std::string& label, int kind, const std::string& rows);

// The count files of the observed data (simulation 0), after its evaluation:
// both random-labelling files with "subsample" (pattern 2 evaluated between
// two exchanges), and the replicate file when "Combine replicates" is ticked.
// DataFileName stays as it is.
void WriteObservedCountFiles(TForm1& form);

// Name of the count file that WriteReplicateFile writes.
std::string CountFileName(State& st, const std::string& label, int kind);

// Curves A and B of simulation s for the ticked pair into ResultArrayA/B (s = 0
// also into ResultUni/ResultBi). Called by the Monte-Carlo loop after the rows
// of s were written; the loop keeps the envelopes itself.
void RandomLabelingStatisticOfSimulation(TForm1& form, int simulation);

// The same for a run that keeps the sums of each simulation in memory: the
// first lines of both count files are read once (RandomLabelingHeaders), and
// the curves of simulation s come from the sums of its two orders, which are
// the rows just written, instead of from both files read again up to s.
struct RandomLabelingHeaders {
    int radMax = 0, simulations = 0;  // simulations: of the order-2 file
    double count1[2] = {0, 0}, count2[2] = {0, 0}, area[2] = {0, 0};  // per order
};
RandomLabelingHeaders ReadRandomLabelingHeaders(TForm1& form);
struct RingSums {
    const std::vector<double>* area;
    const std::vector<double>* count1;
    const std::vector<double>* count2;
};
void RandomLabelingStatisticOfSums(TForm1& form, int simulation, const RandomLabelingHeaders& headers,
                                   const RingSums& order1, const RingSums& order2);

// Curves and the four envelopes of the random-labelling pair with the given
// code (12, 21, 1112, ...), computed from the count files. Any other code
// (0: no pair ticked) gives curves of 0.
void EvaluateRandomLabeling(TForm1& form, int code);
