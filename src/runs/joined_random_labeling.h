#pragma once
// Random labelling joined over replicate plots: the order-1 count files of the
// listed plots ("..._1.rep") are summed into "RL_join_1.rlb", their order-2
// files ("..._2.rep") into "RL_join_2.rlb", and the random-labelling
// evaluation then reads the joined files as one study area.
#include <string>

class TForm1;
struct State;

// The order that a count file's name carries: 1 for "..._1.<ext>", 2 for
// "..._2.<ext>", 0 for none (the marker just before the extension counts).
int CountFileOrder(const std::string& name);
// The name of the same plot's file of the other order.
std::string OtherOrderName(const std::string& name);
// The plot's result file: the name without its order and extension, + ".res"
// (VB_plot7_2.rep -> VB_plot7.res, site.1_1.rep -> site.1.res).
std::string JoinedResultFileName(const std::string& name);

// Reads every listed count file of both orders and checks that they can be
// joined: the list names one order only, every file and its partner of the
// other order exist and are complete, and all have the first file's rmax, its
// number of simulations (at most 99) and its method. "" when they can.
std::string JoinedListProblem(State& st);

// Sums the listed count files of `order` (1 or 2), which must all be of that
// order, into "RL_join_1.rlb" or "RL_join_2.rlb", in 64 bits. Sets MethodName,
// RadMax, SimulationCount, and CountPattern1, CountPattern2 and StudyArea to
// the sums over the plots; sizes and presets the per-distance arrays.
void JoinRandomLabelingFiles(State& st, int order);
