// Random labelling joined over replicate plots: the joined count files against
// hand sums, the pair evaluated on them, and the lists that cannot be joined.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "platform/pascal.h"
#include "runs/joined_random_labeling.h"
#include "data/result_file.h"
#include "support/temp_dir.h"
#include "model/app.h"

namespace {

namespace fs = std::filesystem;

// One replicate plot with made-up counts. Write() puts its two count files and its result file
// into the working directory, and At() gives the same counts again, so a test can work out the
// joined sums without reading the plots' files.
struct Plot {
    std::string stem;  // e.g. "VB_a": VB_a_1.rep, VB_a_2.rep, VB_a.res
    double n1, n2, area;
    int radMax = 6, sims = 9;
    int seed;
    // The count in column k for simulation s and radius r, with s = 0 for the observed data.
    // Column 0 becomes the divisor of the curves, so it starts at 30 and is never zero. The others
    // stay below 12 and 13 and vary with seed and order: for seed 1, At(1, 0, 0, 1) is (4 * 2) %
    // 12 = 8.
    std::int64_t At(int order, int s, int r, int k) const {
        const int v = seed + 3 * order + 5 * s + 7 * r;
        return k == 0 ? 30 + r * 4 + s : (v * (k + 1)) % (11 + k);
    }
    void Write() const {
        for (int order = 1; order <= 2; ++order) {
            std::ostringstream o;
            // Order 2 counts around pattern 2: its first count is pattern 2's.
            o << radMax << " " << sims << " " << (order == 1 ? n1 : n2) << " " << (order == 1 ? n2 : n1) << " "
              << area << "  V-B   * this is a temporary file for analysing the randon labeling null model\n";
            // Both loops include their upper end: 9 simulations and rmax 6 give 10 * 7 = 70 rows.
            for (int s = 0; s <= sims; ++s)
                for (int r = 0; r <= radMax; ++r)
                    o << s << " " << r << " " << At(order, s, r, 0) << " " << At(order, s, r, 1) << " "
                      << At(order, s, r, 2) << "\n";
            // The temporary stream closes at the end of the statement, so the file is complete
            // before anything reads it.
            std::ofstream(stem + "_" + std::to_string(order) + ".rep") << o.str();
        }
        // The result file is written from a State of its own and not from the app's, with the same
        // rmax, number of simulations and area as the count files.
        State st;
        st.AnalysisMode = "pp", st.DataFileName = "saplings_list.dat", st.MethodName = "V-B";
        st.SimulationCount = sims, st.RingWidth = 1, st.NullModel = "subsample", st.StatisticPair = "g12";
        st.DataMode = "multiple", st.DataFormat = "list", st.AreaMode = "all";
        st.GridNX = st.GridNY = 50, st.CellSize = 1, st.RadMax = radMax;
        st.CountPattern1 = n2, st.CountPattern2 = n1, st.StudyArea = area;
        st.ResultBaseName = stem;
        WriteResultFile(st, ResultFileMode::ResultTable);
    }
};

struct JoinedTest : TempDirTest {
    // The base class comes first because the example is copied to a relative path, which has to
    // lie in the test's own directory.
    void SetUp() override {
        TempDirTest::SetUp();
        fs::copy_file(fs::path(TESSAVO_EXAMPLES_DIR) / "saplings_list.dat", "saplings_list.dat");
        app = std::make_unique<App>(MakeHeadlessHooks(script));
    }
    void TearDown() override {
        // The app goes before the base class cleans up, the reverse of the order in SetUp.
        app.reset();
        TempDirTest::TearDown();
    }
    TForm1& f() { return *app->Form1; }
    State& st() { return app->st; }
    // Goes through the dialogue: ButtonReplicate opens it with an empty list, Button13 adds the
    // selected file and Button30 joins. A second call in the same test therefore starts afresh.
    void Join(const std::vector<std::string>& names) {
        f().ButtonReplicate.UserClick();
        for (const std::string& n : names) {
            ASSERT_TRUE(f().FileListBox2.UserSelect(n)) << n;
            f().Button13.UserClick();
        }
        f().Button30.UserClick();
    }
    // Declared before app and so destroyed after it, since the app's hooks write their messages
    // here.
    HeadlessScript script;
    std::unique_ptr<App> app;
};

TEST_F(JoinedTest, NamesOfTheOrdersAndTheResultFile) {
    EXPECT_EQ(CountFileOrder("VB_plot7_1.rep"), 1);
    EXPECT_EQ(CountFileOrder("VB_plot7_2.rep"), 2);
    EXPECT_EQ(CountFileOrder("VB_plot7.rep"), 0);
    // The stem may contain dots and digits of its own: just the order before ".rep" changes, and
    // the "1" in "site.1" stays.
    EXPECT_EQ(OtherOrderName("site.1_1.rep"), "site.1_2.rep");
    EXPECT_EQ(JoinedResultFileName("VB_plot7_2.rep"), "VB_plot7.res");
    EXPECT_EQ(JoinedResultFileName("site.1_1.rep"), "site.1.res") << "a user copy finds its own result file";
}

// The joined files are the sums of the plots' files of each order; the curves
// of the chosen pair come from the sums as from one study area.
TEST_F(JoinedTest, JoinedFilesAreTheSumsAndThePairIsEvaluatedOnThem) {
    // The values are n1, n2, area, rmax, simulations and seed. Joined they give 40 + 60 = 100
    // points, 25 + 35 = 60 points and an area of 1000 + 600 = 1600; rmax and simulations must
    // agree and are not summed.
    const Plot a{"VB_a", 40, 25, 1000, 6, 9, 1}, b{"VB_b", 60, 35, 600, 6, 9, 4};
    a.Write();
    b.Write();
    f().RadioButtonRL1112.SetChecked(true);  // g12 - g11
    for (const auto& list : {std::vector<std::string>{"VB_a_1.rep", "VB_b_1.rep"},
                             std::vector<std::string>{"VB_a_2.rep", "VB_b_2.rep"}}) {
        SCOPED_TRACE(list[0]);
        script.log.clear();
        // The second pass must not find the files of the first one, or it would pass without
        // writing any.
        for (const char* file : {"RL_join_1.rlb", "RL_join_2.rlb", "out_name.res"}) fs::remove(file);
        Join(list);
        ASSERT_EQ(script.log.size(), 1u);
        EXPECT_NE(script.log[0].text.find("To save results select first one option"), std::string::npos);
        for (int order = 1; order <= 2; ++order) {
            TextReader in("RL_join_" + std::to_string(order) + ".rlb");
            EXPECT_EQ(in.ReadInt(), 6);
            EXPECT_EQ(in.ReadInt(), 9);
            EXPECT_EQ(in.ReadReal(), order == 1 ? 100 : 60) << "the counts of the plots summed";
            EXPECT_EQ(in.ReadReal(), order == 1 ? 60 : 100);
            EXPECT_EQ(in.ReadReal(), 1600);
            in.ReadLn();
            for (int s = 0; s <= 9; ++s)
                for (int r = 0; r <= 6; ++r) {
                    EXPECT_EQ(in.ReadInt(), s);
                    EXPECT_EQ(in.ReadInt(), r);
                    for (int k = 0; k < 3; ++k) EXPECT_EQ(in.ReadInt(), a.At(order, s, r, k) + b.At(order, s, r, k));
                }
        }
        // The list now names the other order's files.
        const char other = list[0][5] == '1' ? '2' : '1';
        EXPECT_EQ(st().ReplicateFiles[0], std::string("VB_a_") + other + ".rep");
        EXPECT_EQ(st().ReplicateFiles[1], std::string("VB_b_") + other + ".rep");

        // g11 and g12 - g11 of the observed data from the sums.
        ASSERT_TRUE(fs::exists("out_name.res"));
        std::ifstream res("out_name.res");
        std::string line;
        // Skips the settings above the table. The loop stops with the heading still in line, and
        // the next getline gives the row for radius 0.
        while (std::getline(res, line) && line.rfind(" Scale r r", 0) != 0) {
        }
        EXPECT_EQ(line.substr(47, 7), "g12-g11");
        for (int r = 0; r <= 6; ++r) {
            ASSERT_TRUE(std::getline(res, line));
            std::istringstream l(line);
            int rr;
            std::string m1, m2;
            double g11, e1, e2, diff;
            l >> rr >> m1 >> m2 >> g11 >> e1 >> e2 >> diff;
            // For r = 0 the sums are a1 = 30 + 30 = 60, c11 = 8 + 2 = 10 and c12 = 12 + 8 = 20.
            // That gives g11 = 1600 / 100 * 10 / 60 = 2.667, g12 = 1600 / 60 * 20 / 60 = 8.889 and
            // a difference of 6.222.
            const double a1 = double(a.At(1, 0, r, 0) + b.At(1, 0, r, 0));
            const double c11 = double(a.At(1, 0, r, 1) + b.At(1, 0, r, 1));
            const double c12 = double(a.At(1, 0, r, 2) + b.At(1, 0, r, 2));
            const float want11 = static_cast<float>((1600.0 / 100) * c11 / a1);
            const float want12 = static_cast<float>((1600.0 / 60) * c12 / a1);
            EXPECT_NEAR(g11, want11, 6e-7) << r;
            EXPECT_NEAR(diff, want12 - want11, 6e-6) << r;
        }
        const std::string text = ReadFile("out_name.res");
        EXPECT_NE(text.find("number points of pattern 1 =  100"), std::string::npos) << "the sums over the plots";
        EXPECT_NE(text.find("number points of pattern 2 =   60"), std::string::npos);
        EXPECT_NE(text.find("rectangular areas contains 1600"), std::string::npos);
    }
}

TEST_F(JoinedTest, ListsThatCannotBeJoinedAreRefusedBeforeAnythingIsWritten) {
    // arrange spoils the two good plots in one way before the join, and message is a part of the
    // expected refusal.
    struct Case {
        const char* name;
        std::vector<std::string> list;
        std::function<void()> arrange;
        const char* message;
    };
    const Case cases[] = {
        {"both orders", {"VB_a_1.rep", "VB_b_2.rep"}, [] {}, "There are files with *_1.rep and *_2.rep!!"},
        {"no order", {"VB_a_1.rep", "VB_c.rep"}, [] { std::ofstream("VB_c.rep") << "x\n"; }, "neither"},
        {"empty list", {}, [] {}, "The list is empty"},
        {"different rmax", {"VB_a_1.rep", "VB_b_1.rep"}, [] { Plot{"VB_b", 60, 35, 600, 5, 9, 4}.Write(); },
         "was not analysed as"},
        {"different simulations", {"VB_a_1.rep", "VB_b_1.rep"}, [] { Plot{"VB_b", 60, 35, 600, 6, 8, 4}.Write(); },
         "was not analysed as"},
        {"more than 99 simulations", {"VB_a_1.rep", "VB_b_1.rep"},
         [] {
             // Both plots get 120 simulations and the same rmax, so they agree with each other and
             // the limit is the one thing left to refuse.
             Plot{"VB_a", 40, 25, 1000, 1, 120, 1}.Write();
             Plot{"VB_b", 60, 35, 600, 1, 120, 4}.Write();
         },
         "at most 99"},
        {"missing partner", {"VB_a_1.rep", "VB_b_1.rep"}, [] { fs::remove("VB_b_2.rep"); }, "VB_b_2.rep"},
        {"missing result file", {"VB_a_1.rep", "VB_b_1.rep"}, [] { fs::remove("VB_a.res"); }, "VB_a.res"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both plots are written again for each case, because the one before may have removed or
        // changed their files.
        Plot{"VB_a", 40, 25, 1000, 6, 9, 1}.Write();
        Plot{"VB_b", 60, 35, 600, 6, 9, 4}.Write();
        c.arrange();
        for (const char* file : {"RL_join_1.rlb", "RL_join_2.rlb", "out_name.res"}) fs::remove(file);
        script.log.clear();
        Join(c.list);
        // Exactly one message: the join stops at the first problem and does not go on to report
        // success.
        ASSERT_EQ(script.log.size(), 1u);
        EXPECT_NE(script.log[0].text.find(c.message), std::string::npos) << script.log[0].text;
        for (const char* file : {"RL_join_1.rlb", "RL_join_2.rlb", "out_name.res"})
            EXPECT_FALSE(fs::exists(file)) << file;
    }
}

TEST_F(JoinedTest, OnlyFilesForRandomLabelingShowsTheOrderOneFiles) {
    // One name of each kind: order 1, order 2 and no order. Button35 must keep the first alone,
    // and opening the dialogue again must bring back all three.
    for (const char* n : {"VB_a_1.rep", "VB_a_2.rep", "VB_a.rep"}) WriteFile(n, "x\n");
    f().ButtonReplicate.UserClick();
    f().Button35.UserClick();
    EXPECT_EQ(f().FileListBox2.Items(), std::vector<std::string>{"VB_a_1.rep"});
    EXPECT_FALSE(f().Button15.Visible());
    EXPECT_FALSE(f().Button35.Visible());
    f().ButtonReplicate.UserClick();
    EXPECT_EQ(f().FileListBox2.Items().size(), 3u);
    EXPECT_TRUE(f().Button15.Visible());
}

}  // namespace
