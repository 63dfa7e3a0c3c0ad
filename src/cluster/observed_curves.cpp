#include "cluster/observed_curves.h"

#include <algorithm>

#include "data/border_polygon.h"
#include "data/readers.h"
#include "data/temp_files.h"
#include "engine/exchange_patterns.h"
#include "engine/ring_statistics.h"
#include "platform/pascal.h"
#include "state/state.h"
#include "model/app.h"

namespace {

void ReadDataAgain(TForm1& f, const ObservedCurveSettings& settings) {
    State& st = f.st;
    if (settings.patternsExchanged) {
        ReadPatternTempFiles(st);
        return;
    }
    if (st.CellSize != 1.0) st.RegridRequested = true;
    if ((!st.PointsData && !st.RegridRequested) || st.DataFileName != st.LastDataFileName)
        ReadDataFile(f, st.DataFileName, st.DataFormat);
    if (!st.PointsData && st.RegridRequested) {
        ReadScaledDataFile(f, st.DataFileName, st.DataFormat);
        f.app.engine.ShowLargestDistance(f, st.RadMax);
    }
    if (st.PointsData) {
        if (settings.irregularArea && settings.pointCoordinates) {
            ReadPointListFile(f, st.DataFileName, true, true);
            WriteCountTempFiles(st);
            BuildMaskFromPolygon(f, st.ShapeFileName, st.DataFileName);
            ReadShapeTempFile(f.st);
        } else {
            ReadPointListFile(f, st.DataFileName, true, false);
        }
        if (settings.irregularArea) ReadShapeTempFile(f.st);
    }
}

// One observed evaluation with the given method.
void Evaluate(TForm1& f, const char* method) {
    State& st = f.st;
    st.SimulationIndex = 0;
    ComputeRingCircleStatistics(f, method);
}

double Ratio(double value, double lambda) { return lambda > 0 ? value / lambda : 0.0; }

// Sizes the engine's arrays so that index r is valid from 0 to RadMax; a RadMax of 50 gives 51
// entries, and ResultArrayA and ResultUni get one more.
void SizeArrays(State& st) {
    const std::size_t n = static_cast<std::size_t>(st.RadMax) + 1;
    for (auto* a : {&st.FitDataG, &st.FitDataL, &st.RingMean, &st.Stat11, &st.Stat12, &st.ResultArrayB,
                    &st.ResultBi, &st.RingArea})
        SetLength(*a, n);
    SetLength(st.ResultArrayA, n + 1);
    SetLength(st.ResultUni, n + 1);
    SetLength(st.RingCount, 2, n);
    // Never smaller than the grid: other readers index these by the grid.
    const std::size_t cx = static_cast<std::size_t>(std::max(0, st.GridNX)) + 1;
    const std::size_t cy = static_cast<std::size_t>(std::max(0, st.GridNY)) + 1;
    // Taking the larger of the two sizes means an array can grow but not shrink: a grid of 40
    // columns needs 41 entries, yet an existing 60 stays 60.
    const std::size_t vx = std::max(cx, st.CellValue.size());
    const std::size_t vy = std::max(cy, st.CellValue.empty() ? 0 : st.CellValue[0].size());
    SetLength(st.CellValue, vx, vy);
    const std::size_t ix = std::max(cx, st.Intensity.empty() ? 0 : st.Intensity[0].size());
    const std::size_t iy = std::max(cy, st.Intensity.empty() || st.Intensity[0].empty() ? 0 : st.Intensity[0][0].size());
    SetLength(st.Intensity, 2, ix, iy);
    // Comes last because it depends on the new RadMax.
    CountCellsPerRing(st);
}

}  // namespace

void ComputeObservedClusterCurves(TForm1& f, const ObservedCurveSettings& settings) {
    State& st = f.st;
    const EngineHooks& hooks = f.app.engine;
    // 1-2. The data, pattern 2 first when the model is about it.
    ReadDataAgain(f, settings);
    const ClusterModelChoice model = hooks.ReadClusterModelChoice(f);
    const bool exchanged = model.pattern2 && ExchangePatterns(f);

    // 3-4. The fit's rmax and everything sized for it.
    st.RadMax = std::max(1, hooks.ReadClusterFitRmax(f));
    st.Fit.FitRmaxComputed = st.RadMax;
    SizeArrays(st);

    // 5. Ring run for g, circle run for L.
    const int R = st.RadMax;
    const bool p12 = model.sharedParentsDouble;
    const bool c22 = !p12 && model.uniDouble;
    const bool bivariate22 = c22 && model.bivariateDouble;
    const bool uni = (c22 && !bivariate22) || (!p12 && !c22 && (model.univariate || model.pattern2));
    const bool exchanged22 = bivariate22 && ExchangePatterns(f);
    const bool first = uni || bivariate22;
    // A turn before and between the two runs, which take long at a large rmax.
    f.ProcessMessages();
    Evaluate(f, "V-B");
    for (int r = 1; r <= R; ++r)
        st.FitDataG[r] = first ? Ratio(st.ResultArrayA[r], st.Lambda1) : Ratio(st.ResultArrayB[r], st.Lambda2);
    f.ProcessMessages();
    Evaluate(f, "Ripley");
    for (int r = 1; r <= R; ++r) st.FitDataL[r] = first ? st.ResultArrayA[r] : st.ResultArrayB[r];
    if (exchanged22) ExchangePatterns(f);
    // Back to the observed order: a coded map keeps its codes exchanged with
    // the patterns, and the next reading of the data would exchange them again.
    if (exchanged) ExchangePatterns(f);
    // The engine may have grown the arrays; the fit reads 0..rmax.
    SetLength(st.FitDataG, R + 1);
    SetLength(st.FitDataL, R + 1);

    // 6-8. The panel and the charts.
    hooks.ShowObservedClusterCurves(f, ObservedClusterCurves{st.RadMax, st.FitDataG, st.FitDataL});
}
