// Dense patterns: the simulations of a whole run through the window, counted
// by the FFT road, write byte for byte what the pair road writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/ring_counting_core.h"
#include "model/app.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// 9000 points of pattern 1 (above 6000: the subsample of focal points) and
// 2500 of pattern 2 on 80 x 80 cells. With `habitat`, a tenth of the cells
// is not listed and so not in the study area.
void WriteDenseList(const std::string& name, bool habitat) {
    std::mt19937 rng(21);
    std::uniform_int_distribution<int> cell(1, 80);
    std::map<std::pair<int, int>, std::pair<int, int>> counts;
    for (int x = 1; x <= 80; ++x)
        for (int y = 1; y <= 80; ++y)
            if (!habitat || (x * 13 + y * 7) % 10 != 0) counts[{x, y}] = {0, 0};
    for (int i = 0; i < 11500; ++i) {
        auto it = counts.find({cell(rng), cell(rng)});
        if (it == counts.end()) continue;
        (i < 9000 ? it->second.first : it->second.second) += 1;
    }
    std::ostringstream rows;
    for (const auto& [xy, c] : counts) rows << xy.first << ' ' << xy.second << ' ' << c.first << ' ' << c.second << '\n';
    std::ofstream(name) << "1 80 1 80 " << counts.size() << '\n' << rows.str();
}

struct DenseRun {
    std::map<std::string, std::string> files;
    std::vector<double> envelopes;
    std::vector<std::string> boxes;
    long long fftEvaluations = 0;
};

struct DenseSimulationsTest : TempDirTest {
    void TearDown() override {
        SetRingFftRoad(RingFftRoad::Choose);
        TempDirTest::TearDown();
    }

    // Pattern 1 and 2 random, 19 simulations, in a folder of its own.
    DenseRun Run(bool habitat, bool circle, RingFftRoad road) {
        static int runs = 0;
        const fs::path here = fs::current_path(), folder = here / ("run" + std::to_string(++runs));
        fs::create_directories(folder);
        fs::current_path(folder);
        WriteDenseList("dense_list.dat", habitat);
        SetRingFftRoad(road);
        const long long fftBefore = RingFftEvaluations();

        HeadlessScript script;
        App app(MakeHeadlessHooks(script));
        TForm1& f = *app.Form1;
        f.FileListBox1.Refresh();
        EXPECT_TRUE(f.FileListBox1.UserSelect("dense_list.dat"));
        f.RadioButtonList.UserClick();
        f.RadioButtonMultiple.UserClick();
        if (habitat) f.RadioButtonhab.UserClick();
        if (circle) f.RadioButtonCircle.UserClick();
        f.CheckBoxConfidence.UserClick();
        f.EditAnzRep.UserType("19");
        f.RadioButtonM12Random.UserClick();
        f.ButtonStart.UserClick();

        DenseRun out;
        out.fftEvaluations = RingFftEvaluations() - fftBefore;
        EXPECT_EQ(app.st.SimulationCount, 19);
        for (const auto& e : fs::directory_iterator(folder))
            if (e.path().filename() != "dense_list.dat") out.files[e.path().filename().string()] = ReadFile(e.path().string());
        for (const auto* a : {&app.st.EnvelopeArray1, &app.st.EnvelopeArray2, &app.st.EnvelopeArray3,
                              &app.st.EnvelopeArray4})
            for (int r = 0; r <= app.st.RadMax; ++r) out.envelopes.push_back((*a)[r]);
        for (const auto& b : script.log) out.boxes.push_back(b.text);
        fs::current_path(here);
        return out;
    }
};

}  // namespace

TEST_F(DenseSimulationsTest, TheFftRoadWritesWhatThePairRoadWrites) {
    const struct {
        const char* name;
        bool habitat, circle;
    } cases[] = {{"rings, all cells", false, false}, {"circles, cells outside the habitat", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DenseRun pairs = Run(c.habitat, c.circle, RingFftRoad::Never);
        EXPECT_TRUE(pairs.boxes.empty()) << pairs.boxes.front();
        EXPECT_EQ(pairs.fftEvaluations, 0);
        ASSERT_EQ(pairs.files.count("Uni_confidence.dat"), 1u);
        ASSERT_EQ(pairs.files.count("Bi_confidence.dat"), 1u);
        // The observed data keep their sums per focal point; every
        // simulation is counted by the FFT road, by force or by its cost.
        for (RingFftRoad road : {RingFftRoad::Always, RingFftRoad::Choose}) {
            const DenseRun fft = Run(c.habitat, c.circle, road);
            EXPECT_EQ(fft.fftEvaluations, 19);
            EXPECT_EQ(fft.boxes, pairs.boxes);
            EXPECT_TRUE(fft.envelopes == pairs.envelopes);
            ASSERT_EQ(fft.files.size(), pairs.files.size());
            for (const auto& [name, text] : pairs.files) {
                auto it = fft.files.find(name);
                ASSERT_NE(it, fft.files.end()) << name;
                EXPECT_TRUE(it->second == text) << name << " differs";
            }
        }
    }
}
