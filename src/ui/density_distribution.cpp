// The density-distribution window: observed window counts against Poisson.
#include <algorithm>
#include <cmath>

#include "grid/homogeneity.h"
#include "platform/axis_step.h"
#include "platform/pascal.h"
#include "model/density_window.h"
#include "state/state.h"
#include "platform/safe_save.h"

long double DistributionLnFactorial(int n) { return StirlingLnFactorial(n, 6.283185307179586L); }

// Expected share of windows holding k points at mean lambda. The terms are combined as logarithms
// and raised once at the end, because k! alone exceeds a double from 171 on, while classes run up
// to 600.
long double DistributionPoisson(int k, double lambda) {
    // No points: every class is expected empty (and ln 0 is never taken).
    if (lambda <= 0) return 0;
    return std::exp(k * std::log(static_cast<long double>(lambda)) - DistributionLnFactorial(k) - lambda);
}

// The caller must supply 601 counts, for classes 0 to 600.
void TFormDensityDistribution::ShowDistribution(const int* counts, double lambda) {
    int last = 0;
    for (int k = 0; k <= 600; ++k) {
        st.DistObserved[k] = counts[k];
        if (counts[k] > 0) last = k;
    }
    double n = 0, ymax = 0, emax = 0;
    for (int k = 0; k <= last; ++k) {
        n += counts[k];
        ymax = std::max<double>(ymax, counts[k]);
    }
    // A second pass, because each expected count needs the complete total n. Entries above last
    // are not rewritten, so readers must stop at DistMaxClass.
    for (int k = 0; k <= last; ++k) {
        st.DistExpected[k] = static_cast<double>(n * DistributionPoisson(k, lambda));
        emax = std::max(emax, st.DistExpected[k]);
    }
    // Makes room for the expected curve when it rises above the observed counts: with a highest
    // count of 30 and an expected peak of 36.8, ymax becomes 37 and the axis ends at 40.7.
    if (ymax < emax) ymax = static_cast<double>(Trunc(emax) + 1);
    st.DistMaxClass = last;

    if (GetHooks().Repaint) GetHooks().Repaint(PlotDistribution);
    PlotDistribution.BottomAxis.minimum = 0;
    PlotDistribution.BottomAxis.maximum = last;
    // Counts are labelled at whole steps of 1, 2 or 5 times a power of ten.
    PlotDistribution.BottomAxis.increment = WholeAxisStep(0.1 * last);
    PlotDistribution.LeftAxis.minimum = 0;
    PlotDistribution.LeftAxis.maximum = 1.1 * ymax;
    PlotDistribution.LeftAxis.increment = WholeAxisStep(0.2 * ymax);
    PlotDistribution.LeftAxis.labelSeparation = 0;
    PlotDistribution.AxesChanged();
    PlotDistribution.Show();

    Series1.Clear();
    Series2.Clear();
    Series3.Clear();
    for (int k = 0; k <= last; ++k) {
        Series1.AddXY(k, counts[k], colors::Black);
        Series2.AddXY(k, counts[k], colors::Red);
        Series3.AddXY(k, st.DistExpected[k], colors::Gray);
    }
    ProcessMessages();
}
