// Reading bad or padded data files takes time in proportion to their size:
// runs of blank lines between the records, and a long word in the header
// that the message quotes only in part. The reported complexity should be
// O(N) for both.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "data/readers.h"
#include "model/app.h"

namespace {

std::string BenchFile(const std::string& name, const std::string& text) {
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

void ReadList(benchmark::State& state, const std::string& text) {
    const std::string path = BenchFile("tessavo_bench_" + std::to_string(state.range(0)) + ".dat", text);
    HeadlessScript script;
    App app(MakeHeadlessHooks(script));
    app.st.AnalysisMode = "pp";
    app.st.AreaMode = "all";
    for (auto _ : state) {
        script.log.clear();
        ReadDataFile(*app.Form1, path, "list");
        benchmark::DoNotOptimize(app.st.GridNX);
    }
    state.SetComplexityN(state.range(0));
    std::filesystem::remove(path);
}

void BM_ReadBlankLines(benchmark::State& state) {
    std::string text = "1 10 1 10 2\n";
    text += std::string(static_cast<std::size_t>(state.range(0)), '\n');
    text += "1 1 1 0\n2 2 0 1\n";
    ReadList(state, text);
}
BENCHMARK(BM_ReadBlankLines)->RangeMultiplier(4)->Range(1 << 12, 1 << 18)->Complexity();

void BM_ReadLongHeaderWord(benchmark::State& state) {
    ReadList(state, "1 10 1 10 " + std::string(static_cast<std::size_t>(state.range(0)), '7') + "x\n");
}
BENCHMARK(BM_ReadLongHeaderWord)->RangeMultiplier(4)->Range(1 << 12, 1 << 22)->Complexity();

}  // namespace
