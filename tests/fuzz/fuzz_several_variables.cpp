// A file of several variables split into one list file per value column: the
// first byte picks the number of smoothed variables (bits 0-1: 0 to 3), the
// rest is the data file.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz_support.h"
#include "grid/several_variables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    App& app = fuzz::TheApp();
    TForm1& form = *app.Form1;
    State& st = app.st;
    // The column files are named by the data: each input starts in an empty folder.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(".", ec)) std::filesystem::remove_all(e.path(), ec);
    fuzz::WriteBytes("variables.txt", std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    st.DataFileName = "variables.txt";
    form.EditNoVariables.SetText(std::to_string(data[0] & 3));
    form.EditNameRM.SetText("table");
    fuzz::Guarded([&] { SplitVariablesFile(form, app.engine.ReadSeveralVariablesSettings(form)); });
    return 0;
}
