// Every state of the window that the scenarios reach, on both screens: each
// scenario runs again with a check of the window after every step (every
// showing control inside its parents and the window, nothing over it, every
// text in full). The window after each step is kept as a PNG.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "qt_app.h"
#include "scenario/scenario_runner.h"

namespace fs = std::filesystem;

namespace {

// The scenario's lines with a check after each step; the small screen is
// chosen before the first.
std::string CheckedScript(const fs::path& scenario, bool small, const fs::path& pngDir) {
    std::ifstream in(scenario);
    std::ostringstream out;
    int step = 0;
    auto check = [&](const std::string& what) {
        out << "check-window " << scenario.stem().string() << (small ? " small" : " large") << " step " << step << " ("
            << what << ")\n";
        out << "png window " << (pngDir / ("step_" + std::to_string(step) + ".png")).string() << "\n";
        ++step;
    };
    if (small) out << "click RadioButtonSmallScreen\n";
    check("start");
    for (std::string line; std::getline(in, line);) {
        out << line << "\n";
        const auto a = line.find_first_not_of(' ');
        if (a == std::string::npos || line[a] == '#') continue;
        const std::string cmd = line.substr(a, line.find(' ', a) - a);
        if (cmd == "choose" || cmd == "click" || cmd == "test-click" || cmd == "type" || cmd == "track") check(line);
    }
    return out.str();
}

class WindowCoverage : public ::testing::TestWithParam<std::string> {};

TEST_P(WindowCoverage, EveryStepOnBothScreens) {
    QtApp();
    for (const bool small : {false, true}) {
        const std::string name = GetParam() + (small ? "_small" : "_large");
        const fs::path dir = fs::temp_directory_path() / ("tessavo_coverage_" + name + "_" + std::to_string(::getpid()));
        const fs::path pngDir = fs::path(TESSAVO_TEST_OUTPUT_DIR) / "window_steps" / name;
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::remove_all(pngDir);
        fs::create_directories(pngDir);
        for (const auto& e : fs::directory_iterator(TESSAVO_EXAMPLES_DIR))
            if (e.is_regular_file()) fs::copy(e.path(), dir / e.path().filename());
        {  // points for the homogeneity test with a range of counts
            std::ofstream points(dir / "hpts.dat");
            points << "0 20 0 20 40\n";
            for (int i = 1; i <= 40; ++i) points << (i * 7.31 - 20 * static_cast<int>(i * 7.31 / 20)) << " "
                                                 << (i * 3.77 + 1.3 - 20 * static_cast<int>((i * 3.77 + 1.3) / 20))
                                                 << " 1 0\n";
        }
        const fs::path script = dir / "checked_script.txt";
        std::ofstream(script) << CheckedScript(fs::path(TESSAVO_SCENARIO_DIR) / (GetParam() + ".txt"), small, pngDir);
        std::ostringstream log;
        const int code = RunScenario(script.string(), dir.string(), log);
        std::string problems;
        std::istringstream lines(log.str());
        for (std::string l; std::getline(lines, l);)
            if (l.rfind("window ", 0) == 0 || l.find("checked_script") != std::string::npos) problems += l + "\n";
        EXPECT_EQ(code, 0) << name << "\n" << problems;
        fs::remove_all(dir);
    }
}

std::vector<std::string> Scenarios() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(TESSAVO_SCENARIO_DIR))
        if (e.path().extension() == ".txt") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, WindowCoverage, ::testing::ValuesIn(Scenarios()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
