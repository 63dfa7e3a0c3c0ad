#pragma once
// Replicate plots pooled into one statistic. Each plot's run with "Combine
// replicates" kept its raw ring or circle sums per simulation in a count file
// (VB_/R_ + data name + ".rep", or a copy made by "Save results") and its
// result file beside it. The sums are added over the listed plots per
// simulation and distance class, and the statistic and its envelopes are
// computed from the sums as if the plots formed one study area.
#include <string>
#include <vector>

class TForm1;
struct State;

// The result file that belongs to a count file: its extension replaced by
// ".res" (VB_plot7.rep -> VB_plot7.res, site.1.rep -> site.1.res).
std::string ReplicateResultFileName(const std::string& countFile);

// Moves the non-empty entries of ReplicateFiles to the front, empties the
// rest of the 24 places and sets ReplicateCount to their number.
void CompactReplicateList(State& st);

// Pools the listed count files: the pooled result file "out_" + the text of
// EditFinalRep + ".res" with the settings of the first plot, the replicate
// confidence files "Uni_conf_rep.dat" and "Bi_conf_rep.dat", and the pooled
// curves and envelopes in the shared state. Every file is read and checked
// before anything is written or changed; a list that cannot be pooled gets one
// message. Returns whether the pooled result was written.
bool CombineReplicatePlots(TForm1& form);
