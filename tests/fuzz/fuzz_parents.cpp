// Cluster detection seeded at the parents of a parents file (".par"): the
// parents file, NUL, the point list. The first byte picks sigma (bits 0-1:
// 1, 2, 5 or 10), the number of clusters (bits 2-3: 1, 3, 10 or 40), the
// share of CSR (bit 4: 0 or 30) and the steering by expected clusters (bit 5).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "cluster/cluster_detection.h"
#include "ui/cluster_detection_view.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    App& app = fuzz::TheApp();
    TForm1& form = *app.Form1;
    State& st = app.st;
    const uint8_t pick = data[0];
    const auto parts = fuzz::Split(data + 1, size - 1, 2);
    fuzz::WriteBytes("parents.par", parts[0]);
    fuzz::WriteBytes("points.dat", parts[1]);
    static const char* const sigmas[] = {"1", "2", "5", "10"};
    static const char* const clusters[] = {"1", "3", "10", "40"};
    form.Edit10.SetText(sigmas[pick & 3]);
    form.EditNoClusters.SetText(clusters[(pick >> 2) & 3]);
    form.EditPRandomP.SetText(pick & 16 ? "30" : "0");
    form.CheckBox2.SetChecked((pick & 32) != 0);
    form.CheckBoxPredefinedPatchSize.SetChecked(true);
    st.DataFileName = "points.dat";
    st.Detection.KnownParentsFile = "parents.par";
    fuzz::Guarded([&] { DetectClustersWithKnownParents(form, ReadClusterDetectionSettings(form), "points.dat"); });
    return 0;
}
