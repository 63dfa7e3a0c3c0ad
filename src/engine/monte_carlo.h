#pragma once
// The Monte-Carlo loop of the point-pattern analysis: SimulationCount
// realisations of the null model, each evaluated with the ring and circle
// engine; the simulation envelopes per distance class and every simulated
// curve in "Uni_confidence.dat" and "Bi_confidence.dat".
#include <functional>
#include <string>

class TForm1;
struct State;

// How the loop runs its simulations: in a pipeline (realisations drawn in
// order, evaluated in parallel, results folded and written in order) or one
// after another, the older road kept as the reference that the pipeline must
// match. One per State; tests and benchmarks choose it.
enum class MonteCarloRoad { Pipeline, Sequential };
void SetMonteCarloRoad(State& st, MonteCarloRoad road);
MonteCarloRoad GetMonteCarloRoad(State& st);

// Calls up through the App's engine hooks: Simulate for one realisation of
// the null model, the map drawers, progress, and those of
// model/hooks/monte_carlo.def: the window's choices (ReadMonteCarloSettings,
// at the start and again where a turn of the message loop may have changed
// them; the sequential road's evaluation reads the settings again through
// ReadFormSettings), the counter, the place of the map and the stages of the
// double cluster.
void RunNullModelSimulations(TForm1& form);

// "parpar.dat": x and y of Parents for i = 0..NumParents, one line each.
void WriteParentsFile(State& st);
