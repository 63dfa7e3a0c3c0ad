#pragma once
// The simulation envelopes per distance class, shared by the Monte-Carlo loop,
// random labelling and the correlation analysis: their start values, the 5th
// lowest and highest simulated values, and the state of a run without them.
#include <cstddef>
#include <string>
#include <vector>

struct State;

// Start values: each lower envelope above and each upper one below any value
// a statistic takes, so that the first simulation sets them.
constexpr double kEnvelopeStart1 = 100000;    // EnvelopeArray1, lower uni
constexpr double kEnvelopeStart2 = -1000000;  // EnvelopeArray2, upper uni
constexpr double kEnvelopeStart3 = 100000;    // EnvelopeArray3, lower bi
constexpr double kEnvelopeStart4 = -100000;   // EnvelopeArray4, upper bi

// Which of two equal values (0 and -0) counts as the more extreme: the one
// folded first or the one folded last.
enum class EnvelopeTies { First, Last };

// The rank-th lowest and the rank-th highest of the values folded in (rank 1:
// the minimum and the maximum). The start values fill the places no value
// has reached, so with fewer than rank values Lower() and Upper() are the
// start values. A NaN is never taken.
class EnvelopeFold {
public:
    EnvelopeFold(int rank, double lowerStart, double upperStart, EnvelopeTies ties = EnvelopeTies::First);
    void Add(double v);
    double Lower() const { return lowest_.back(); }
    double Upper() const { return highest_.back(); }

private:
    std::vector<double> lowest_, highest_;  // ascending, descending
    bool last_;
};

// Folds classes 0..classes-1 of one simulated curve into the minimum and
// maximum envelopes lower and upper (each at least that long).
void FoldEnvelopes(std::vector<double>& lower, std::vector<double>& upper, const std::vector<double>& curve,
                   std::size_t classes);

// Sets classes 0..classes-1 of EnvelopeArray1..4 to the start values; the
// arrays hold at least that many classes.
void ResetEnvelopes(State& st, std::size_t classes);

// Kind "uni": EnvelopeArray1/2, any other kind EnvelopeArray3/4 := the 5th
// lowest and 5th highest simulated values, read back from the confidence file
// (from SimulatedCurves for "subsample"). Sets EnvelopeFifth to 1. With fewer
// than five simulations the envelopes stay as they are.
void ComputeSimulationEnvelopes(State& st, const std::string& kind);

// A run without confidence limits: no simulation, so SimulationCount 0, no
// 5th values, and the envelopes at their start values (lower above upper),
// which nothing draws or tests against. Nothing of an earlier run is left.
void ClearSimulationResults(State& st);
