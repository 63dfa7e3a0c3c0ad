// Model curves of the cluster processes and the grid search on curves made
// from the models themselves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "support/threads_setting.h"
#include "cluster/cluster_models.h"
#include "cluster/grid_search.h"
#include "platform/pascal.h"

namespace {

// Fills the second-scale parameters of all three double models whatever the kind, with a different
// pair for each. A model function that reads the wrong pair therefore gives a wrong number instead
// of agreeing by chance. bivariateDouble keeps its default.
ClusterModelSnapshot Model(ClusterModelKind kind) {
    ClusterModelSnapshot m;
    m.kind = kind;
    m.sharedSigma = 3, m.sharedRoh = 0.002;
    m.uniSigma1 = 1.5, m.uniRoh1 = 0.004;
    m.linkedSigma = 2.5, m.linkedRoh = 0.003;
    return m;
}

// The values follow from g(r) = 1 + exp(-r^2 / (4 sigma^2)) / (4 * 3.1415 * sigma^2 * roh). With
// sigma 2 and roh 0.01 the divisor is 0.50264, so g(0) = 1 + 1.989495; at r = 4 the exponential is
// exp(-1), which gives 1.731894. The constant must stay 3.1415: with pi the digits differ from the
// fifth decimal on.
TEST(ClusterModels, ThomasPairCorrelationHasTheKnownValues) {
    const ClusterModelSnapshot m = Model(ClusterModelKind::Thomas);
    const struct {
        int r;
        double g;
    } rows[] = {{0, 2.989495}, {1, 2.868958}, {2, 2.549421}, {4, 1.731894}};
    for (const auto& row : rows) EXPECT_NEAR(ClusterModelPairCorrelation(m, row.r, 2, 0.01), row.g, 5e-7) << row.r;
    // The exponent is -900 / 16 = -56.25 here, so the cluster term lies far below the tolerance
    // and g is back at 1.
    EXPECT_NEAR(ClusterModelPairCorrelation(m, 30, 2, 0.01), 1.0, 1e-12);
}

TEST(ClusterModels, LAtR0IsTheObservedValueForEveryModel) {
    const int r0 = 3;
    // K and L are tied by K = 3.1415 * (r + L)^2, so k is the observed K that belongs to lobs,
    // 3.1415 * 4.7^2. The model's K is shifted to meet it at r0; sigma and roh then cancel at that
    // distance, and L must come back as 1.7 for sigma 0 as well.
    const double lobs = 1.7, k = 3.1415 * (r0 + lobs) * (r0 + lobs);
    for (auto kind : {ClusterModelKind::Thomas, ClusterModelKind::SharedDouble, ClusterModelKind::UniDouble,
                      ClusterModelKind::LinkedDouble})
        for (double sigma : {0.0, 0.7, 2.0, 9.0})
            for (double roh : {0.0005, 0.01, 0.2})
                EXPECT_NEAR(ClusterModelL(Model(kind), r0, r0, sigma, roh, k), lobs, 1e-12)
                    << static_cast<int>(kind) << " " << sigma << " " << roh;
}

TEST(ClusterModels, SigmaZeroAndNegativeRadicand) {
    for (auto kind : {ClusterModelKind::Thomas, ClusterModelKind::UniDouble}) {
        const ClusterModelSnapshot m = Model(kind);
        // Sigma 0 with roh above 0 is a defined case with g exactly 0, although the formula itself
        // would divide by 0.
        for (int r : {0, 1, 5}) EXPECT_EQ(ClusterModelPairCorrelation(m, r, 0, 0.01), 0.0);
        // L is sqrt(k / 3.1415 + r^2 - r0^2) - r, or 0 below a radicand of 0.
        const double k = 3.1415 * 4;  // L(r0) + r0 = 2 at r0 = 5
        // The radicand is 15, so L = 3.873 - 6 = -2.127. A negative L is a valid result; it is the
        // negative radicand that is cut to 0.
        EXPECT_NEAR(ClusterModelL(m, 6, 5, 0, 0.01, k), std::sqrt(4.0 + 36 - 25) - 6, 1e-12);
        EXPECT_EQ(ClusterModelL(m, 2, 5, 0, 0.01, k), 0.0);  // 4 + 4 - 25 < 0
    }
    // A small observed K below r0 gives exactly 0 with sigma > 0 too.
    EXPECT_EQ(ClusterModelL(Model(ClusterModelKind::Thomas), 1, 10, 2, 0.01, 1.0), 0.0);
}

TEST(ClusterModels, SecondScaleVariancesOfTheDoubleModels) {
    const double sigma = 2, roh = 0.01;
    const int r = 3;
    // One cluster term with variance v and parent intensity p. Each double model is 1 plus two
    // such terms, and the models differ in the variances they put in.
    auto term = [&](double v, double p) { return std::exp(-r * r / v) / (3.1415 * v * p); };
    ClusterModelSnapshot uni = Model(ClusterModelKind::UniDouble);
    uni.bivariateDouble = true;
    // Bivariate: the second variance contains the first scale too, 16 + 9 = 25.
    EXPECT_DOUBLE_EQ(ClusterModelPairCorrelation(uni, r, sigma, roh),
                     1 + term(4 * sigma * sigma, roh) + term(4 * sigma * sigma + 4 * 1.5 * 1.5, 0.004));
    uni.bivariateDouble = false;
    // Univariate: the second scale stands alone, with variance 9.
    EXPECT_DOUBLE_EQ(ClusterModelPairCorrelation(uni, r, sigma, roh),
                     1 + term(4 * sigma * sigma, roh) + term(4 * 1.5 * 1.5, 0.004));
    // The linked model uses 2 sigma^2 where the others use 4 sigma^2, so its variances are 8 and 8
    // + 25 = 33.
    EXPECT_DOUBLE_EQ(ClusterModelPairCorrelation(Model(ClusterModelKind::LinkedDouble), r, sigma, roh),
                     1 + term(2 * sigma * sigma, roh) + term(2 * sigma * sigma + 4 * 2.5 * 2.5, 0.003));
    EXPECT_DOUBLE_EQ(ClusterModelPairCorrelation(Model(ClusterModelKind::SharedDouble), r, sigma, roh),
                     1 + term(4 * sigma * sigma, roh) + term(4 * 3.0 * 3.0, 0.002));
}

TEST(ClusterModels, UndefinedArithmeticIsNotANumber) {
    ClusterModelSnapshot unset = Model(ClusterModelKind::SharedDouble);
    unset.sharedRoh = 0;  // the parameter group not confirmed yet
    ClusterModelSnapshot flat = Model(ClusterModelKind::UniDouble);
    flat.uniSigma1 = 0;  // "Univariate" with a second sigma of 0
    EXPECT_TRUE(std::isnan(ClusterModelPairCorrelation(Model(ClusterModelKind::Thomas), 2, 2, 0)));
    EXPECT_TRUE(std::isnan(ClusterModelL(Model(ClusterModelKind::Thomas), 2, 1, 2, 0, 10)));
    // The check on roh goes before the sigma 0 case: with roh 0.01 this call would give 0, with a
    // negative roh it must give NaN.
    EXPECT_TRUE(std::isnan(ClusterModelPairCorrelation(Model(ClusterModelKind::Thomas), 2, 0, -0.01)));
    EXPECT_TRUE(std::isnan(ClusterModelPairCorrelation(unset, 2, 2, 0.01)));
    EXPECT_TRUE(std::isnan(ClusterModelL(unset, 2, 1, 2, 0.01, 10)));
    EXPECT_TRUE(std::isnan(ClusterModelPairCorrelation(flat, 2, 2, 0.01)));
}

// Bit for bit, NaN equal to NaN.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b)); }

// The scan takes g and L from one call per r, the other callers from two separate functions. A
// tolerance would not do here: a difference in the last bit can turn a tie into a new best and so
// change the fitted cell.
TEST(ClusterModels, TheCurvesOfAScanAreThoseOfTheModelFunctionsBitForBit) {
    std::vector<std::pair<const char*, ClusterModelSnapshot>> models;
    for (auto kind : {ClusterModelKind::Thomas, ClusterModelKind::SharedDouble, ClusterModelKind::UniDouble,
                      ClusterModelKind::LinkedDouble})
        models.push_back({"model", Model(kind)});
    ClusterModelSnapshot m = Model(ClusterModelKind::UniDouble);
    m.bivariateDouble = true;
    models.push_back({"bivariate double", m});
    m = Model(ClusterModelKind::SharedDouble);
    m.sharedRoh = 0;
    models.push_back({"second scale unset", m});
    m = Model(ClusterModelKind::UniDouble);
    m.uniSigma1 = 0;
    models.push_back({"second sigma 0", m});
    for (const auto& [name, model] : models)
        for (double sigma : {0.0, 1e-3, 0.7, 2.0, 9.0, -1.5})
            for (double roh : {0.0, 1e-6, 0.0005, 0.01, 0.2, -0.01})
                for (int r0 : {1, 3, 10})
                    for (double kObs : {1.0, 3.1415 * (r0 + 1.7) * (r0 + 1.7)}) {
                        // The shift that brings the model's K to the observed K at r0. It depends
                        // on sigma, roh and r0 but not on r, so one value serves the whole curve.
                        const double anchor = kObs - ClusterModelK(model, r0, sigma, roh);
                        for (int r = 1; r <= 30; ++r) {
                            const ClusterModelValues v = ClusterModelCurvesAt(model, r, sigma, roh, anchor);
                            EXPECT_TRUE(SameBits(v.g, ClusterModelPairCorrelation(model, r, sigma, roh)))
                                << name << " " << static_cast<int>(model.kind) << " sigma " << sigma << " roh " << roh
                                << " r " << r;
                            EXPECT_TRUE(SameBits(v.l, ClusterModelL(model, r, r0, sigma, roh, kObs)))
                                << name << " " << static_cast<int>(model.kind) << " sigma " << sigma << " roh " << roh
                                << " r0 " << r0 << " r " << r << " k " << kObs;
                        }
                    }
}

// Observed curves made from the model at grid cell (i, j).
struct Recovery {
    ClusterModelSnapshot model = Model(ClusterModelKind::Thomas);
    int r0 = 2, rmax = 25;
    long double smin = 0.5, smax = 6, rohmin = 0.001, rohmax = 0.05;
    // Make hands out pointers to these two vectors, so the Recovery must outlive the scan, and a
    // later change to g or l reaches the scan input without another call.
    std::vector<double> g, l;
    double kObs = 0;
    // Cells count from 1 to 100 in both directions; row 0 and column 0 stay 0.
    float surface[101][101] = {};
    long double sigmas[101] = {}, rohs[101] = {};

    FitScanInput Make(int i, int j, int criterion) {
        // A range has 100 values and thus 99 steps: i = 1 is smin and i = 100 is smax. Row 37
        // gives 0.5 + 5.5 / 99 * 36 = 2.5. The sum is formed in long double and rounded once at
        // the end, as in LiteralScan, so the curves belong to the grid value itself and not to a
        // neighbour of it.
        const double sigma = static_cast<double>(smin + (smax - smin) / 99 * (i - 1));
        const double roh = static_cast<double>(rohmin + (rohmax - rohmin) / 99 * (j - 1));
        // One element more than rmax, so that the index is the distance r.
        g.assign(rmax + 1, 0);
        l.assign(rmax + 1, 0);
        const double k = 3.1415 * (r0 + 1.3) * (r0 + 1.3);
        for (int r = 1; r <= rmax; ++r) {
            g[r] = ClusterModelPairCorrelation(model, r, sigma, roh);
            l[r] = ClusterModelL(model, r, r0, sigma, roh, k);
        }
        // Taken from the stored l[r0], so that the observed K and the observed L curve agree. The
        // detour through the square root can change the last bits, which is why the recovered
        // score is tested against 0 with a tolerance.
        kObs = 3.1415 * (r0 + l[r0]) * (r0 + l[r0]);
        FitScanInput in;
        in.model = model;
        in.dataG = &g;
        in.dataL = &l;
        in.r0 = r0;
        in.rmax = rmax;
        in.kObsR0 = kObs;
        in.criterion = criterion;
        in.smin = smin, in.smax = smax, in.rohmin = rohmin, in.rohmax = rohmax;
        return in;
    }
};

TEST(GridSearch, RecoversTheCellThatMadeTheCurvesForEachCriterion) {
    const struct {
        int i, j;
    } cells[] = {{37, 58}, {2, 99}, {100, 1}, {64, 12}};
    for (int criterion : {1, 2, 3})
        for (const auto& c : cells) {
            Recovery rc;
            int newBests = 0;
            const FitScanResult res = ScanClusterGrid(rc.Make(c.i, c.j, criterion), rc.surface, rc.sigmas, rc.rohs,
                                                      [&](int, int, double, double) { ++newBests; });
            ASSERT_TRUE(res.found);
            // Curves made at a cell give a score of about 0 there, so the scan must come back to
            // that cell. The cells include the first and the last value of an axis, where a wrong
            // step or offset would show.
            EXPECT_EQ(res.bestI, c.i) << criterion;
            EXPECT_EQ(res.bestJ, c.j) << criterion;
            EXPECT_NEAR(res.bestScore, 0.0, 1e-7) << criterion;
            EXPECT_NEAR(rc.surface[c.i][c.j], 0.0f, 1e-7f);
            EXPECT_GT(newBests, 0);
            EXPECT_DOUBLE_EQ(static_cast<double>(rc.sigmas[c.i]), res.bestSigma);
        }
}

// The scan as the rules state it: one cell after another, each model value
// from the model functions.
struct LiteralScan {
    float surface[101][101] = {};
    long double sigmas[101] = {}, rohs[101] = {};
    std::vector<std::pair<int, int>> bests;
    FitScanResult res;

    explicit LiteralScan(const FitScanInput& in) {
        const std::vector<double>&G = *in.dataG, &L = *in.dataL;
        // The squared errors are divided by these sums over the same r0..rmax and the same powers,
        // which makes the g and L errors comparable before criterion 3 combines them.
        const double Sg = ObservedSumOfSquares(G, in.r0, in.rmax, in.powerG);
        const double SL = ObservedSumOfSquares(L, in.r0, in.rmax, in.powerL);
        // A score has to be below this start value to count, so a grid whose scores all lie at or
        // above it leaves found at false.
        double best = in.criterion == 3 ? 1e8 : 1e9;
        for (int i = 1; i <= 100; ++i)
            for (int j = 1; j <= 100; ++j) {
                const long double sx = in.smin + (in.smax - in.smin) / 99 * (i - 1);
                const long double rx = in.rohmin + (in.rohmax - in.rohmin) / 99 * (j - 1);
                const double sigma = static_cast<double>(sx), roh = static_cast<double>(rx);
                sigmas[i] = sx;
                rohs[j] = rx;
                double Eg = 0, EL = 0;
                for (int r = in.r0; r <= in.rmax; ++r) {
                    // The power is applied to each curve before the difference is taken. With
                    // power 0.5 a model value of 4 against an observed 1 adds (2 - 1)^2 = 1 and
                    // not 9.
                    const double dg = Power(ClusterModelPairCorrelation(in.model, r, sigma, roh), in.powerG) -
                                      Power(G[r], in.powerG);
                    const double dl = Power(ClusterModelL(in.model, r, in.r0, sigma, roh, in.kObsR0), in.powerL) -
                                      Power(L[r], in.powerL);
                    Eg += dg * dg;
                    EL += dl * dl;
                }
                // Criterion 3 is the geometric mean of the two relative errors: 0.04 for g and
                // 0.01 for L give 0.02.
                double score = in.criterion == 1   ? EL / SL
                               : in.criterion == 2 ? Eg / Sg
                                                   : std::sqrt((Eg / Sg) * (EL / SL));
                // NaN compares false with everything, so an undefined cell can't become the best,
                // yet it stays visible in the surface.
                if (!(roh > 0) || !std::isfinite(score)) score = std::numeric_limits<double>::quiet_NaN();
                surface[i][j] = static_cast<float>(score);
                // Compared in double, while the surface keeps a float. The strict comparison
                // leaves the earlier cell in place on a tie.
                if (score < best) {
                    best = score;
                    res = {true, sigma, roh, i, j, score};
                    bests.push_back({i, j});
                }
            }
    }
};

// Scored on all cores in blocks of rows and taken in scan order, the scan
// gives the cell-by-cell scan's scores, bests and order, whatever the number
// of threads.
TEST(GridSearch, TheScanIsTheCellByCellScanForEveryThreadCount) {
    const struct {
        const char* name;
        ClusterModelKind kind;
        int criterion, rmax;
        double powerG, powerL;
    } cases[] = {
        {"Thomas, L and g", ClusterModelKind::Thomas, 3, 25, 0.5, 1.0},
        {"Thomas, g, three rows a block", ClusterModelKind::Thomas, 2, 300, 0.5, 1.0},
        {"linked double, L", ClusterModelKind::LinkedDouble, 1, 40, 0.5, 2.0},
        {"univariate double, L and g", ClusterModelKind::UniDouble, 3, 30, 0.25, 1.0},
    };
    for (const auto& c : cases) {
        Recovery rc;
        rc.model = Model(c.kind);
        rc.rmax = c.rmax;
        FitScanInput in = rc.Make(41, 63, c.criterion);
        in.powerG = c.powerG;
        in.powerL = c.powerL;
        // Set after Make, so the curves still come from a positive roh. The step becomes 0.052 /
        // 99, and columns 1 to 4 have a roh below 0: column 4 is at -0.000424, column 5 at
        // 0.000101.
        in.rohmin = -0.002;  // a column without a defined score
        // Curves a little off the model: a long run of new bests.
        for (int r = 1; r <= rc.rmax; ++r) {
            rc.g[r] *= 1 + 0.03 * std::sin(r);
            rc.l[r] += 0.05 * std::cos(r);
        }
        const LiteralScan literal(in);
        // With one or two bests the comparison of their order would prove little.
        ASSERT_GT(literal.bests.size(), 5u) << c.name;
        for (const char* threads : {"1", "3", "16"}) {
            SCOPED_TRACE(std::string(c.name) + ", threads " + threads);
            const ThreadsSetting setting(threads);
            // Lends its arrays for the output; the input still points to the curves in rc. A new
            // one for each thread count starts with zeros, so row 0 and column 0 match in the
            // memcmp below.
            Recovery out;
            std::vector<std::pair<int, int>> bests;
            int cells = 0;
            const FitScanResult res = ScanClusterGrid(
                in, out.surface, out.sigmas, out.rohs, [&](int i, int j, double, double) { bests.push_back({i, j}); },
                [&] { ++cells; });
            EXPECT_EQ(bests, literal.bests);
            // The second callback runs once for each cell, those without a defined score included.
            EXPECT_EQ(cells, 10000);
            EXPECT_EQ(res.bestI, literal.res.bestI);
            EXPECT_EQ(res.bestJ, literal.res.bestJ);
            EXPECT_TRUE(SameBits(res.bestScore, literal.res.bestScore));
            EXPECT_EQ(std::memcmp(out.surface, literal.surface, sizeof out.surface), 0);
            for (int k = 1; k <= 100; ++k) {  // values: a long double has padding bytes
                EXPECT_EQ(out.sigmas[k], literal.sigmas[k]) << k;
                EXPECT_EQ(out.rohs[k], literal.rohs[k]) << k;
            }
        }
    }
}

TEST(GridSearch, ATieKeepsTheFirstCellInScanOrder) {
    Recovery rc;
    rc.smin = rc.smax = 2.5;  // every row the same: all rows tie
    const FitScanResult res = ScanClusterGrid(rc.Make(70, 40, 3), rc.surface, rc.sigmas, rc.rohs);
    // Row 70 made the curves, but row 1 has the same score and comes first in the scan.
    EXPECT_EQ(res.bestI, 1);
    EXPECT_EQ(res.bestJ, 40);
    EXPECT_EQ(rc.surface[70][40], rc.surface[1][40]);
}

TEST(GridSearch, CellsWithoutAFiniteScoreNeverWin) {
    Recovery rc;
    FitScanInput in = rc.Make(50, 80, 3);
    // The range now runs from -0.05 to 0.05, so columns 1 to 50 lie below 0 and column 51, at
    // 0.000505, is the first that can win.
    in.rohmin = -0.05;  // columns with roh <= 0
    const FitScanResult res = ScanClusterGrid(in, rc.surface, rc.sigmas, rc.rohs);
    ASSERT_TRUE(res.found);
    EXPECT_GT(res.bestRoh, 0);
    EXPECT_TRUE(std::isnan(rc.surface[1][1]));
    // A power of a negative L that is not a whole number: no cell is defined.
    Recovery neg;
    FitScanInput in2 = neg.Make(10, 10, 1);
    // Changes the curve behind in2.dataL. With power 0.5 the scan needs the root of -1, so each
    // score is NaN and no cell is found.
    for (double& v : neg.l) v = -1;
    in2.powerL = 0.5;
    EXPECT_FALSE(ScanClusterGrid(in2, neg.surface, neg.sigmas, neg.rohs).found);
}

}  // namespace
