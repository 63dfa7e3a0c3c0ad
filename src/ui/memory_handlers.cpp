// "Remove" of the memory panel: the observed L curves and their envelopes
// without the difference carried over from scales up to r* (Edit8).
#include <string>
#include <vector>

#include "engine/transformed_l.h"
#include "model/app.h"
#include "model/number_entry.h"

namespace {

// Replaces the whole content of the series. The caller must make sure that values reaches index
// `to`; a range with from > to leaves the series empty.
template <class T> void Plot(Series& s, const std::vector<T>& values, int from, int to, Color c) {
    s.Clear();
    for (int r = from; r <= to; ++r) s.AddXY(r, values[r], c);
}

// Scales run from 0 to radMax inclusive, so the array needs at least radMax + 1 entries.
bool Covers(const std::vector<double>& a, int radMax) { return static_cast<int>(a.size()) > radMax; }

// Holds references only, so the state arrays and chart series must outlive it. The three curves
// are read; trans receives the transformed observed curve.
struct Group {
    const std::vector<double>& observed;
    const std::vector<double>& lower;
    const std::vector<double>& upper;
    std::vector<double>& trans;
    Series &line, &points, &upperSeries, &lowerSeries;
};

void TransformGroup(TForm1& f, const Group& g, int rStar) {
    const int radMax = f.st.RadMax;
    // The middle of the envelope at r* is the reference for all three curves, which keeps them
    // comparable. Limits of 1 and 3 there give m = 2.
    const double m = (g.lower[rStar] + g.upper[rStar]) * 0.5;
    if (static_cast<int>(g.trans.size()) <= radMax) g.trans.resize(radMax + 1);
    std::vector<float> lower(radMax + 6), upper(radMax + 6);
    TransformLCurve(g.observed, rStar, radMax, m, g.trans);
    TransformLCurve(g.lower, rStar, radMax, m, lower);
    TransformLCurve(g.upper, rStar, radMax, m, upper);
    // Scales below r* carry no result and are set to 0; the charts start at r* and do not show
    // them.
    for (int r = 0; r < rStar; ++r) g.trans[r] = 0;
    // The transformed curve is already stored at this point, so with another method selected only
    // the charts stay as they were.
    if (!f.RadioButtonCircle.Checked()) return;
    Plot(g.line, g.trans, rStar, radMax, colors::Black);
    Plot(g.points, g.trans, rStar, radMax, colors::Green);
    Plot(g.upperSeries, upper, rStar, radMax, colors::Gray);
    Plot(g.lowerSeries, lower, rStar, radMax, colors::Gray);
}

}  // namespace

void TForm1::ButtonRemoveMemoryClick() {
    const int rStar = TextToInt(Edit8.Text());
    const int radMax = st.RadMax;
    if (rStar < 0 || rStar > radMax) {
        st.MessageResult = MessageBox("Give a scale r between 0 and " + std::to_string(radMax) + ".",
                                      kErrorCaption, MB_OK);
        return;
    }
    // All six arrays are checked before anything is changed, because TransformGroup indexes them
    // without a check of its own. A missing envelope therefore leaves both groups and BiasScale
    // untouched.
    for (const auto* a : {&st.ResultUni, &st.ResultBi, &st.EnvelopeArray1, &st.EnvelopeArray2, &st.EnvelopeArray3,
                          &st.EnvelopeArray4})
        if (!Covers(*a, radMax)) {
            st.MessageResult = MessageBox("No L curves with envelopes yet: calculate the index with confidence "
                                          "limits first.",
                                          kErrorCaption, MB_OK);
            return;
        }
    st.BiasScale = rStar;
    TransformGroup(*this, {st.ResultUni, st.EnvelopeArray1, st.EnvelopeArray2, st.Stat11Trans, Series17, Series18,
                           Series5, Series6},
                   rStar);
    // Lets waiting messages run between the two groups, so the charts of the first can repaint
    // before the second is calculated.
    ProcessMessages();
    TransformGroup(*this, {st.ResultBi, st.EnvelopeArray3, st.EnvelopeArray4, st.Stat12Trans, Series19, Series20,
                           Series7, Series8},
                   rStar);
}
