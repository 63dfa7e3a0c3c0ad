#pragma once
// Shared parts of the reader harnesses: one headless App for the process, a
// private working folder, and the input split into the files a reader takes.
//
// A harness gets bytes; the first byte (when a harness says so) picks the
// settings, the rest is the content of the file(s), several files separated
// by NUL bytes. Errors that the program reports (TessavoError) are the
// expected outcome of bad input; anything else escaping is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "data/readers.h"
#include "model/app.h"
#include "platform/errors.h"

namespace fuzz {

inline HeadlessScript& Script() {
    static HeadlessScript script;
    return script;
}

inline App& TheApp() {
    static std::unique_ptr<App> app = std::make_unique<App>(MakeHeadlessHooks(Script()));
    return *app;
}

// Moves into a fresh folder under the system's temporary folder; the folder
// is removed when the process ends.
inline void EnterWorkFolder() {
    static std::string folder;
    if (!folder.empty()) return;
    std::string pattern = (std::filesystem::temp_directory_path() / "tessavo_fuzz_XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    folder = pattern;
    std::filesystem::current_path(folder);
    std::atexit([] {
        std::error_code ec;
        std::filesystem::current_path("/", ec);
        std::filesystem::remove_all(folder, ec);
    });
}

// The bytes split at NUL into exactly `parts` texts (missing ones empty, the
// last one keeps any further NULs).
inline std::vector<std::string> Split(const uint8_t* data, std::size_t size, std::size_t parts) {
    std::vector<std::string> out(parts);
    std::size_t k = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0 && k + 1 < parts) {
            ++k;
            continue;
        }
        out[k] += static_cast<char>(data[i]);
    }
    return out;
}

inline void WriteBytes(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary | std::ios::trunc) << text;
}

// The settings the data readers depend on, picked by one byte.
inline void PickReaderSettings(State& st, uint8_t pick) {
    static const char* const modes[] = {"pp", "hom", "map", "corr"};
    static const char* const dataModes[] = {"standard", "multiple", "points", "multiple"};
    st.AnalysisMode = modes[pick & 3];
    st.AreaMode = (pick & 4) ? "habitat" : "all";
    st.DataMode = dataModes[(pick >> 3) & 3];
    st.PointsData = false;
    st.CellSizeLock = 0;
    st.UseUserRadMax = (pick & 32) != 0;
    st.UserRadMax = 7;
    static const double sizes[] = {1.0, 2.0, 0.5, 3.7};
    st.CellSize = sizes[(pick >> 6) & 3];
    st.JoinedStatisticMode = false;
}

// Runs an action as the window would: reported errors end it quietly.
template <class F> void Guarded(F&& action) {
    Script().log.clear();
    try {
        action();
    } catch (const TessavoError&) {
    } catch (const ActionStopped&) {
    }
}

// Writes the bytes after the first to `fileName` and reads it as a data file of
// `format`, on the cell grid and then on a coarser grid, with the settings the
// first byte picks. A read on the cell grid that reports nothing must leave a grid.
inline void ReadOnBothGrids(const uint8_t* data, std::size_t size, const std::string& fileName,
                            const std::string& format) {
    App& app = TheApp();
    State& st = app.st;
    WriteBytes(fileName, std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    PickReaderSettings(st, data[0]);
    Guarded([&] { ReadDataFile(*app.Form1, fileName, format); });
    if (Script().log.empty() && (st.GridNX < 1 || st.GridNY < 1)) __builtin_trap();
    PickReaderSettings(st, data[0]);
    Guarded([&] { ReadScaledDataFile(*app.Form1, fileName, format); });
}

}  // namespace fuzz
