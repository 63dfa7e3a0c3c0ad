#include "cluster/grid_search.h"

#include <cmath>
#include <limits>

#include "platform/pascal.h"

double ObservedSumOfSquares(const std::vector<double>& data, int r0, int rmax, double power) {
    double s = 0;
    for (int r = r0; r <= rmax; ++r) {
        const double t = Power(data[r], power);
        s += t * t;
    }
    return s;
}

FitScanResult ScanClusterGrid(const FitScanInput& in, float (&surface)[101][101], long double (&sigmas)[101],
                              long double (&rohs)[101], const std::function<void(int, int, double, double)>& onNewBest,
                              const std::function<void()>& afterCell) {
    const std::vector<double>& G = *in.dataG;
    const std::vector<double>& L = *in.dataL;
    const int r0 = in.r0, R = in.rmax;
    const double Sg = ObservedSumOfSquares(G, r0, R, in.powerG);
    const double SL = ObservedSumOfSquares(L, r0, R, in.powerL);
    // The transformed observed curves, once.
    std::vector<double> tg(R + 1, 0), tl(R + 1, 0);
    for (int r = r0; r <= R; ++r) {
        tg[r] = Power(G[r], in.powerG);
        tl[r] = Power(L[r], in.powerL);
    }
    const bool needG = in.criterion != 1, needL = in.criterion != 2;

    FitScanResult res;
    double best = in.criterion == 3 ? 1e8 : 1e9;
    for (int i = 0; i <= 100; ++i)
        for (int j = 0; j <= 100; ++j) surface[i][j] = 0;
    for (int k = 1; k <= 100; ++k) sigmas[k] = rohs[k] = 0;

    for (int i = 1; i <= 100; ++i) {
        const long double sigmaX = in.smin + (in.smax - in.smin) / 99 * (i - 1);
        const double sigma = static_cast<double>(sigmaX);
        for (int j = 1; j <= 100; ++j) {
            const long double rohX = in.rohmin + (in.rohmax - in.rohmin) / 99 * (j - 1);
            const double roh = static_cast<double>(rohX);
            sigmas[i] = sigmaX;
            rohs[j] = rohX;
            double Eg = 0, EL = 0;
            for (int r = r0; r <= R; ++r) {
                if (needG) {
                    const double d = Power(ClusterModelPairCorrelation(in.model, r, sigma, roh), in.powerG) - tg[r];
                    Eg += d * d;
                }
                if (needL) {
                    const double d =
                        Power(ClusterModelL(in.model, r, r0, sigma, roh, in.kObsR0), in.powerL) - tl[r];
                    EL += d * d;
                }
            }
            double score = 0;
            if (in.criterion == 1)
                score = EL / SL;
            else if (in.criterion == 2)
                score = Eg / Sg;
            else
                score = std::sqrt((Eg / Sg) * (EL / SL));
            if (!(roh > 0) || !std::isfinite(score)) score = std::numeric_limits<double>::quiet_NaN();
            surface[i][j] = static_cast<float>(score);
            if (score < best) {
                best = score;
                res.found = true;
                res.bestSigma = sigma;
                res.bestRoh = roh;
                res.bestI = i;
                res.bestJ = j;
                res.bestScore = score;
                if (onNewBest) onNewBest(i, j, sigma, roh);
            }
            if (afterCell) afterCell();
        }
    }
    return res;
}
