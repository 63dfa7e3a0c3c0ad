// The two count files of random labelling ("RL_join_1.rlb", NUL,
// "RL_join_2.rlb"), evaluated for the pair that the first byte picks.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "engine/random_labeling.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    App& app = fuzz::TheApp();
    State& st = app.st;
    static const int codes[] = {12, 21, 1112, 1121, 1122, 1221, 0, 2122};
    const auto parts = fuzz::Split(data + 1, size - 1, 2);
    fuzz::WriteBytes("RL_join_1.rlb", parts[0]);
    fuzz::WriteBytes("RL_join_2.rlb", parts[1]);
    app.Form1->CheckBoxCombineReplicates.SetChecked(false);
    st.JoinedRandomLabeling = false;
    st.MethodName = (data[0] & 8) ? "V-B" : "Ripley";
    st.SimulationCount = (data[0] >> 4) & 7;
    fuzz::Guarded([&] { EvaluateRandomLabeling(*app.Form1, codes[data[0] & 7]); });
    return 0;
}
