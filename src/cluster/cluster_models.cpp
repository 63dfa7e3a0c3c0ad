/*
 * Computes the model curves g(r), K(r) and L(r) - r in closed form for a parameter pair sigma, roh
 * and a snapshot of the chosen process. SecondScale and FirstScale turn the snapshot and sigma
 * into the divisors of the exponentials, and the public functions add the resulting terms to the
 * value without clustering. Undefined cases become NaN and pass through the sums, so callers must
 * test for it. ClusterModelCurvesAt repeats the same formulas inline for speed, so a change to one
 * of them has to be made in both places.
 */
#include "cluster/cluster_models.h"

#include <cmath>
#include <limits>

#include "state/state.h"
#include "model/app.h"

namespace {

constexpr double kPi = 3.1415;
// Exactly 4 * 3.1415, so the Thomas branch and Term agree on the scale of g. L divides by the same
// kPi that K multiplies with, so K = kPi * r * r gives L(r) - r = 0 in spite of the rounding.
constexpr double kFourPi = 12.566;
constexpr double kUndefined = std::numeric_limits<double>::quiet_NaN();

// exp(-r r / v) / (3.1415 v p).
double Term(long long rr, double v, double p) {
    if (v == 0 || p == 0) return kUndefined;
    return std::exp(-static_cast<double>(rr) / v) / (kPi * v * p);
}

// Cluster part of K: (1 - exp(-x x / v)) / p.
double KPart(double xx, double v, double p) {
    if (v == 0 || p == 0) return kUndefined;
    return (1 - std::exp(-xx / v)) / p;
}

// Variance-like scale and intensity of the second term of each double model.
void SecondScale(const ClusterModelSnapshot& m, double sigma, double& v, double& p) {
    // With sigma = 2 and a second sigma of 3, the univariate double model gives v = 4 * 9 = 36, or
    // 36 + 16 = 52 when bivariate, and the linked model gives 8 + 36 = 44.
    switch (m.kind) {
        case ClusterModelKind::SharedDouble:
            v = 4 * m.sharedSigma * m.sharedSigma;
            p = m.sharedRoh;
            break;
        case ClusterModelKind::UniDouble:
            v = 4 * m.uniSigma1 * m.uniSigma1;
            if (m.bivariateDouble) v += 4 * sigma * sigma;
            p = m.uniRoh1;
            break;
        default:  // linked double cluster
            v = 2 * sigma * sigma + 4 * m.linkedSigma * m.linkedSigma;
            p = m.linkedRoh;
            break;
    }
}

// Variance-like scale of the first term.
double FirstScale(const ClusterModelSnapshot& m, double sigma) {
    // With sigma = 3 the divisor is 18 for the linked model and 36 for the others.
    return (m.kind == ClusterModelKind::LinkedDouble ? 2 : 4) * sigma * sigma;
}

double ModelK(const ClusterModelSnapshot& m, int x, double sigma, double roh) {
    const double xx = static_cast<double>(x) * x;
    // Without displacement the exponential has already died out, so its limit is used and a
    // division by sigma = 0 is avoided. The second-scale parameters are not read on this path.
    if (sigma == 0 && roh > 0) return kPi * xx + (m.kind == ClusterModelKind::Thomas ? 1 : 2) / roh;
    if (roh == 0) return kUndefined;
    if (m.kind == ClusterModelKind::Thomas) {
        // q * q equals x * x / (4 * sigma * sigma). For x = 4, sigma = 2 and roh = 0.01, q is 1
        // and K is 63.21 + 50.26 = 113.48.
        const double q = x / (2 * sigma);
        return (1 - std::exp(-q * q)) / roh + kPi * xx;
    }
    double v2 = 0, p2 = 0;
    SecondScale(m, sigma, v2, p2);
    return KPart(xx, FirstScale(m, sigma), roh) + kPi * xx + KPart(xx, v2, p2);
}

}  // namespace

ClusterModelSnapshot TakeClusterModelSnapshot(const TForm1& form, const State& st) {
    const ClusterModelChoice choice = form.app.engine.ReadClusterModelChoice(form);
    ClusterModelSnapshot m;
    if (choice.sharedParentsDouble)
        m.kind = ClusterModelKind::SharedDouble;
    else if (choice.uniDouble)
        m.kind = ClusterModelKind::UniDouble;
    else if (choice.linkedDouble)
        m.kind = ClusterModelKind::LinkedDouble;
    m.bivariateDouble = choice.bivariateDouble;
    m.sharedSigma = st.Fit.BiDoubleSharedSigma;
    m.sharedRoh = st.Fit.BiDoubleSharedRoh;
    m.uniSigma1 = st.UniDoubleSigma1;
    m.uniRoh1 = st.UniDoubleRoh1;
    m.linkedSigma = st.DoubleClusterSigma;
    m.linkedRoh = st.DoubleClusterRoh;
    return m;
}

double ClusterModelPairCorrelation(const ClusterModelSnapshot& m, int r, double sigma, double roh) {
    // Zero sigma with a positive roh counts as defined and gives 0, while zero sigma together with
    // zero roh falls through to NaN.
    if (sigma == 0 && roh > 0) return 0;
    if (roh == 0) return kUndefined;
    // Widened before the multiplication, because the square of a distance above 46340 does not fit
    // a 32-bit int.
    const long long rr = static_cast<long long>(r) * r;
    if (m.kind == ClusterModelKind::Thomas) {
        const double q = r / (2 * sigma);
        return 1 + std::exp(-q * q) / (kFourPi * sigma * sigma * roh);
    }
    double v2 = 0, p2 = 0;
    SecondScale(m, sigma, v2, p2);
    return 1 + Term(rr, FirstScale(m, sigma), roh) + Term(rr, v2, p2);
}

double ClusterModelL(const ClusterModelSnapshot& m, int r, int r0, double sigma, double roh, double kObsR0) {
    // Only the growth of the model K from r0 to r is added to the observed value. At r = r0 the
    // two model terms cancel, and the result is sqrt(kObsR0 / kPi) - r0 whatever sigma and roh
    // are, as long as K is defined.
    const double x = kObsR0 - ModelK(m, r0, sigma, roh) + ModelK(m, r, sigma, roh);
    if (std::isnan(x)) return kUndefined;
    if (x < 0) return 0;
    return std::sqrt(x / kPi) - r;
}

double ClusterModelK(const ClusterModelSnapshot& m, int x, double sigma, double roh) { return ModelK(m, x, sigma, roh); }

ClusterModelValues ClusterModelCurvesAt(const ClusterModelSnapshot& m, int r, double sigma, double roh,
                                        double anchor) {
    // The expressions of ClusterModelPairCorrelation and ModelK, each exponential once.
    const double xx = static_cast<double>(r) * r;
    // The cases are tested in the same order as in ModelK and ClusterModelPairCorrelation, which
    // decides what a zero sigma or a zero roh returns.
    double g, k;
    if (sigma == 0 && roh > 0) {
        g = 0;
        k = kPi * xx + (m.kind == ClusterModelKind::Thomas ? 1 : 2) / roh;
    } else if (roh == 0) {
        return {kUndefined, kUndefined};
    } else if (m.kind == ClusterModelKind::Thomas) {
        const double q = r / (2 * sigma);
        const double e = std::exp(-q * q);
        g = 1 + e / (kFourPi * sigma * sigma * roh);
        k = (1 - e) / roh + kPi * xx;
    } else {
        double v2 = 0, p2 = 0;
        SecondScale(m, sigma, v2, p2);
        const double v1 = FirstScale(m, sigma);
        // Each pair stays NaN unless its scale and intensity are both nonzero, so one undefined
        // scale makes both g and k undefined.
        double g1 = kUndefined, k1 = kUndefined, g2 = kUndefined, k2 = kUndefined;
        if (v1 != 0 && roh != 0) {
            const double e = std::exp(-xx / v1);
            g1 = e / (kPi * v1 * roh);
            k1 = (1 - e) / roh;
        }
        if (v2 != 0 && p2 != 0) {
            const double e = std::exp(-xx / v2);
            g2 = e / (kPi * v2 * p2);
            k2 = (1 - e) / p2;
        }
        g = 1 + g1 + g2;
        // The order of the summands follows ModelK. Floating-point addition is not associative, so
        // regrouping could change the last bits and break the equality with the separate
        // functions.
        k = k1 + kPi * xx + k2;
    }
    // The anchor must come from the same snapshot, sigma and roh as this call, otherwise the curve
    // no longer passes through the observed K at r0.
    const double x = anchor + k;
    double l;
    if (std::isnan(x))
        l = kUndefined;
    else if (x < 0)
        l = 0;
    else
        l = std::sqrt(x / kPi) - r;
    return {g, l};
}
