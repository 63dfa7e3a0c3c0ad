// Without libFuzzer: runs a harness over the files and folders it is given,
// the committed corpus in the test suite.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The inputs are read into memory before the harness is initialised, then passed to it one by one
// in the order found, so relative paths are resolved before harness code runs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

int main(int argc, char** argv) {
    std::vector<std::string> inputs;
    auto add = [&](const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        inputs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path p(argv[i]);
        if (std::filesystem::is_directory(p)) {
            for (const auto& e : std::filesystem::directory_iterator(p))
                if (e.is_regular_file()) add(e.path());
        } else {
            add(p);
        }
    }
    LLVMFuzzerInitialize(&argc, &argv);
    for (const std::string& s : inputs)
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    std::printf("ran %zu inputs\n", inputs.size());
    // No inputs at all gives exit code 1, so an empty corpus folder does not count as a passed
    // test; an empty file still counts, as an input of size 0.
    return inputs.empty() ? 1 : 0;
}
