// Replicate plots pooled into one statistic: the sums against hand sums, the
// lists that cannot be pooled, and the replicates panel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "data/count_file.h"
#include "platform/errors.h"
#include "platform/pascal.h"
#include "data/result_file.h"
#include "support/temp_dir.h"
#include "model/app.h"

namespace {

namespace fs = std::filesystem;

// A synthetic plot: its counts per simulation and class, written as a count
// file and a result file of its own.
struct SyntheticPlot {
    std::string name;  // count file name; the result file replaces ".rep" by ".res"
    std::string method = "V-B";
    int radMax = 10, simulations = 19, blocksWritten = -1;  // -1: all
    // The number of points in pattern 1 and pattern 2, and the size of the study area. Pooling
    // adds each of them over the plots.
    double p1 = 40, p2 = 30, area = 1000;
    std::string dataFile = "saplings_list.dat", dataMode = "multiple";
    std::function<std::int64_t(int s, int r, int k)> count;  // k = 0 area, 1 pattern 1, 2 pattern 2

    std::int64_t At(int s, int r, int k) const { return count(s, r, k); }
    // The observed values of the plot's own result file.
    double Uni(int r) const { return 0.01 * (r + 1) + p1 / 1000; }
    // Differs from Uni in slope and offset so that swapped columns would show: with the default
    // points Uni(0) is 0.05 and Bi(0) is 0.07.
    double Bi(int r) const { return 0.02 * (r + 2) + p2 / 1000; }

    // Needs count to be set first, since calling an empty std::function throws. Both files go to
    // the current directory and replace older ones of the same name.
    void Write() const {
        std::ostringstream o;
        o << radMax << " " << simulations << " " << p1 << " " << p2 << " " << area << "  " << method
          << "   *  this is a temporary file for joining replicate plots you might delete\n";
        // Block 0 holds the observed pattern and the simulations follow, so 19 simulations make 20
        // blocks. Setting blocksWritten lower leaves the header as it is, which imitates a run
        // that stopped early.
        const int blocks = blocksWritten < 0 ? simulations + 1 : blocksWritten;
        for (int s = 0; s < blocks; ++s)
            for (int r = 0; r <= radMax; ++r)
                o << s << " " << r << " " << At(s, r, 0) << " " << At(s, r, 1) << " " << At(s, r, 2) << "\n";
        // The temporary stream is closed at the end of this statement, so the count file is
        // complete on disk before anything reads it.
        std::ofstream(name) << o.str();

        State st;
        st.AnalysisMode = "pp", st.DataFileName = dataFile, st.MethodName = method;
        st.SimulationCount = simulations, st.RingWidth = 1, st.NullModel = "12random";
        st.DataMode = dataMode, st.DataFormat = dataMode == "standard" ? "matrix" : "list";
        st.AreaMode = "all", st.GridNX = 50, st.GridNY = 50, st.CellSize = 1, st.RadMax = radMax;
        st.PatternCode11 = st.PatternCode12 = st.PatternCode13 = st.PatternCode14 = 1;
        st.PatternCode21 = st.PatternCode22 = st.PatternCode23 = st.PatternCode24 = 7;
        st.MaskCode1 = st.MaskCode2 = st.MaskCode3 = st.MaskCode4 = -1;
        st.CountPattern1 = p1, st.CountPattern2 = p2, st.StudyArea = area;
        // One value for each distance class 0 to radMax. The envelopes stay zero; only the two
        // observed curves are filled in below.
        for (auto* v : {&st.ResultUni, &st.ResultBi, &st.EnvelopeArray1, &st.EnvelopeArray2, &st.EnvelopeArray3,
                        &st.EnvelopeArray4})
            v->assign(radMax + 1, 0.0);
        for (int r = 0; r <= radMax; ++r) st.ResultUni[r] = Uni(r), st.ResultBi[r] = Bi(r);
        // Cuts at the last dot, so "VB_a.rep" gives the base name "VB_a" and the result file pairs
        // up with its count file by name.
        st.ResultBaseName = name.substr(0, name.rfind('.'));
        WriteResultFile(st, ResultFileMode::ResultTable);
    }
};

// The area term is at least 20 here and 12 in Counts2, so no pooled ratio divides by zero. For s =
// 2, r = 3 this gives area 31, pattern 1 count 27 % 11 = 5 and pattern 2 count 17 % 9 = 8.
std::int64_t Counts1(int s, int r, int k) { return k == 0 ? 20 + 3 * r + s : k == 1 ? (7 * r + 3 * s) % 11 : (5 * r + s) % 9; }
std::int64_t Counts2(int s, int r, int k) { return k == 0 ? 12 + 2 * r + 2 * s : k == 1 ? (4 * r + 5 * s) % 13 : (3 * r + 2 * s) % 7; }

// The rows of a result file: distance, then every number after the two marks.
std::vector<std::vector<double>> Rows(const std::string& file) {
    // Stays empty when the file is missing or has no table heading, so callers check the size
    // before they index.
    std::vector<std::vector<double>> rows;
    std::ifstream in(file);
    bool table = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(" Scale r r", 0) == 0) {
            table = true;
            continue;
        }
        if (!table) continue;
        std::istringstream l(line);
        int r;
        std::string m1, m2;
        // The first line that does not start with a distance and two marks ends the table; text
        // after it is not read.
        if (!(l >> r >> m1 >> m2)) break;
        std::vector<double> v{static_cast<double>(r)};
        for (double x; l >> x;) v.push_back(x);
        rows.push_back(v);
    }
    return rows;
}

// Counts up to the first empty line, because the confidence files carry a text block after their
// data. A missing file counts as 0.
int CountLines(const std::string& file) {
    std::ifstream in(file);
    int n = 0;
    for (std::string l; std::getline(in, l) && !l.empty();) ++n;
    return n;
}

struct ReplicatesTest : TempDirTest {
    void SetUp() override {
        TempDirTest::SetUp();
        // The two data files that the synthetic plots name as their source. They are copied under
        // relative names, so the base class has to set up its directory first.
        for (const char* name : {"saplings_list.dat", "trees_clustered.dat"})
            fs::copy_file(fs::path(TESSAVO_EXAMPLES_DIR) / name, name);
        app = std::make_unique<App>(MakeHeadlessHooks(script));
    }
    void TearDown() override {
        // The app goes before the base class clean-up, so it no longer exists when the directory
        // is dealt with.
        app.reset();
        TempDirTest::TearDown();
    }
    TForm1& f() { return *app->Form1; }
    State& st() { return app->st; }
    // "" selects nothing before "Select file" (an empty entry).
    void List(const std::vector<std::string>& names) {
        // Opens the panel, then repeats what a user does: pick a file, press the add button. An
        // empty name clears the selection and still presses the button, which adds an entry
        // without a file.
        f().ButtonReplicate.UserClick();
        for (const std::string& n : names) {
            if (n.empty()) f().FileListBox2.SetItemIndex(-1);
            else ASSERT_TRUE(f().FileListBox2.UserSelect(n)) << n;
            f().Button13.UserClick();
        }
    }
    // A failed assertion in List returns from List alone, so the pooling button is pressed even
    // then and later checks may fail as a consequence.
    void Pool(const std::vector<std::string>& names) {
        List(names);
        f().Button15.UserClick();
    }
    // Declared before app, so it is destroyed after it; the app's hooks are built on this object.
    HeadlessScript script;
    std::unique_ptr<App> app;
};

// Two ring-method plots: the pooled O-ring value is the sum of counts over the
// sum of areas; the envelopes are the smallest and largest pooled simulation.
TEST_F(ReplicatesTest, RingPoolingMatchesHandSums) {
    SyntheticPlot a{"VB_a.rep"}, b{"VB_b.rep"};
    a.count = Counts1, b.count = Counts2;
    // Unequal points and areas make pooling differ from averaging the two plots, and give totals
    // of 90 and 55 points on 1600 cells.
    b.p1 = 50, b.p2 = 25, b.area = 600, b.dataFile = "trees_clustered.dat", b.dataMode = "standard";
    a.Write();
    b.Write();
    Pool({"VB_a.rep", "", "VB_b.rep"});  // an empty entry is dropped
    // Two plots that match in method, rmax and simulations must pool without any message box.
    for (const auto& box : script.log) ADD_FAILURE() << box.text;

    const auto rows = Rows("out_name.res");
    ASSERT_EQ(rows.size(), 11u);
    for (int r = 0; r <= 10; ++r) {
        SCOPED_TRACE(r);
        // Sums first, then one division. For s = 0, r = 1 this is (7 + 4) / (23 + 14) = 0.2973,
        // whereas the mean of the two plot ratios would be 0.2950.
        const auto pooled = [&](int s, int k) {
            return double(a.At(s, r, k) + b.At(s, r, k)) / double(a.At(s, r, 0) + b.At(s, r, 0));
        };
        double lo1 = 1e9, hi1 = -1e9, lo2 = 1e9, hi2 = -1e9;
        // Starts at 1 because block 0 is the observed pattern and must not widen the envelope.
        for (int s = 1; s <= 19; ++s) {
            lo1 = std::min(lo1, pooled(s, 1)), hi1 = std::max(hi1, pooled(s, 1));
            lo2 = std::min(lo2, pooled(s, 2)), hi2 = std::max(hi2, pooled(s, 2));
        }
        const auto& row = rows[r];
        EXPECT_EQ(row[0], r);
        // The tolerances sit just above half a unit of the last decimal compared: the seventh for
        // pattern 1, the sixth for pattern 2 below.
        EXPECT_NEAR(row[1], pooled(0, 1), 6e-8);
        EXPECT_NEAR(row[2], lo1, 6e-8);
        EXPECT_NEAR(row[3], hi1, 6e-8);
        EXPECT_NEAR(row[4], pooled(0, 2), 6e-7);
        EXPECT_NEAR(row[5], lo2, 6e-7);
        EXPECT_NEAR(row[6], hi2, 6e-7);
        // The observed range over the plots, as g = O / (n / A).
        const double ga = a.Uni(r) / (a.p1 / a.area), gb = b.Uni(r) / (b.p1 / b.area);
        // At r = 0 plot a gives 0.05 / 0.04 = 1.25 and plot b gives 0.06 / 0.0833 = 0.72, so the
        // range runs from 0.72 to 1.25.
        EXPECT_NEAR(row[7], std::min(ga, gb), 1e-5);
        EXPECT_NEAR(row[8], std::max(ga, gb), 1e-5);
        const double ha = a.Bi(r) / (a.p2 / a.area), hb = b.Bi(r) / (b.p2 / b.area);
        EXPECT_NEAR(row[9], std::min(ha, hb), 1e-5);
        EXPECT_NEAR(row[10], std::max(ha, hb), 1e-5);
        EXPECT_NEAR(row[11], pooled(0, 1) * 1600 / 90, 1e-5) << "g of the pooled pattern 1";
    }
    const std::string res = ReadFile("out_name.res");
    EXPECT_NE(res.find("number points of pattern 1 =   90"), std::string::npos);
    EXPECT_NE(res.find("number points of pattern 2 =   55"), std::string::npos);
    EXPECT_NE(res.find("the 2  rectangular areas contains 1600   cells "), std::string::npos);
    EXPECT_NE(res.find("different replicate plots, namely:\nVB_a.rep\nVB_b.rep\n"), std::string::npos);
    EXPECT_EQ(CountLines("Uni_conf_rep.dat"), 19);
    EXPECT_EQ(CountLines("Bi_conf_rep.dat"), 19);
    // Values are read one after another, simulation by simulation, starting at r = 1 since
    // distance 0 is left out. A missing or extra number would shift all later ones and fail the
    // comparison.
    TextReader conf("Uni_conf_rep.dat");
    for (int s = 1; s <= 19; ++s)
        for (int r = 1; r <= 10; ++r)
            EXPECT_NEAR(conf.ReadReal(), double(a.At(s, r, 1) + b.At(s, r, 1)) / double(a.At(s, r, 0) + b.At(s, r, 0)),
                        6e-7);
    EXPECT_NE(ReadFile("Uni_conf_rep.dat").find("\n\n\nPointpattern analysis of file"), std::string::npos);
    EXPECT_FALSE(f().PanelReplicates.Visible());
    EXPECT_FALSE(f().CheckBoxConfidence.Checked());
    EXPECT_EQ(f().Series1.Count() > 0, true) << "the pooled curve is drawn";
}

// Circle method: lambda1 = (N1 - F) / sum of areas.
TEST_F(ReplicatesTest, CirclePoolingUsesOnePointLessPerPlot) {
    SyntheticPlot a{"R_a.rep"}, b{"R_b.rep"};
    a.method = b.method = "Ripley";
    a.p1 = 50, a.area = 1000, b.p1 = 30, b.area = 600;
    a.count = Counts1, b.count = Counts2;
    a.Write();
    b.Write();
    Pool({"R_a.rep", "R_b.rep"});
    for (const auto& box : script.log) ADD_FAILURE() << box.text;
    // (50 + 30 - 2) / (1000 + 600) = 78 / 1600 = 0.04875: one point less for each of the two
    // plots, not one for the pooled total.
    EXPECT_DOUBLE_EQ(st().Lambda1, 0.04875);
    const auto rows = Rows("out_name.res");
    ASSERT_EQ(rows.size(), 10u) << "the circle method starts at r = 1";
    for (int r = 1; r <= 10; ++r) {
        const double c = double(a.At(0, r, 1) + b.At(0, r, 1)), area = double(a.At(0, r, 0) + b.At(0, r, 0));
        // The row index is r - 1 because there is no row for distance 0. For r = 1 the counts give
        // 11 / (37 * 0.04875) = 6.098, whose root less 1 is 1.469. The counts enter as they stand,
        // with no summing over smaller distances.
        EXPECT_NEAR(rows[r - 1][1], r * (std::sqrt(c / (area * 0.04875)) - 1), 6e-8) << r;
    }
}

// Lists that cannot be pooled as they stand.
TEST_F(ReplicatesTest, ListsThatDifferOrAreIncompleteGetAMessage) {
    struct Case {
        const char* name;
        std::function<void(SyntheticPlot&, SyntheticPlot&)> change;
        // An empty string means that no message box may appear at all.
        const char* message;   // part of the (last) message
        bool pooled;           // the pooled result is still written
        int rows, confLines;   // of the pooled result and the confidence file
    };
    // Where plots differ but can still be pooled, the smaller value rules: rmax 8 and 10 give the
    // 9 rows 0 to 8, and 19 and 9 simulations give 9 confidence lines. The stopped run writes 6
    // blocks, of which one is the observed pattern, hence 5 of 19.
    const Case cases[] = {
        {"different numbers of simulations", [](SyntheticPlot&, SyntheticPlot& b) { b.simulations = 9; },
         "different number of simulations", true, 11, 9},
        {"different rmax", [](SyntheticPlot& a, SyntheticPlot&) { a.radMax = 8; },
         "continue with the smallest value of rmax", true, 9, 19},
        {"a stopped run", [](SyntheticPlot&, SyntheticPlot& b) { b.blocksWritten = 6; },
         "holds 5 of the 19 simulations", false, 0, 0},
        {"different methods", [](SyntheticPlot&, SyntheticPlot& b) { b.method = "Ripley"; },
         "not analysed alike", false, 0, 0},
        {"zero area", [](SyntheticPlot& a, SyntheticPlot& b) { a.area = b.area = 0; }, "no study area", false, 0, 0},
        {"no result file of a plot", [](SyntheticPlot&, SyntheticPlot& b) { b.name = "VB_b_1.rep"; },
         "VB_b_1.res", false, 0, 0},
        {"zero simulations", [](SyntheticPlot& a, SyntheticPlot& b) { a.simulations = b.simulations = 0; }, "", true,
         11, 0},
        {"sums beyond 32 bits",
         [](SyntheticPlot& a, SyntheticPlot& b) {
             // Each value alone exceeds a signed 32-bit integer, and the two-plot sums of about
             // 6000000000 and 5000000000 exceed an unsigned one too.
             a.count = b.count = [](int, int r, int k) -> std::int64_t {
                 return k == 0 ? 3000000000LL + r : k == 1 ? 2500000000LL : 7;
             };
         },
         "", true, 11, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, output of the previous case would pass for output of the current one in
        // the existence check below.
        for (const char* file : {"out_name.res", "Uni_conf_rep.dat"}) fs::remove(file);
        script.log.clear();
        SyntheticPlot a{"VB_a.rep"}, b{"VB_b.rep"};
        a.count = Counts1, b.count = Counts2;
        // The change must come after the defaults and before Write, since it may replace the
        // counts, the name or the header values.
        c.change(a, b);
        a.Write();
        b.Write();
        // The renamed plot keeps its count file but loses its result file, so the list entry is
        // valid and only the partner is missing.
        if (b.name != "VB_b.rep") fs::remove("VB_b_1.res");
        Pool({"VB_a.rep", b.name});
        if (*c.message) {
            ASSERT_FALSE(script.log.empty());
            // Looks at the last box, as a case may raise others before it.
            EXPECT_NE(script.log.back().text.find(c.message), std::string::npos) << script.log.back().text;
        } else {
            for (const auto& box : script.log) ADD_FAILURE() << box.text;
        }
        EXPECT_EQ(fs::exists("out_name.res"), c.pooled);
        if (!c.pooled) {
            EXPECT_TRUE(f().PanelReplicates.Visible()) << "the list can be put right";
            continue;
        }
        const auto rows = Rows("out_name.res");
        EXPECT_EQ(static_cast<int>(rows.size()), c.rows);
        EXPECT_EQ(CountLines("Uni_conf_rep.dat"), c.confLines);
        // Columns 2 and 3 are the pattern 1 envelope. A minimum and maximum over no simulations
        // would leave their huge start values in the table.
        if (std::string(c.name) == "zero simulations")
            for (const auto& row : rows) {
                EXPECT_LT(std::fabs(row[2]), 1000) << "no envelope at its start value";
                EXPECT_LT(std::fabs(row[3]), 1000) << "no envelope at its start value";
            }
        if (std::string(c.name) == "sums beyond 32 bits")
            EXPECT_NEAR(rows[3][1], 5000000000.0 / 6000000006.0, 6e-8);
    }
}

// The panel: select, remove, the 24 places, close, and the 99-simulation cap.
TEST_F(ReplicatesTest, PanelListsSelectsRemovesAndCloses) {
    // The content is no valid count file, which does not matter here because this test lists files
    // without pooling them.
    for (const char* n : {"p1.rep", "p2.rep", "p3.rep", "p4.rep", "p5.rep"}) WriteFile(n, "x\n");
    List({"p1.rep", "p2.rep", "p3.rep", "p4.rep", "p5.rep"});
    EXPECT_TRUE(st().CombineReplicates);
    EXPECT_EQ(f().EditRep5.Text(), "p5.rep");
    EXPECT_TRUE(f().EditRep5.Visible());
    f().CheckBoxD2.SetChecked(true);
    f().CheckBoxD4.SetChecked(true);
    // Removes the ticked places 2 and 4 and closes the gaps, so p3 and p5 move up in their old
    // order. The ticks must go as well, or place 2 would now mark p3 for removal.
    f().Button14.UserClick();
    EXPECT_EQ(st().ReplicateCount, 3);
    EXPECT_EQ(f().EditRep1.Text() + f().EditRep2.Text() + f().EditRep3.Text(), "p1.repp3.repp5.rep");
    EXPECT_FALSE(f().EditRep4.Visible());
    EXPECT_FALSE(f().CheckBoxD2.Checked());

    // 21 clicks take the list from 3 to 24 without a new selection, so adding does not depend on
    // picking another file each time.
    for (int i = 4; i <= 24; ++i) f().Button13.UserClick();
    EXPECT_EQ(st().ReplicateCount, 24);
    EXPECT_TRUE(script.log.empty());
    // The 25th entry is refused with a message and the count stays at 24.
    f().Button13.UserClick();
    ASSERT_EQ(script.log.size(), 1u);
    EXPECT_NE(script.log[0].text.find("24 files"), std::string::npos);
    EXPECT_EQ(st().ReplicateCount, 24);

    f().Button1.UserClick();
    EXPECT_FALSE(f().PanelReplicates.Visible());
    EXPECT_EQ(st().ReplicateCount, 0);
    EXPECT_FALSE(st().CombineReplicates) << "a later Save results writes no replicate forms";
    for (const auto& name : st().ReplicateFiles) EXPECT_TRUE(name.empty());

    script.log.clear();
    // Above the cap on purpose: ticking the box has to report the limit and also put 99 into the
    // edit field.
    f().EditAnzRep.SetText("199");
    f().CheckBoxCombineReplicates.UserClick();
    ASSERT_EQ(script.log.size(), 1u);
    EXPECT_EQ(script.log[0].text, "Combining replicates allows you only 99 simulations of the null model");
    EXPECT_EQ(f().EditAnzRep.Text(), "99");
}

// Edited or cut count files are refused with a FileError, never another failure.
TEST_F(ReplicatesTest, EditedOrCutCountFilesAreRefusedCleanly) {
    SyntheticPlot a{"VB_a.rep"};
    a.count = Counts1;
    a.radMax = 3, a.simulations = 4;
    a.Write();
    const std::string good = ReadFile("VB_a.rep");
    // A fixed seed makes each run try the same edits, so a failure can be repeated.
    std::uint32_t seed = 99;
    // Steps a linear congruential generator, with unsigned overflow as the modulus, and scales the
    // result to 0 to n - 1 through the high half of a 64-bit product. The first step turns 99 into
    // 457903600, about 0.107 of the 32-bit range, so the first position lies about a tenth into
    // the file.
    const auto next = [&](std::uint32_t n) {
        seed = seed * 134775813u + 1;
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>(seed) * n) >> 32);
    };
    // Mostly characters that can belong to a number, so many edits still look like plausible data,
    // plus some that break a field or a line.
    const std::string alphabet = " -.0123456789e*x\n";
    // A cut behind this position removes only trailing white space, and the file may then still be
    // read as whole.
    const std::size_t lastChar = good.find_last_not_of(" \r\n");
    const CountFileData whole = ReadCountFileData("VB_a.rep");
    ASSERT_EQ(whole.Blocks(), 5);
    int cutsRefused = 0;
    for (int i = 0; i < 1000; ++i) {
        std::string t = good;
        // Lies between 0 and size - 1, so a cut drops at least one character and a cut at 0 leaves
        // an empty file.
        const std::size_t at = next(static_cast<std::uint32_t>(t.size()));
        const bool cut = next(2) != 0;
        if (!cut) t[at] = alphabet[next(static_cast<std::uint32_t>(alphabet.size()))];
        else t.resize(at);
        WriteFile("edited.rep", t);
        try {
            const CountFileData read = ReadCountFileData("edited.rep");
            // A cut file is taken only where a stopped run could have ended
            // it: whole blocks, each as written.
            if (cut && at <= lastChar) {
                ASSERT_LT(read.Blocks(), whole.Blocks()) << "cut at " << at << " read as a whole file:\n" << t;
                // Comparing every row catches a number cut short: 17 reduced to 1 still parses,
                // but must not be taken as a count.
                for (int b = 0; b < read.Blocks(); ++b)
                    for (int r = 0; r <= whole.radMax; ++r) {
                        const CountFileData::Row &x = read.blocks[b][r], &y = whole.blocks[b][r];
                        EXPECT_TRUE(x.area == y.area && x.count1 == y.count1 && x.count2 == y.count2)
                            << "cut at " << at << ", block " << b << ", class " << r;
                    }
            }
        } catch (const FileError& e) {
            EXPECT_NE(std::string(e.what()).find("edited.rep"), std::string::npos) << e.what();
            // Adds 1 for a cut and 0 for an edit, as the flag converts to an integer.
            cutsRefused += cut;
        } catch (const std::exception& e) {
            ADD_FAILURE() << "edit " << i << ": " << e.what() << "\n" << t;
            break;
        }
    }
    // About half of the 1000 rounds are cuts. This bound keeps the test from passing with a reader
    // that accepts nearly everything.
    EXPECT_GT(cutsRefused, 100);
}

// Pressing the pooling button on a freshly opened panel must give exactly one message and leave no
// result file behind.
TEST_F(ReplicatesTest, AnEmptyListIsRefused) {
    f().ButtonReplicate.UserClick();
    f().Button15.UserClick();
    ASSERT_EQ(script.log.size(), 1u);
    EXPECT_NE(script.log[0].text.find("empty"), std::string::npos);
    EXPECT_FALSE(fs::exists("out_name.res"));
}

}  // namespace
