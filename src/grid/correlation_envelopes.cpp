#include "grid/correlation_envelopes.h"

#include <algorithm>

#include "state/grid_wrap.h"
#include "engine/envelopes.h"
#include "engine/null_models.h"
#include "grid/permutation_correlation.h"
#include "grid/spatial_correlation.h"
#include "state/state.h"
#include "model/app.h"
#include "model/form1.h"

namespace {

// Grows only; a longer array keeps its length and entries.
template <class T> void AtLeast(std::vector<T>& a, std::size_t n) {
    if (a.size() < n) a.resize(n);
}

// Cells whose first variable is above 0: the number of exchanges per permutation.
int PositiveCells(const State& st) {
    // The observed values are preferred, with CellData used when they do not cover the grid. If
    // neither does, the result is 0 and the caller runs no permutation.
    const bool kept = CoversCells(st.CellDataObserved, 2, st.GridNX, st.GridNY);
    const Grid3<double>& d = kept ? st.CellDataObserved : st.CellData;
    if (!CoversCells(d, 2, st.GridNX, st.GridNY)) return 0;
    int n = 0;
    for (int x = 1; x <= st.GridNX; ++x)
        for (int y = 1; y <= st.GridNY; ++y)
            if (d[0][x][y] > 0) ++n;
    return n;
}

}  // namespace

void ResetCorrelationEnvelopes(State& st) {
    // Class 0 counts too: RadMax = 20 gives 21 classes, and a negative RadMax still gives one.
    const std::size_t classes = static_cast<std::size_t>(std::max(st.RadMax, 0)) + 1;
    for (auto* e : {&st.EnvelopeArray1, &st.EnvelopeArray2, &st.EnvelopeArray3, &st.EnvelopeArray4})
        AtLeast(*e, classes);
    ResetEnvelopes(st, classes);
    st.PermutationsEvaluated = 0;
}

int SimulateCorrelationEnvelopes(TForm1& form, int scale, int ringWidth, const CorrelationEnvelopeSeams& seams) {
    State& st = form.st;
    const std::size_t classes = static_cast<std::size_t>(std::max(st.RadMax, 0)) + 1;
    ResetCorrelationEnvelopes(st);
    st.SimulationIndex = 0;
    if (st.SimulationCount > 0 && PositiveCells(st) == 0) {
        st.MessageResult = form.MessageBox(
            "The first variable is above 0 in no cell, so a permutation would exchange no values and every "
            "envelope would be the observed curve. No confidence limits were computed.",
            kErrorCaption, MB_OK);
        return 0;
    }

    const EngineHooks& engine = form.app.engine;
    const auto& simulate = engine.Simulate;
    const auto& draw = engine.DrawIndexMap;
    engine.ShowSimulationCounter(form);
    // The bar of the progress panel follows the permutations.
    const int count = st.SimulationCount;
    engine.SimulationProgress(form, 0, count);
    int evaluated = 0;
    PermutationCorrelator correlator(static_cast<int>(classes));
    // Close ends the loop like Stop, even when pressed before the first permutation.
    while (st.SimulationIndex < st.SimulationCount && !st.CloseRequested) {
        ++st.SimulationIndex;
        engine.SimulationCounter(form, st.SimulationIndex);
        engine.SimulationProgress(form, st.SimulationIndex, count);
        // "permutation" even when a handler run during the map drawing read
        // another null model from the window.
        if (simulate)
            simulate(form, 0, 0, "permutation");
        else
            SimulateNullModel(form, 0, 0, "permutation");
        engine.ShowPermutationMap(form);
        if (draw) draw(form, st.ColourScheme);
        if (seams.Evaluate)
            seams.Evaluate(form, scale, ringWidth);
        else if (!correlator.Add(form))
            break;  // stopped within the evaluation: the permutation does not count
        if (seams.Evaluate) {
            // Stat11[0] is 1.0 for every permutation, as on the chart.
            st.Stat11[0] = 1.0;
            FoldEnvelopes(st.EnvelopeArray3, st.EnvelopeArray4, st.Stat12, classes);
            FoldEnvelopes(st.EnvelopeArray1, st.EnvelopeArray2, st.Stat11, classes);
        }
        st.PermutationsEvaluated = ++evaluated;
    }
    correlator.Finish(form);
    if (seams.Done) seams.Done(correlator);
    engine.HideSimulationCounter(form);
    return evaluated;
}
