#pragma once
// Second-order statistics of the current patterns with rings (O-ring, g) or
// circles (K, L): one evaluation of PatternGrid, observed or simulated.
#include <memory>
#include <string>
#include <vector>

#include "engine/occupied_cells.h"
#include "engine/ring_counting_core.h"

class TForm1;
struct State;

// CellsPerRing[k]: cells, the centre included, whose distance is below k + 1
// (at most RadMax for k = RadMax).
void CountCellsPerRing(State& st);

// One evaluation: counts, statistics, and for the observed data
// (SimulationIndex 0) the point statistics file "temp_indO.dat". Method is
// "V-B" (rings) or "Ripley" (circles). The settings are read from the window
// first; the study area, weights and circle approximation through the hook
// ReadRingStatisticsSettings, the zoom of the map set through ZoomPatternMap.
void ComputeRingCircleStatistics(TForm1& form, const std::string& method);

// The evaluation of the exchanged patterns that random labelling counts
// between two exchanges: it writes neither the point statistics file nor a
// saved realisation (the evaluation before the exchange wrote them in the
// order the user sees). DataFileName stays as it is.
void ComputeExchangedStatistics(TForm1& form);

// The same evaluation; readSettings = false keeps the settings now in the
// shared state instead of reading them from the window first (the choices of
// ReadRingStatisticsSettings are read either way). `core` chooses threads and
// the area table (its localSums is set here).
void EvaluateRingCircleStatistics(TForm1& form, const std::string& method, bool readSettings,
                                  RingCoreOptions core = {});

// One evaluation of a simulated pattern in three steps, so that realisations
// can be counted in parallel: Prepare reads the patterns and the mask (one
// pass, no copy) and takes the subsample draws from the generator; Count is
// pure; Finish writes the sums and statistics into the shared state, as the
// whole evaluation does. Prepare + Count + Finish of a simulation (SimulationIndex
// > 0) leaves the state as EvaluateRingCircleStatistics with the same settings.
struct RingCellsSource;
struct RingEvaluation {
    bool circle = false;
    std::string failure;  // set when there are no data to analyse
    // When set, Count makes the snapshot from it first (see
    // PrepareRingEvaluationForWorker).
    std::shared_ptr<RingCellsSource> source;
    RingSnapshot snap;
    RingClassRule rule;
    double studyArea = 0, countPattern1 = 0, countPattern2 = 0;
    double dataMin = 1e19, dataMax = 0;
    RingCounts counts;
};
// The settings of the counting, taken once when a run starts.
struct RingRunSettings {
    RingClassRule rule;
    int margin = 0;  // cells left out at each edge ("smaller" edge correction)
};
RingRunSettings RingSettingsNow(TForm1& form, const std::string& method);
// The study mask's share of the evaluations of a run, the same for every
// realisation while the mask stays: the study area of the analysed rectangle
// and, column by column, its cells outside the study area.
struct RingMaskCells {
    bool valid = false;
    OccupiedCellsMoment made;
    int nx = 0, ny = 0, margin = 0;
    long long area = 0;
    std::vector<int> invalidStart, invalidY;  // as in RingSnapshot
};
// The mask is used as it stands: the caller fills it for "all" beforehand.
// With maskCells, a realisation whose occupied cells hold (OccupiedCellsNow)
// is read from those cells and the mask's share, made once and kept there,
// instead of from every cell; the evaluation is the same.
void PrepareRingEvaluation(TForm1& form, const RingRunSettings& settings, RingEvaluation& ev,
                           RingMaskCells* maskCells = nullptr);
// The same from the given cells with what the layers hold there: every
// other cell holds 0 in both (x outer, y inner, one entry per cell, all
// within the grid).
void PrepareRingEvaluationFromCells(TForm1& form, const RingRunSettings& settings, RingEvaluation& ev,
                                    const std::vector<OccupiedCell>& cells, RingMaskCells& maskCells);
// The same with the snapshot made by Count, on a worker: when the cells of
// the realisation hold, Prepare takes only what the snapshot is made from
// (the values set, the layers kept, the mask's share, shared and never
// changed once made) and the generator's seed for the subsample draws, whose
// number it works out from the cells, and moves the generator past them.
// False, taking nothing, when the cells do not hold. `maskCells` is made
// again (a new one) when the mask may have changed.
bool PrepareRingEvaluationForWorker(TForm1& form, const RingRunSettings& settings, RingEvaluation& ev,
                                    std::shared_ptr<const RingMaskCells>& maskCells);
void CountRingEvaluation(RingEvaluation& ev, RingCoreOptions core);
// Random labelling counts the same points twice, the second time with the
// patterns exchanged. Where every focal point of both is evaluated (no
// subsample), nothing is weighted and no count is negative, the second
// order's sums follow exactly from the first's (counted before) and from
// those of all points around all points, the same for every realisation of
// the run and counted once (counted again for other points or partners):
// area2 = areaAll - area1, N21 = N12, N22 = NAll - N11 - 2 N12 (whole
// numbers in doubles well below 2^53). Otherwise the second order is counted
// as CountRingEvaluation counts it; the sums are the same either way.
struct LabellingSums;  // shared by the workers of a run
std::shared_ptr<LabellingSums> MakeLabellingSums();
void CountExchangedRingEvaluation(const RingEvaluation& first, RingEvaluation& second, RingCoreOptions core,
                                  LabellingSums* sums);
// Either order of random labelling where the second is not derived: where
// nothing is weighted and no count is negative, counted with the partners of
// one pattern alone (the one with fewer cells to visit); the other pattern
// around each evaluated focal point is then all other points around it less
// those, from the sums around one point of each cell of all points (made
// once per run, again for other points, and checked against the count of all
// points around all points). Else counted as CountRingEvaluation counts it.
// The sums are the same either way.
void CountLabelledRingEvaluation(RingEvaluation& ev, RingCoreOptions core, LabellingSums* sums);
// Orders counted so since the program started.
long long LabelledCountsFromAllPoints();
// false: the second order is always counted (for comparing the two).
void SetExchangedCountsDerived(bool derived);
// Second orders derived since the program started.
long long ExchangedCountsDerivations();
void FinishRingEvaluation(TForm1& form, RingEvaluation& ev);
