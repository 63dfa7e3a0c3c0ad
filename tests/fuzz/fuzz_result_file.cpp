// A result file read back and, when it parses, the restore of its settings;
// the text after a NUL becomes the data file the result file names.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "data/result_file_reader.h"
#include "platform/pascal.h"
#include "runs/restore_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    App& app = fuzz::TheApp();
    const auto parts = fuzz::Split(data, size, 2);
    fuzz::WriteBytes("in.res", parts[0]);
    ResultFileSettings s;
    bool parsed = false;
    fuzz::Guarded([&] {
        s = ReadResultFileSettings("in.res");
        parsed = true;
    });
    if (!parsed) return 0;
    const bool ownName = IsPlainFileName(s.dataFileName) && s.dataFileName != "in.res";
    if (ownName) fuzz::WriteBytes(s.dataFileName, parts[1]);
    fuzz::Guarded([&] { RestoreSettings(*app.Form1, s); });
    std::error_code ec;  // a name the system refuses (too long) is no finding
    if (ownName) std::filesystem::remove(s.dataFileName, ec);
    return 0;
}
