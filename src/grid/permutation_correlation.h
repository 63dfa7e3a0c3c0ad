#pragma once
// The permutations of the correlation envelopes, evaluated and folded into
// EnvelopeArray1..4 (per class the smallest and largest Stat11 and Stat12,
// the first of equal values kept) bit for bit as the literal evaluation of
// every permutation would fold them.
//
// The FFT road estimates each permutation (correlation_fft.h: every value
// within a bound of the literal one) and keeps its data. An envelope ends at
// least at the largest value - bound (at most at the smallest value + bound)
// seen so far, so a kept permutation whose values are all farther inside
// than that can never set an envelope, and is dropped. At the end (or when
// the kept data pass kKeptBytes) the classes in which a kept permutation may
// still set an envelope are summed literally (ComputeSpatialCorrelation's
// sums, bit for bit; several permutations at once on all cores), and the
// literal values are folded in the order of the permutations. The first
// permutation of every extreme is among the kept ones, so the envelopes are
// the literal ones. For 99 permutations of 100 x 100 cells at rmax 50 that is
// about 2 literal classes per class of the correlogram instead of 99.
// Estimates shorter than kShortEstimate run a permutation per worker, as many
// at once as there are workers (drawn first, in order); longer ones one
// after another, their classes on all cores.
//
// Roads: the reference evaluates every permutation as the observed data (the
// work file written, read and emptied); the direct road sums every class
// literally in memory; the FFT road as above; the automatic one takes the
// direct or the FFT road by their cost, from the sizes. Either literal road
// folds each permutation at once. After a permutation of the FFT road,
// Stat11 and Stat12 hold its estimates.
#include <memory>
#include <vector>

#include "grid/correlation_fft.h"
#include "grid/spatial_correlation.h"
#include "state/arrays.h"

class TForm1;
struct State;

enum class PermutationRoad { Auto, Reference, Direct, Fft };
// One per State; tests and benchmarks choose it.
void SetPermutationRoad(State& st, PermutationRoad road);
PermutationRoad GetPermutationRoad(State& st);

// Data of kept permutations held before they are resolved.
inline constexpr long long kKeptBytes = 256LL << 20;
// An estimate shorter than this (seconds on one core) runs with others at
// once, a permutation on each worker, without Stop in between.
inline constexpr double kShortEstimate = 0.02;

class PermutationCorrelator {
public:
    // Folds classes 0..classes-1 (RadMax + 1 when the envelopes started);
    // resolves the kept permutations when their data pass `keptBytes`.
    explicit PermutationCorrelator(int classes, long long keptBytes = kKeptBytes);
    ~PermutationCorrelator();

    // Evaluates the permuted data in CellData (StudyArea, DataMin, DataMax
    // and CellValueMin/Max as ComputeSpatialCorrelation sets them) and folds
    // it into the envelopes, at once or at Finish. With the progress bar and
    // the turns of the window; false when Stop or Close ended the evaluation:
    // the permutation does not count, and Stat11 and Stat12 are left as
    // they were.
    bool Add(TForm1& form);
    bool Add(State& st, const CorrelationHeed& heed = {});
    // Folds the kept permutations. The message loop gets its turns; Stop does
    // not end this (the permutations were evaluated).
    void Finish(TForm1& form);
    void Finish(State& st, const CorrelationHeed& heed = {});

    // What the evaluations did: by road, and the classes summed literally
    // for the permutations of the FFT road.
    int FftEvaluations() const { return fftEvaluations_; }
    int DirectEvaluations() const { return directEvaluations_; }
    int ReferenceEvaluations() const { return referenceEvaluations_; }
    long long LiteralClasses() const { return literalClasses_; }

private:
    struct Kept {
        int nx, ny, radMax;
        Grid3<double> cells;  // empty once no class needs a literal sum
        CorrelogramEstimate est;
    };
    PermutationRoad Choose(const State& st);
    void Fold(State& st, const std::vector<double>& s11, const std::vector<double>& s12, const std::vector<bool>* only);
    void Reach(const State& st);
    bool Candidate(const Kept& p, int r) const;
    void Prune();
    void EstimateQueue(State& st, const CorrelationHeed& heed);
    void Consider(State& st, Kept p, const CorrelationHeed& heed);

    int classes_;
    long long keptLimit_;
    std::unique_ptr<FftCorrelograms> fft_;
    // The road chosen for a grid (its sizes and cells with data).
    struct Choice {
        int nx = -1, ny = -1, radMax = -1;
        long long cells = -1;
        PermutationRoad road = PermutationRoad::Auto;
    } choice_;
    std::vector<Kept> kept_;
    // Permutations drawn but not yet estimated, and a workspace per worker.
    std::vector<Kept> queue_;
    std::vector<FftCorrelograms::WorkspacePtr> workspaces_;
    long long keptBytes_ = 0;
    // Per class, where the envelopes reach at least: upper envelopes of
    // Stat11 and Stat12 at least hi11/hi12, lower ones at most lo11/lo12.
    std::vector<double> hi11_, lo11_, hi12_, lo12_;
    bool reached_ = false;  // the four are set
    int fftEvaluations_ = 0, directEvaluations_ = 0, referenceEvaluations_ = 0;
    long long literalClasses_ = 0;
};
