// The window turns during every large analysis, from the press of "Calculate
// Index" to its last file, and Stop ends each one where it is: the
// homogeneity test, the start of a Monte-Carlo run, running means with their
// joined table, and the distance map, each on a grid of a million cells or
// more.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "support/app_test.h"
#include "support/turn_gaps.h"

namespace {

using Clock = std::chrono::steady_clock;

struct AnalysisTurnsTest : AppTest {
    std::vector<Clock::time_point> turns;

    // Presses the button ("Calculate Index" unless said) and records every
    // turn of the message loop, the press and the end too; `atTurn` may press
    // Stop.
    void Press(const std::function<void()>& atTurn = {}, Button* button = nullptr) {
        turns = {Clock::now()};
        script.workTurns = true;
        script.onTurn = [&](int) {
            turns.push_back(Clock::now());
            if (atTurn) atTurn();
        };
        script.log.clear();
        (button ? *button : f().ButtonStart).UserClick();
        turns.push_back(Clock::now());
        script.onTurn = nullptr;
    }
    std::vector<std::string> Boxes() const {
        std::vector<std::string> t;
        for (const auto& b : script.log) t.push_back(b.text);
        return t;
    }
    void Choose(const std::string& file) {
        f().FileListBox1.Refresh();
        ASSERT_TRUE(f().FileListBox1.UserSelect(file));
    }

    // A point list in a grid of n x n cells: p1 and p2 points at distinct cells.
    static void WritePointList(const std::string& name, int n, int p1, int p2) {
        std::vector<int> cells(static_cast<std::size_t>(n) * n);
        std::iota(cells.begin(), cells.end(), 0);
        std::shuffle(cells.begin(), cells.end(), std::mt19937(7));
        std::ofstream out(name);
        out << "1 " << n << " 1 " << n << " " << p1 + p2 << "\n";
        for (int i = 0; i < p1 + p2; ++i)
            out << cells[i] / n + 1 << ' ' << cells[i] % n + 1 << ' ' << (i < p1 ? "1 0" : "0 1") << '\n';
    }
    // A matrix of n x n cells with value(x, y).
    static void WriteMatrix(const std::string& name, int n, const std::function<int(int, int)>& value) {
        std::ofstream out(name);
        out << "1 " << n << " 1 " << n << "\n";
        std::string line;
        for (int x = 1; x <= n; ++x) {
            line.clear();
            for (int y = 1; y <= n; ++y) line += std::to_string(value(x, y)) + (y < n ? " " : "\n");
            out << line;
        }
    }
    void PointListData(const std::string& file) {
        Choose(file);
        f().RadioButtonList.UserClick();
        f().RadioButtonMultiple.UserClick();
    }
};

TEST_F(AnalysisTurnsTest, HomogeneityTestTurnsAndHearsStop) {
    WritePointList("hom.dat", 1000, 20000, 5000);
    PointListData("hom.dat");
    f().RadioButtonHom.UserClick();
    f().EditHomRadius.UserType("20");
    Press();
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    ExpectTurnsEvery100ms(turns);
    EXPECT_TRUE(app->FormDensityDistribution->Visible());
    int left = 0;
    for (int x = 1; x <= 1000; ++x)
        for (int y = 1; y <= 1000; ++y) left += st().StudyMask[x][y] == 1;
    EXPECT_LT(left, 1000 * 1000) << "option B takes improbable cells out";

    // Stop at the test's first turn: the message, and no cell leaves the area.
    bool pressed = false;
    Press([&] {
        if (!pressed && f().Progress.Visible()) pressed = true, f().ButtonStop.UserClick();
    });
    EXPECT_EQ(Boxes(), std::vector<std::string>{
                           "Stopped: the homogeneity test is not complete; no cell was taken out of the study area."});
    left = 0;
    for (int x = 1; x <= 1000; ++x)
        for (int y = 1; y <= 1000; ++y) left += st().StudyMask[x][y] == 1;
    EXPECT_EQ(left, 1000 * 1000);
    EXPECT_FALSE(f().Progress.Visible());
    EXPECT_FALSE(st().RunInProgress);

    // Option A: the test, then the range panel's ok with its files and maps.
    f().RadioButtonRange.UserClick();
    Press();
    ExpectTurnsEvery100ms(turns);
    ASSERT_TRUE(f().PanelHomGiveRange.Visible());
    f().EditKmin.SetText("3");
    f().EditKmax.SetText("30");
    Press({}, &f().Button24);
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    ExpectTurnsEvery100ms(turns);
    EXPECT_FALSE(f().PanelHomGiveRange.Visible());
    EXPECT_TRUE(std::filesystem::exists("temphab.dat"));
    EXPECT_FALSE(st().RunInProgress);
}

TEST_F(AnalysisTurnsTest, TheStartOfAMonteCarloRunTurnsAndHearsStop) {
    WritePointList("pp.dat", 1000, 20000, 10000);
    PointListData("pp.dat");
    f().CheckBoxConfidence.UserClick();
    f().CheckBox99sim.UserClick();
    // From the press to the first realisation, then Stop.
    Press([&] {
        if (st().SimulationIndex == 1) f().ButtonStop.UserClick();
    });
    ExpectTurnsEvery100ms(turns);
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    EXPECT_EQ(st().SimulationCount, 0);
    EXPECT_EQ(f().EditAnzRep.Text(), "99") << "the field keeps the number asked for";

    // Stop at the first turn of the start: no simulation is drawn.
    bool pressed = false;
    f().CheckBox99sim.UserClick();
    Press([&] {
        if (!pressed) pressed = true, f().ButtonStop.UserClick();
    });
    EXPECT_EQ(st().SimulationCount, 0);
    EXPECT_TRUE(std::filesystem::exists("Uni_confidence.dat"));
    EXPECT_FALSE(st().RunInProgress);
}

TEST_F(AnalysisTurnsTest, RunningMeansTurnUpToTheJoinedTableAndStopLeavesItUnwritten) {
    WriteMatrix("big.dat", 1000, [](int x, int y) { return (x * 7 + y * 3) % 10; });
    Choose("big.dat");
    f().RadioButtonRunningMean.UserClick();
    f().RadioButtonCircle.UserClick();
    f().EditRmin.SetText("1");
    f().EditRmax.SetText("6");
    Press();
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    ExpectTurnsEvery100ms(turns);
    EXPECT_TRUE(std::filesystem::exists("big_all.txt"));
    std::filesystem::remove("big_all.txt");
    for (int r = 1; r <= 6; ++r) std::filesystem::remove("big_C" + std::to_string(r) + ".txt");

    // Stop once the files of every radius are written: the table is not.
    bool pressed = false;
    Press([&] {
        if (!pressed && std::filesystem::exists("big_C6.txt")) pressed = true, f().ButtonStop.UserClick();
    });
    ASSERT_TRUE(pressed);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Stopped: the joined table \"big_all.txt\" is not written. The files "
                                                "of the radii 1 to 6 are."});
    EXPECT_FALSE(std::filesystem::exists("big_all.txt"));
    for (const auto& e : std::filesystem::directory_iterator("."))
        EXPECT_EQ(e.path().filename().string().find(".big_all.txt.part"), std::string::npos) << "no fragment";
    EXPECT_FALSE(st().RunInProgress);
}

TEST_F(AnalysisTurnsTest, DistanceMapTurnsAndHearsStop) {
    std::mt19937 gen(5);
    WriteMatrix("shape.dat", 2000, [&](int, int) { return gen() % 10 == 0 ? 1 : 0; });
    Choose("shape.dat");
    f().RadioButtonDist.SetChecked(true);  // invisible in the window: set from code
    Press();
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    ExpectTurnsEvery100ms(turns);
    EXPECT_TRUE(f().MapIndex.Visible());

    // Stop at the first turn, while the file is read: no map.
    f().MapIndex.Hide();
    bool pressed = false;
    Press([&] {
        if (!pressed) pressed = true, f().ButtonStop.UserClick();
    });
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Stopped: the distance map is not complete and is not drawn."});
    EXPECT_FALSE(f().MapIndex.Visible());
}

}  // namespace
