#include "engine/envelopes.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/pascal.h"
#include "state/state.h"

namespace {

constexpr const char* kUniFile = "Uni_confidence.dat";
constexpr const char* kBiFile = "Bi_confidence.dat";

template <class T> void AtLeast(std::vector<T>& a, std::size_t n) {
    if (a.size() < n) a.resize(n);
}

}  // namespace

void ResetEnvelopes(State& st, std::size_t classes) {
    for (std::size_t r = 0; r < classes; ++r) {
        st.EnvelopeArray1[r] = kEnvelopeStart1;
        st.EnvelopeArray2[r] = kEnvelopeStart2;
        st.EnvelopeArray3[r] = kEnvelopeStart3;
        st.EnvelopeArray4[r] = kEnvelopeStart4;
    }
}

void ComputeSimulationEnvelopes(State& st, const std::string& kind) {
    const bool isUni = kind == "uni";
    const int count = st.SimulationCount, radMax = st.RadMax;
    if (count < 5 || radMax < 0) return;  // no 5th value: keep the envelopes in force
    st.EnvelopeFifth = 1;

    // values[r][s-1]
    std::vector<std::vector<double>> values(radMax + 1, std::vector<double>(count));
    if (st.NullModel == "subsample") {
        const std::size_t layer = isUni ? 0 : 1;
        for (int s = 1; s <= count; ++s)
            for (int r = 0; r <= radMax; ++r) {
                const auto& g = st.SimulatedCurves;
                const bool there = layer < g.size() && static_cast<std::size_t>(r) < g[layer].size() &&
                                   static_cast<std::size_t>(s) < g[layer][r].size();
                values[r][s - 1] = there ? g[layer][r][s] : 0.0;
            }
    } else {
        // The file of the run in progress, where it stands.
        TextReader in(st.WorkFiles.ReadName(isUni ? kUniFile : kBiFile));
        in.ReadLn();
        for (int s = 1; s <= count; ++s)
            for (int r = 0; r <= radMax; ++r) values[r][s - 1] = in.ReadReal("a simulated value");
    }

    auto& lower = isUni ? st.EnvelopeArray1 : st.EnvelopeArray3;
    auto& upper = isUni ? st.EnvelopeArray2 : st.EnvelopeArray4;
    AtLeast(lower, static_cast<std::size_t>(radMax) + 1);
    AtLeast(upper, static_cast<std::size_t>(radMax) + 1);
    for (int r = 0; r <= radMax; ++r) {
        std::array<double, 5> lowestFive, highestFive;
        lowestFive.fill(1e10);
        highestFive.fill(-1e10);
        for (double v : values[r]) {
            for (int k = 0; k < 5; ++k)
                if (v <= lowestFive[k]) {
                    for (int j = 4; j > k; --j) lowestFive[j] = lowestFive[j - 1];
                    lowestFive[k] = v;
                    break;
                }
            for (int k = 0; k < 5; ++k)
                if (v >= highestFive[k]) {
                    for (int j = 4; j > k; --j) highestFive[j] = highestFive[j - 1];
                    highestFive[k] = v;
                    break;
                }
        }
        lower[r] = lowestFive[4];
        upper[r] = highestFive[4];
    }
}

void ClearSimulationResults(State& st) {
    st.SimulationCount = 0;
    st.EnvelopeFifth = 0;
    const std::size_t classes = static_cast<std::size_t>(std::max(0, st.RadMax + 1));
    for (auto* e : {&st.EnvelopeArray1, &st.EnvelopeArray2, &st.EnvelopeArray3, &st.EnvelopeArray4})
        e->assign(classes, 0.0);
    ResetEnvelopes(st, classes);
}
