/*
 * Scores the parameter grid in blocks of sigma rows. ScanClusterGrid transforms the observed
 * curves once, and a CellScorer that stays unchanged from then on fills a shared buffer from
 * several threads. The calling thread then walks the buffer in scan order, fills the surface and
 * the axes, keeps the minimum and runs the callbacks, so no callback runs while cells are being
 * scored.
 */
#include "cluster/grid_search.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/worker_pool.h"
#include "platform/pascal.h"

double ObservedSumOfSquares(const std::vector<double>& data, int r0, int rmax, double power) {
    double s = 0;
    for (int r = r0; r <= rmax; ++r) {
        const double t = Power(data[r], power);
        s += t * t;
    }
    return s;
}

namespace {

// The score of one parameter pair: NaN where it is not a finite number.
struct CellScorer {
    const FitScanInput& in;
    std::vector<double> tg, tl;  // the transformed observed curves
    double Sg = 0, SL = 0;
    bool needG = true, needL = true;

    double operator()(double sigma, double roh) const {
        const int r0 = in.r0, R = in.rmax;
        // This offset depends on the parameter pair but not on r, so it is worked out once per
        // cell.
        const double anchor = in.kObsR0 - ClusterModelK(in.model, r0, sigma, roh);
        double Eg = 0, EL = 0;
        for (int r = r0; r <= R; ++r) {
            const ClusterModelValues v = ClusterModelCurvesAt(in.model, r, sigma, roh, anchor);
            if (needG) {
                const double d = Power(v.g, in.powerG) - tg[r];
                Eg += d * d;
            }
            if (needL) {
                const double d = Power(v.l, in.powerL) - tl[r];
                EL += d * d;
            }
        }
        // Criterion 3 takes the geometric mean of the two relative errors: 0.04 for g and 0.09 for
        // L give sqrt(0.0036) = 0.06.
        double score = 0;
        if (in.criterion == 1)
            score = EL / SL;
        else if (in.criterion == 2)
            score = Eg / Sg;
        else
            score = std::sqrt((Eg / Sg) * (EL / SL));
        // The negation refuses a NaN roh too. A zero observed sum also ends here, since dividing
        // by it gives infinity or NaN.
        if (!(roh > 0) || !std::isfinite(score)) score = std::numeric_limits<double>::quiet_NaN();
        return score;
    }
};

// About this many model evaluations per block of sigma rows: a few
// milliseconds on one core, so that the turns of the message loop come on time.
constexpr long long kBlockEvaluations = 100000;

}  // namespace

FitScanResult ScanClusterGrid(const FitScanInput& in, float (&surface)[101][101], long double (&sigmas)[101],
                              long double (&rohs)[101], const std::function<void(int, int, double, double)>& onNewBest,
                              const std::function<void()>& afterCell) {
    const std::vector<double>& G = *in.dataG;
    const std::vector<double>& L = *in.dataL;
    const int r0 = in.r0, R = in.rmax;
    CellScorer score{in, std::vector<double>(R + 1, 0), std::vector<double>(R + 1, 0)};
    score.Sg = ObservedSumOfSquares(G, r0, R, in.powerG);
    score.SL = ObservedSumOfSquares(L, r0, R, in.powerL);
    for (int r = r0; r <= R; ++r) {
        score.tg[r] = Power(G[r], in.powerG);
        score.tl[r] = Power(L[r], in.powerL);
    }
    score.needG = in.criterion != 1;
    score.needL = in.criterion != 2;

    FitScanResult res;
    // If no score falls below this start value, found stays false and the best indices stay 0.
    double best = in.criterion == 3 ? 1e8 : 1e9;
    for (int i = 0; i <= 100; ++i)
        for (int j = 0; j <= 100; ++j) surface[i][j] = 0;
    for (int k = 1; k <= 100; ++k) sigmas[k] = rohs[k] = 0;

    long double sigmaX[101], rohX[101];
    for (int k = 1; k <= 100; ++k) {
        // 99 steps join 100 values: k = 1 gives the minimum and k = 100 the maximum.
        sigmaX[k] = in.smin + (in.smax - in.smin) / 99 * (k - 1);
        rohX[k] = in.rohmin + (in.rohmax - in.rohmin) / 99 * (k - 1);
    }
    // The rows of a block are scored on all cores, each cell on its own, then
    // taken in scan order: the bests, their order and the turns are those of
    // one cell after another.
    const long long perRow = 100LL * std::max(1, R - r0 + 1);
    // With 50 radii a row costs 5000 evaluations and a block gets 20 rows; with 2000 radii the
    // quotient is 0 and the clamp keeps one row.
    const int blockRows = static_cast<int>(std::clamp<long long>(kBlockEvaluations / perRow, 1, 100));
    const int threads = std::max(1, HardwareThreads());
    std::vector<double> block(static_cast<std::size_t>(blockRows) * 100);
    for (int first = 1; first <= 100; first += blockRows) {
        const int rows = std::min(blockRows, 101 - first);
        const int cells = rows * 100;
        const int tasks = std::min(threads, cells);
        RunInParallel(tasks, [&](int t) {
            // These integer bounds give adjoining ranges without overlap, so each entry of the
            // block has one writer. In a block that starts at row 21, c = 205 is the cell i = 23,
            // j = 6.
            for (int c = cells * t / tasks; c < cells * (t + 1) / tasks; ++c)
                block[c] = score(static_cast<double>(sigmaX[first + c / 100]),
                                 static_cast<double>(rohX[1 + c % 100]));
        });
        for (int c = 0; c < cells; ++c) {
            const int i = first + c / 100, j = 1 + c % 100;
            const double sigma = static_cast<double>(sigmaX[i]);
            const double roh = static_cast<double>(rohX[j]);
            sigmas[i] = sigmaX[i];
            rohs[j] = rohX[j];
            const double cellScore = block[c];
            surface[i][j] = static_cast<float>(cellScore);
            // The strict comparison keeps the earlier of two equal scores and is false for NaN.
            if (cellScore < best) {
                best = cellScore;
                res.found = true;
                res.bestSigma = sigma;
                res.bestRoh = roh;
                res.bestI = i;
                res.bestJ = j;
                res.bestScore = cellScore;
                if (onNewBest) onNewBest(i, j, sigma, roh);
            }
            if (afterCell) afterCell();
        }
    }
    return res;
}
