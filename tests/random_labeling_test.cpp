// Count files and the random-labelling evaluation of the pair curves.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "engine/random_labeling.h"
#include "platform/errors.h"
#include "platform/pascal.h"
#include "support/temp_dir.h"
#include "model/app.h"

namespace {

// One row of a count file: simulation s, where 0 is the observed data, distance r, the area at
// that distance and the counts of the two patterns. The block of one s needs every r from 0 to
// RadMax in rising order.
struct Row {
    int s, r;
    long long area, c0, c1;
};

// A count file: line 1 "radMax sims n1 n2 area V-B", then the rows.
std::string CountText(const std::string& header, const std::vector<Row>& rows) {
    std::string t = header + "  V-B   * test\n";
    for (const Row& w : rows)
        t += std::to_string(w.s) + " " + std::to_string(w.r) + " " + std::to_string(w.area) + " " +
             std::to_string(w.c0) + " " + std::to_string(w.c1) + "\n";
    return t;
}

struct RandomLabelingTest : TempDirTest {
    // Members are built top to bottom, so script must stand before app, whose hooks are made from
    // it, and app before the two references into it.
    HeadlessScript script;
    App app{MakeHeadlessHooks(script)};
    TForm1& f = *app.Form1;
    State& st = app.st;

    void SetUp() override {
        TempDirTest::SetUp();
        st.MethodName = "V-B";
        st.NullModel = "subsample";
    }

    // Ring data, RadMax 1, observed data and two simulations. Order 1: N1 = 2,
    // N2 = 4, A1 = 8; order 2: N2' = 4, N1' = 2, A2 = 8. At r = 1 the curves
    // (g11, g12, g22, g21) are s0 (1, 1, 2, 0.5), s1 (2, 0.5, 1, 1), s2 (0.5, 2, 0.5, 2);
    // at r = 0 (1, 1, 0, 0), the order-2 file having no area there.
    // `announced` is the number of simulations that the headers announce.
    void WriteRingPair(int announced = 2) {
        const std::string n = std::to_string(announced);
        // A ring curve is count / (area * N / A). For s0 at r = 1, g11 = 2 / (8 * 2/8) = 1 and g12
        // = 4 / (8 * 4/8) = 1.
        WriteFile("RL_join_1.rlb", CountText("1 " + n + " 2 4 8", {{0, 0, 4, 1, 2}, {0, 1, 8, 2, 4},
                                                           {1, 0, 4, 1, 2}, {1, 1, 8, 4, 2},
                                                           {2, 0, 4, 1, 2}, {2, 1, 8, 1, 8}}));
        // In the order-2 file the roles swap: the first count belongs to pattern 2, so s0 at r = 1
        // gives g22 = 8 / (8 * 4/8) = 2 and g21 = 1 / (8 * 2/8) = 0.5.
        WriteFile("RL_join_2.rlb", CountText("1 " + n + " 4 2 8", {{0, 0, 0, 3, 3}, {0, 1, 8, 8, 1},
                                                           {1, 0, 0, 3, 3}, {1, 1, 8, 4, 2},
                                                           {2, 0, 0, 3, 3}, {2, 1, 8, 2, 4}}));
    }
};

TEST_F(RandomLabelingTest, CountFileLayoutAndNames) {
    st.DataFileName = "C:\\data\\plots/plot7.dat";
    st.RadMax = 2;
    st.SimulationCount = 19;
    st.CountPattern1 = 3;
    st.CountPattern2 = 5;
    st.StudyArea = 100;
    st.RingArea = {4, 12, 20};
    st.RingCount = {{0, 1, 2}, {3, 4, 5}};
    WriteReplicateFile(f, 0, "", 1);
    // Only the areas change before the second block, and 123456 is wider than its column: the row
    // grows, but the space in front of it still separates it from r.
    st.RingArea = {5, 123456, 7};
    WriteReplicateFile(f, 1, "", 1);
    EXPECT_EQ(ReadFile("VB_plot7.rep"),
              "    2    19     3     5   100  V-B   *  this is a temporary file for joining replicate plots you might delete\n"
              " 0  0     4     0     3  \n"
              " 0  1    12     1     4  \n"
              " 0  2    20     2     5  \n"
              " 1  0     5     0     3  \n"
              " 1  1 123456     1     4  \n"
              " 1  2     7     2     5  \n");

    // A labelled file says it serves random labelling; s = 0 starts it afresh.
    WriteReplicateFile(f, 0, "1", 0);
    WriteReplicateFile(f, 0, "1", 0);
    EXPECT_EQ(ReadFile("RL_join_1.rlb"),
              "    2    19     3     5   100  V-B   * this is a temporary file for analysing the randon labeling null "
              "model you might delete\n"
              " 0  0     5     0     3  \n"
              " 0  1 123456     1     4  \n"
              " 0  2     7     2     5  \n");

    struct Case {
        const char *data, *method, *label;
        int kind;
        const char* name;
    };
    // Kind 1 builds the name from the method, the data file and the label; kind 0 gives a joined
    // file whose name depends on the label alone.
    const Case cases[] = {
        {"C:\\data\\plot7.dat", "V-B", "", 1, "VB_plot7.rep"},
        {"/home/x/plot7.dat", "Ripley", "1", 1, "R_plot7_1.rep"},
        {"plot7.dat", "Ripley", "2", 1, "R_plot7_2.rep"},
        {"plot.7.dat", "V-B", "", 1, "VB_plotat.rep"},  // four characters from the first "."
        {"plot7", "V-B", "", 1, "VB_plot7.rep"},
        {"plot7.dat", "V-B", "1", 0, "RL_join_1.rlb"},
        {"plot7.dat", "Ripley", "2", 0, "RL_join_2.rlb"},
        {"plot7.dat", "V-B", "", 0, "RL_join.rlb"},
    };
    for (const Case& c : cases) {
        st.DataFileName = c.data;
        st.MethodName = c.method;
        EXPECT_EQ(CountFileName(f.st, c.label, c.kind), c.name) << c.data << " " << c.label;
    }
}

// The rows hold each value as FormatReal writes it with width 5 and no
// decimals, whole or not, and past the end of a sum a 0.
TEST(CountFileRows, AreTheValuesAsFormatRealWritesThem) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<double> area = {4, 123456, 2.5, 3.5, -0.0, -7, 1e16, 9.0e15 - 1, 0.49999999999999994};
    const std::vector<double> count0 = {-2.5, std::nan(""), inf, -inf, 12.75, 1e300, -1e-300};
    const std::vector<double> count1 = {0, 1, 2};
    for (const int s : {0, 7, 1234}) {
        const int radMax = static_cast<int>(area.size());  // one class past every sum
        std::string expected;
        auto at = [](const std::vector<double>& v, int r) { return r < static_cast<int>(v.size()) ? v[r] : 0.0; };
        for (int r = 0; r <= radMax; ++r)
            expected += FormatInt(s, 2) + " " + FormatInt(r, 2) + " " + FormatReal(at(area, r), 5, 0) + " " +
                        FormatReal(at(count0, r), 5, 0) + " " + FormatReal(at(count1, r), 5, 0) + "  \n";
        EXPECT_EQ(CountFileRows(s, radMax, area, count0, count1), expected) << s;
    }
    EXPECT_EQ(CountFileRows(3, -1, area, count0, count1), "");
}

TEST_F(RandomLabelingTest, UnwritableCountFileIsAFileError) {
    st.RadMax = 1;
    // A directory under the same name makes the open fail even for a user whom file permissions
    // would not stop.
    std::filesystem::create_directory("RL_join_1.rlb");
    EXPECT_THROW(WriteReplicateFile(f, 0, "1", 0), FileError);
}

TEST_F(RandomLabelingTest, PairCurvesAndTheirEnvelopes) {
    WriteRingPair();
    struct Case {
        int code;
        double uni, bi, low1, high1, low2, high2;  // at r = 1
        double uni0, bi0;                            // at r = 0
    };
    // With the curves of WriteRingPair, 12 and 21 show the plain pairs g11, g12 and g22, g21,
    // while the four-digit codes show a difference second: 1112 gives g12 - g11, 2221 gives g21 -
    // g22, 2112 gives g12 - g21 and 1221 the reverse. For 1112 the simulations give 0.5 - 2 = -1.5
    // and 2 - 0.5 = 1.5, the limits of the second envelope. The observed curve takes no part: for
    // 21 its g22 of 2 lies above the high limit of 1.
    const Case cases[] = {
        {12, 1, 1, 0.5, 2, 0.5, 2, 1, 1},
        {21, 2, 0.5, 0.5, 1, 1, 2, 0, 0},
        {1112, 1, 0, 0.5, 2, -1.5, 1.5, 1, 0},
        {2221, 2, -1.5, 0.5, 1, 0, 1.5, 0, 0},
        {2112, 1, 0.5, 0.5, 2, -0.5, 0, 1, 1},
        {1221, 2, -0.5, 0.5, 1, 0, 0.5, 0, -1},
        {0, 0, 0, 0, 0, 0, 0, 0, 0},  // no pair ticked: nothing to show
    };
    for (const Case& c : cases) {
        EvaluateRandomLabeling(f, c.code);
        EXPECT_EQ(st.RadMax, 1);
        EXPECT_EQ(st.SimulationCount, 2);
        EXPECT_DOUBLE_EQ(st.CountPattern1, 4) << "the order-2 header is read last";
        EXPECT_DOUBLE_EQ(st.CountPattern2, 2);
        EXPECT_DOUBLE_EQ(st.ResultUni[1], c.uni) << c.code;
        EXPECT_DOUBLE_EQ(st.ResultBi[1], c.bi) << c.code;
        EXPECT_DOUBLE_EQ(st.EnvelopeArray1[1], c.low1) << c.code;
        EXPECT_DOUBLE_EQ(st.EnvelopeArray2[1], c.high1) << c.code;
        EXPECT_DOUBLE_EQ(st.EnvelopeArray3[1], c.low2) << c.code;
        EXPECT_DOUBLE_EQ(st.EnvelopeArray4[1], c.high2) << c.code;
        EXPECT_DOUBLE_EQ(st.ResultUni[0], c.uni0) << c.code;
        EXPECT_DOUBLE_EQ(st.ResultBi[0], c.bi0) << c.code;
    }
}

TEST_F(RandomLabelingTest, CircleCurvesWithASinglePointOfPattern1) {
    st.MethodName = "Ripley";
    // lambda1 = (1 - 1)/100 = 0: L11 and L21 are 0; lambda2 = (5 - 1)/100 = 0.04.
    WriteFile("RL_join_1.rlb", CountText("2 0 1 5 100", {{0, 0, 9, 9, 9}, {0, 1, 25, 3, 4}, {0, 2, 25, 3, 9}}));
    WriteFile("RL_join_2.rlb", CountText("2 0 5 1 100", {{0, 0, 9, 9, 9}, {0, 1, 25, 9, 3}, {0, 2, 0, 9, 3}}));
    EvaluateRandomLabeling(f, 12);
    EXPECT_EQ(st.ResultUni, (std::vector<double>{0, 0, 0}));
    // At r = 1 this is 1 * (sqrt(4 / (25 * 0.04)) - 1) = 1, and at r = 2 it is 2 * (3 - 1) = 4.
    // The counts at r = 0 are not zero, but the factor r makes the value 0.
    EXPECT_EQ(st.ResultBi, (std::vector<double>{0, 1, 4}));  // r (sqrt(c12/(a1 lambda2)) - 1)
    EvaluateRandomLabeling(f, 21);
    EXPECT_EQ(st.ResultUni, (std::vector<double>{0, 2, 0}));  // no area at r = 2 in order 2
    EXPECT_EQ(st.ResultBi, (std::vector<double>{0, 0, 0}));
    // No simulations: the envelopes keep their start values.
    EXPECT_EQ(st.EnvelopeArray1[1], 100000);
    EXPECT_EQ(st.EnvelopeArray2[1], -1000000);
    EXPECT_EQ(st.EnvelopeArray4[1], -100000);
}

TEST_F(RandomLabelingTest, FifthValuesOnlyOfACompleteSetOfSimulations) {
    // g11 at r = 1 is s in simulation s.
    auto write = [this](int announced, int blocks) {
        std::vector<Row> rows;
        // Block 0 holds the observed data, so the loop runs up to and including the number of
        // simulations. With a density of 4/4 = 1 and an area of 1, the curve equals the count s.
        for (int s = 0; s <= blocks; ++s) {
            rows.push_back({s, 0, 0, 0, 0});
            rows.push_back({s, 1, 1, s, 0});
        }
        const std::string header = "1 " + std::to_string(announced) + " 4 4 4";
        WriteFile("RL_join_1.rlb", CountText(header, rows));
        WriteFile("RL_join_2.rlb", CountText(header, rows));
    };
    f.CheckBox99sim.SetChecked(true);
    st.EnvelopeFifth = 0;
    write(10, 10);
    EvaluateRandomLabeling(f, 12);
    EXPECT_EQ(st.EnvelopeFifth, 1);
    // The simulated values at r = 1 are 1 to 10, so the fifth lowest is 5 and the fifth highest is
    // 6.
    EXPECT_DOUBLE_EQ(st.EnvelopeArray1[1], 5);
    EXPECT_DOUBLE_EQ(st.EnvelopeArray2[1], 6);
    EXPECT_DOUBLE_EQ(st.SimulatedCurves[0][1][7], 7);
    EXPECT_GE(st.SimulatedCurves[0][1].size(), 100u);

    // A stopped run: 10 of 20 announced blocks. The evaluation ends at the last
    // block, with the plain minimum and maximum.
    st.EnvelopeFifth = 0;
    // The file ends between two blocks, which is accepted; an end inside a block is an error, as
    // BrokenCountFilesAreFileErrors checks.
    write(20, 10);
    EvaluateRandomLabeling(f, 12);
    EXPECT_EQ(st.SimulationCount, 10);
    EXPECT_EQ(st.EnvelopeFifth, 0);
    // The minimum is 1 and not 0, because the observed block, whose value is 0, stays out of the
    // envelope.
    EXPECT_DOUBLE_EQ(st.EnvelopeArray1[1], 1);
    EXPECT_DOUBLE_EQ(st.EnvelopeArray2[1], 10);
}

TEST_F(RandomLabelingTest, StatisticOfOneSimulationLeavesTheLoopsEnvelopes) {
    WriteRingPair(5);  // a run in progress: blocks 0..2 of 5 written
    f.RadioButtonRL1112.SetChecked(true);
    st.SimulationCount = 5;
    st.EnvelopeArray1 = {-7, -7};
    RandomLabelingStatisticOfSimulation(f, 2);
    EXPECT_TRUE(f.PanelRandomLabeling.Visible());
    // The ticked button selects code 1112, so the second array holds g12 - g11 = 2 - 0.5 for
    // simulation 2.
    EXPECT_DOUBLE_EQ(st.ResultArrayA[1], 0.5);
    EXPECT_DOUBLE_EQ(st.ResultArrayB[1], 1.5);
    EXPECT_EQ(st.EnvelopeArray1, (std::vector<double>{-7, -7}));

    // Simulation 3 was never written: an error, unless Stop skipped it, when
    // the curves of the last evaluation stay.
    st.SimulationIndex = 3;
    EXPECT_THROW(RandomLabelingStatisticOfSimulation(f, 3), FileError);
    // An index past the count marks a stopped loop; 6 with a count of 5 turns the missing block
    // from an error into no change.
    st.SimulationIndex = st.SimulationCount + 1;
    RandomLabelingStatisticOfSimulation(f, 3);
    EXPECT_DOUBLE_EQ(st.ResultArrayB[1], 1.5);
}

TEST_F(RandomLabelingTest, ReplicateFilesRoundTrip) {
    f.CheckBoxCombineReplicates.SetChecked(true);
    st.DataFileName = "plot7.dat";
    st.RadMax = 1;
    st.SimulationCount = 0;
    st.CountPattern1 = 2;
    st.CountPattern2 = 4;
    st.StudyArea = 8;
    st.RingArea = {0, 8};
    st.RingCount = {{0, 2}, {0, 4}};
    WriteReplicateFile(f, 0, "1", 1);
    st.CountPattern1 = 4;
    st.CountPattern2 = 2;
    st.RingCount = {{0, 8}, {0, 1}};
    WriteReplicateFile(f, 0, "2", 1);
    EvaluateRandomLabeling(f, 1122);  // reads VB_plot7_1.rep and VB_plot7_2.rep
    EXPECT_DOUBLE_EQ(st.ResultUni[1], 1);
    EXPECT_DOUBLE_EQ(st.ResultBi[1], 1);  // g22 - g11 = 2 - 1

    st.JoinedRandomLabeling = true;  // the joined files instead, which do not exist
    EXPECT_THROW(EvaluateRandomLabeling(f, 12), FileError);
}

TEST_F(RandomLabelingTest, BrokenCountFilesAreFileErrors) {
    // The order-2 file stays valid with RadMax 1, so each failure comes from the order-1 text; in
    // the last case that text is consistent in itself and only its RadMax of 0 disagrees.
    const std::string good2 = CountText("1 0 4 2 8", {{0, 0, 0, 3, 3}, {0, 1, 8, 8, 1}});
    // A lone header fails even with 0 simulations announced, because the observed block is
    // required.
    const struct {
        const char* what;
        std::string order1;
    } cases[] = {
        {"empty", ""},
        {"header only", CountText("1 0 2 4 8", {})},
        {"ends inside a block", CountText("1 0 2 4 8", {{0, 0, 4, 1, 2}})},
        {"rows out of order", CountText("1 0 2 4 8", {{0, 1, 4, 1, 2}, {0, 0, 8, 2, 4}})},
        {"not a number", "1 0 2 4 8\n0 0 4 x 2\n0 1 8 2 4\n"},
        {"other distance classes", CountText("0 0 2 4 8", {{0, 0, 4, 1, 2}})},
    };
    for (const auto& c : cases) {
        WriteFile("RL_join_1.rlb", c.order1);
        WriteFile("RL_join_2.rlb", good2);
        EXPECT_THROW(EvaluateRandomLabeling(f, 12), FileError) << c.what;
    }
    std::filesystem::remove("RL_join_1.rlb");
    EXPECT_THROW(EvaluateRandomLabeling(f, 12), FileError) << "missing";
}

}  // namespace
