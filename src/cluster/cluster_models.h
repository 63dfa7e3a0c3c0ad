#pragma once
// Pair-correlation function g(r) and L(r) - r of the four cluster processes
// that the fit compares with the observed curves: the Thomas process and three
// double-cluster processes with a second Gaussian clustering scale. Distances
// are in cells, roh is a parent intensity per cell, sigma the standard
// deviation of the offspring displacement. The constants 3.1415 and 12.566
// are used as written.
//
// The model and its second-scale parameters are taken once, as a snapshot,
// when a fit starts: a click on a model button while the scan gives the
// message loop a turn does not change the model in the middle of the scan.
//
// Undefined arithmetic (roh = 0, a zero second-scale intensity or variance)
// returns NaN instead of an infinite or arbitrary value, so that the scan can
// refuse such a cell.
class TForm1;
struct State;

enum class ClusterModelKind { Thomas, SharedDouble, UniDouble, LinkedDouble };

struct ClusterModelSnapshot {
    ClusterModelKind kind = ClusterModelKind::Thomas;
    bool bivariateDouble = false;  // "Bivariate" of the univariate double cluster
    double sharedSigma = 0, sharedRoh = 0;      // BiDoubleSharedSigma, BiDoubleSharedRoh
    double uniSigma1 = 0, uniRoh1 = 0;          // UniDoubleSigma1, UniDoubleRoh1
    double linkedSigma = 0, linkedRoh = 0;      // DoubleClusterSigma, DoubleClusterRoh
};

// The model chosen in the window (ReadClusterModelChoice: the first checked of
// the shared-parents double cluster, the univariate double cluster, the
// linked double cluster, else Thomas) and the shared variables of the second
// scale.
ClusterModelSnapshot TakeClusterModelSnapshot(const TForm1& form, const State& st);

// Model g(r).
double ClusterModelPairCorrelation(const ClusterModelSnapshot& m, int r, double sigma, double roh);

// Model L(r) - r anchored at r0 to the observed K value kObsR0; 0 where the
// anchored K is negative.
double ClusterModelL(const ClusterModelSnapshot& m, int r, int r0, double sigma, double roh, double kObsR0);

// Model K(x) of a whole distance x, the anchor of ClusterModelL at x = r0.
double ClusterModelK(const ClusterModelSnapshot& m, int x, double sigma, double roh);

// Both model curves at r for a scan over r at one parameter pair, with the
// anchor kObsR0 - ClusterModelK(m, r0, sigma, roh) taken once per pair and
// one exponential per scale shared by g and K: bit for bit the values of
// ClusterModelPairCorrelation and ClusterModelL.
struct ClusterModelValues {
    double g, l;
};
ClusterModelValues ClusterModelCurvesAt(const ClusterModelSnapshot& m, int r, double sigma, double roh, double anchor);
