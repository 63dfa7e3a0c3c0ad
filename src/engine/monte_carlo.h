#pragma once
// The Monte-Carlo loop of the point-pattern analysis: SimulationCount
// realisations of the null model, each evaluated with the ring and circle
// engine; the simulation envelopes per distance class and every simulated
// curve in "Uni_confidence.dat" and "Bi_confidence.dat".
#include <functional>
#include <string>

#include "model/engine_hooks.h"

class TForm1;
struct State;

// What the loop calls up: the engine hooks (model/engine_hooks.h), Simulate
// for one realisation of the null model and the map drawers. A caller passes
// the hooks it replaces; the empty ones are the App's.
using MonteCarloHooks = EngineHooks;

// How the loop runs its simulations: in a pipeline (realisations drawn in
// order, evaluated in parallel, results folded and written in order) or one
// after another, the older road kept as the reference that the pipeline must
// match. Process-wide; tests and benchmarks choose it.
enum class MonteCarloRoad { Pipeline, Sequential };
void SetMonteCarloRoad(MonteCarloRoad road);
MonteCarloRoad GetMonteCarloRoad();

void RunNullModelSimulations(TForm1& form);
void RunNullModelSimulations(TForm1& form, const MonteCarloHooks& hooks);

// "parpar.dat": x and y of Parents for i = 0..NumParents, one line each.
void WriteParentsFile(State& st);
