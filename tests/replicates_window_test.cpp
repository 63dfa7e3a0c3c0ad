// Replicate plots through the window as a user pools them: two plots run with
// "Combine replicates" and saved, listed in the replicates panel and pooled;
// the results are checked against a pooling of the saved count files done here.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/pascal.h"
#include "support/app_test.h"

namespace {

namespace fs = std::filesystem;

// A count file as saved: line 1 and the rows [s][r] = {area, count1, count2}.
struct Counts {
    // The rows run from s = 0 to sims and from r = 0 to radMax, both ends included. The tests
    // below take row 0 as the observed data and rows 1 to sims as the simulations.
    int radMax = 0, sims = 0;
    double n1 = 0, n2 = 0, area = 0;
    std::vector<std::vector<std::array<std::int64_t, 3>>> rows;
};

// Fills the rows by loop position, so the file must list all distances of s = 0 first, then those
// of s = 1, and so on. Nothing is thrown on a missing file; the tests notice through their checks
// of sims and radMax or of the values.
Counts ReadCounts(const std::string& name) {
    std::ifstream in(name);
    Counts c;
    std::string rest;
    in >> c.radMax >> c.sims >> c.n1 >> c.n2 >> c.area;
    // Drops what follows the fifth number on the first line, so that text there cannot stop the
    // extraction of the rows.
    std::getline(in, rest);
    // One block more than there are simulations: 19 simulations give 20 blocks, and radMax 10
    // would give 11 distances in each.
    c.rows.assign(c.sims + 1, std::vector<std::array<std::int64_t, 3>>(c.radMax + 1));
    for (int s = 0; s <= c.sims; ++s)
        for (int r = 0; r <= c.radMax; ++r) {
            // The two leading numbers of a row are read only to step over them; they are not
            // compared with s and r.
            int ss, rr;
            in >> ss >> rr >> c.rows[s][r][0] >> c.rows[s][r][1] >> c.rows[s][r][2];
        }
    return c;
}

// The table of a result file: per row the numbers after the distance and marks.
std::vector<std::vector<double>> Table(const std::string& file) {
    std::ifstream in(file);
    std::vector<std::vector<double>> rows;
    std::string line;
    // Reads up to and including the heading line. Without such a heading the loop uses up the file
    // and the table comes back empty, which the size checks in the tests catch.
    while (std::getline(in, line) && line.rfind(" Scale r r", 0) != 0) {
    }
    while (std::getline(in, line)) {
        std::istringstream l(line);
        int r;
        std::string m1, m2;
        // The first line that does not start with an integer and two further words ends the table,
        // so text after it is not taken for rows.
        if (!(l >> r >> m1 >> m2)) break;
        std::vector<double> v;
        for (double x; l >> x;) v.push_back(x);
        rows.push_back(v);
    }
    return rows;
}

struct ReplicatesWindowTest : AppTest {
    void SetUp() override {
        AppTest::SetUp();
        ChooseExample("trees_clustered.dat");
        // A second plot of the same design: the first one transposed.
        std::ifstream in("trees_clustered.dat");
        std::string header;
        std::getline(in, header);
        std::vector<std::vector<int>> m(60, std::vector<int>(60));
        for (auto& row : m)
            for (int& v : row) in >> v;
        std::ofstream out("trees_second.dat");
        out << header << "\n";
        for (int x = 0; x < 60; ++x) {
            for (int y = 0; y < 60; ++y) out << m[y][x] << (y < 59 ? " " : "\n");
        }
    }
    // One plot: its run with confidence limits and "Combine replicates", saved as `name`.
    void RunAndSave(const std::string& data, const std::string& name, bool randomLabelling) {
        f().FileListBox1.Refresh();
        ASSERT_TRUE(f().FileListBox1.UserSelect(data));
        if (!f().CheckBoxConfidence.Checked()) f().CheckBoxConfidence.UserClick();
        if (!f().CheckBoxCombineReplicates.Checked()) f().CheckBoxCombineReplicates.UserClick();
        if (randomLabelling) f().RadioButtonSSubSample.UserClick();
        f().EditAnzRep.SetText("19");
        f().ButtonStart.UserClick();
        f().ButtonSaveResultsPP.UserClick();
        ASSERT_TRUE(f().CheckBoxCombinePlots.Checked());
        f().EditResultsNamePP.SetText(name);
        f().ButtonOKResultsPP.UserClick();
        for (const auto& b : script.log) ADD_FAILURE() << b.caption << "|" << b.text;
        script.log.clear();
    }
    // "Load Settings for Example" on a pooled result in a fresh window that
    // has a data file of its own: one message, and the window stays as it was.
    void ExpectPooledResultRefused(const std::string& pooled) {
        app = std::make_unique<App>(MakeHeadlessHooks(script));
        script.log.clear();
        f().FileListBox1.Refresh();
        ASSERT_TRUE(f().FileListBox1.UserSelect("trees_second.dat"));
        const auto window = [&] {
            std::vector<std::string> v{f().FileListBox1.FileName(), f().EditAnzRep.Text(), st().AnalysisMode};
            for (const Control* c : f().AllControls()) {
                if (auto* b = dynamic_cast<const CheckBox*>(c)) v.push_back(c->Name() + (b->Checked() ? "+" : "-"));
                if (auto* r = dynamic_cast<const RadioButton*>(c)) v.push_back(c->Name() + (r->Checked() ? "+" : "-"));
            }
            return v;
        };
        const auto before = window();
        f().ButtonExample.UserClick();
        ASSERT_TRUE(f().FileListBoxExample.UserSelect(pooled));
        f().Button11.UserClick();
        ASSERT_EQ(script.log.size(), 1u);
        EXPECT_NE(script.log[0].text.find("pooled result of the replicate plots"), std::string::npos)
            << script.log[0].text;
        EXPECT_TRUE(f().PanelExample.Visible());
        EXPECT_EQ(window(), before);
        script.log.clear();
        f().ButtonStart.UserClick();
        for (const auto& b : script.log) ADD_FAILURE() << b.caption << "|" << b.text;
        EXPECT_EQ(st().DataFileName, "trees_second.dat");
    }
    void ListInPanel(const std::vector<std::string>& names) {
        for (const std::string& n : names) {
            ASSERT_TRUE(f().FileListBox2.UserSelect(n)) << n;
            f().Button13.UserClick();
        }
    }
};

TEST_F(ReplicatesWindowTest, TwoSavedPlotsArePooledInThePanel) {
    RunAndSave("trees_clustered.dat", "site1", false);
    RunAndSave("trees_second.dat", "site2", false);

    f().ButtonReplicate.UserClick();
    const auto& items = f().FileListBox2.Items();
    EXPECT_NE(std::find(items.begin(), items.end(), "site1.rep"), items.end());
    EXPECT_NE(std::find(items.begin(), items.end(), "site2.rep"), items.end());
    ListInPanel({"site1.rep", "site2.rep"});
    EXPECT_EQ(f().EditRep2.Text(), "site2.rep");
    f().EditFinalRep.SetText("both");
    f().Button15.UserClick();
    for (const auto& b : script.log) ADD_FAILURE() << b.caption << "|" << b.text;

    const Counts a = ReadCounts("site1.rep"), b = ReadCounts("site2.rep");
    ASSERT_EQ(a.sims, 19);
    ASSERT_EQ(a.radMax, b.radMax);
    const bool ring = st().MethodName == "V-B";
    ASSERT_TRUE(ring) << "the design's start method";
    const auto table = Table("out_both.res");
    ASSERT_EQ(static_cast<int>(table.size()), a.radMax + 1);
    std::ifstream conf("Uni_conf_rep.dat");
    std::vector<std::vector<double>> confRows(19, std::vector<double>(a.radMax));
    for (auto& row : confRows)
        for (double& v : row) conf >> v;
    for (int r = 0; r <= a.radMax; ++r) {
        SCOPED_TRACE(r);
        const auto pooled = [&](int s, int k) {
            const double area = double(a.rows[s][r][0] + b.rows[s][r][0]);
            return area > 0 ? double(a.rows[s][r][k] + b.rows[s][r][k]) / area : 0.0;
        };
        double lo = 1e9, hi = -1e9;
        for (int s = 1; s <= 19; ++s) {
            lo = std::min(lo, pooled(s, 1)), hi = std::max(hi, pooled(s, 1));
            if (r >= 1) EXPECT_NEAR(confRows[s - 1][r - 1], pooled(s, 1), 6e-7);
        }
        EXPECT_NEAR(table[r][0], pooled(0, 1), 6e-8);
        EXPECT_NEAR(table[r][1], lo, 6e-8);
        EXPECT_NEAR(table[r][2], hi, 6e-8);
        EXPECT_NEAR(table[r][3], pooled(0, 2), 6e-7);
        EXPECT_NEAR(st().ResultUni[r], pooled(0, 1), 1e-12) << "the charts show the pooled curve";
    }
    EXPECT_EQ(f().Series1.Count() > 0, true);
    const std::string res = ReadFile("out_both.res");
    EXPECT_NE(res.find("namely:\nsite1.rep\nsite2.rep\n"), std::string::npos);
    EXPECT_NE(res.find("rectangular areas contains " + FormatReal(a.area + b.area, 4, 0)), std::string::npos);

    // "Save results" of the pooled result: its result file, and no count file
    // of one plot under the pooled name.
    f().ButtonSaveResultsPP.UserClick();
    ASSERT_TRUE(f().CheckBoxCombinePlots.Checked());
    f().EditResultsNamePP.SetText("pooled");
    f().ButtonOKResultsPP.UserClick();
    ASSERT_EQ(script.log.size(), 1u);
    EXPECT_EQ(script.log[0].text,
              "The pooled result was saved as \"pooled.res\". A pooled result cannot be combined with other plots "
              "again, so no count file was saved: to pool more plots, list their count files together with those "
              "of these plots.");
    EXPECT_EQ(Table("pooled.res"), table);
    EXPECT_FALSE(fs::exists("pooled.rep"));
    EXPECT_FALSE(f().PanelSaveRPP.Visible());

    ExpectPooledResultRefused("out_both.res");
}

TEST_F(ReplicatesWindowTest, TwoSavedRandomLabellingPlotsAreJoined) {
    RunAndSave("trees_clustered.dat", "site1", true);
    RunAndSave("trees_second.dat", "site2", true);

    f().ButtonReplicate.UserClick();
    f().Button35.UserClick();  // only the order-1 files
    for (const std::string& n : f().FileListBox2.Items()) EXPECT_NE(n.find("_1.rep"), std::string::npos) << n;
    ListInPanel({"site1_1.rep", "site2_1.rep"});
    f().Button30.UserClick();
    ASSERT_EQ(script.log.size(), 1u);
    EXPECT_NE(script.log[0].text.find("To save results"), std::string::npos);

    // The joined files against sums of the saved files.
    for (int order = 1; order <= 2; ++order) {
        const std::string o = std::to_string(order);
        const Counts a = ReadCounts("site1_" + o + ".rep"), b = ReadCounts("site2_" + o + ".rep");
        const Counts j = ReadCounts("RL_join_" + o + ".rlb");
        EXPECT_EQ(j.n1, a.n1 + b.n1);
        EXPECT_EQ(j.n2, a.n2 + b.n2);
        EXPECT_EQ(j.area, a.area + b.area);
        for (int s = 0; s <= 19; ++s)
            for (int r = 0; r <= j.radMax; ++r)
                for (int k = 0; k < 3; ++k) ASSERT_EQ(j.rows[s][r][k], a.rows[s][r][k] + b.rows[s][r][k]);
    }
    // The pair g12 of the pooled observed data.
    const Counts j1 = ReadCounts("RL_join_1.rlb");
    const auto table = Table("out_name.res");
    ASSERT_EQ(static_cast<int>(table.size()), j1.radMax + 1);
    for (int r = 0; r <= j1.radMax; ++r) {
        const double a1 = double(j1.rows[0][r][0]);
        const float g11 = a1 > 0 ? static_cast<float>((j1.area / j1.n1) * j1.rows[0][r][1] / a1) : 0.0f;
        const float g12 = a1 > 0 ? static_cast<float>((j1.area / j1.n2) * j1.rows[0][r][2] / a1) : 0.0f;
        EXPECT_NEAR(table[r][0], g11, 6e-7) << r;
        EXPECT_NEAR(table[r][3], g12, 6e-6) << r;
    }
    EXPECT_EQ(st().ReplicateFiles[0], "site1_2.rep");
    EXPECT_TRUE(f().PanelRandomLabeling.Visible());

    // Another pair chosen in the panel is shown for the joined plots, not the first plot alone.
    ASSERT_TRUE(f().CheckBoxCombineReplicates.Checked());
    f().RadioButtonRL21.UserClick();
    f().Button28.UserClick();  // "ok" of the pair panel
    const Counts j2 = ReadCounts("RL_join_2.rlb");
    for (int r = 0; r <= j2.radMax; ++r) {
        const double a2 = double(j2.rows[0][r][0]);
        const float g22 = a2 > 0 ? static_cast<float>((j2.area / j2.n1) * j2.rows[0][r][1] / a2) : 0.0f;
        EXPECT_NEAR(st().ResultUni[r], g22, 1e-6) << r;
    }

    // "Save results" keeps the joined counts under the name, not those of the
    // first plot; listed alone later, they give the same joined files.
    script.log.clear();
    f().ButtonSaveResultsPP.UserClick();
    ASSERT_TRUE(f().CheckBoxCombinePlots.Checked());
    f().EditResultsNamePP.SetText("joined");
    f().ButtonOKResultsPP.UserClick();
    for (const auto& b : script.log) ADD_FAILURE() << b.caption << "|" << b.text;
    for (int order = 1; order <= 2; ++order) {
        const std::string o = std::to_string(order);
        EXPECT_EQ(ReadFile("joined_" + o + ".rep"), ReadFile("RL_join_" + o + ".rlb") + "\n") << o;
    }
    const Counts saved = ReadCounts("joined_1.rep");
    EXPECT_EQ(saved.n1, ReadCounts("site1_1.rep").n1 + ReadCounts("site2_1.rep").n1);
    const std::string joined1 = ReadFile("RL_join_1.rlb"), joined2 = ReadFile("RL_join_2.rlb");
    f().ButtonReplicate.UserClick();
    ListInPanel({"joined_1.rep"});
    script.answers = {IDYES};  // the joined result of before is replaced
    f().Button30.UserClick();
    ASSERT_EQ(script.log.size(), 2u) << script.log.back().text;
    EXPECT_EQ(script.log[0].text, "\"out_name.res\" exists. Replace it?");
    EXPECT_NE(script.log[1].text.find("To save results"), std::string::npos) << script.log[1].text;
    EXPECT_EQ(ReadCounts("RL_join_1.rlb").rows, j1.rows);
    EXPECT_EQ(ReadCounts("RL_join_2.rlb").rows, j2.rows);
    EXPECT_EQ(ReadFile("RL_join_1.rlb"), joined1);
    EXPECT_EQ(ReadFile("RL_join_2.rlb"), joined2);

    ExpectPooledResultRefused("out_name.res");
}

// The series of both result charts as drawn: per series its points.
std::vector<std::vector<std::pair<double, double>>> Drawn(TForm1& f) {
    std::vector<std::vector<std::pair<double, double>>> all;
    for (const Series* s : {&f.Series1, &f.Series5, &f.Series6, &f.LineSeries1, &f.Series7, &f.Series8}) {
        all.emplace_back();
        for (const auto& p : s->Points()) all.back().push_back({p.x, p.y});
    }
    return all;
}

// Plots of rmax 30 and 25 pooled over r = 0..25: switching the screen layout
// draws the same pooled curves and envelopes on the other screen.
TEST_F(ReplicatesWindowTest, ALayoutSwitchRedrawsThePooledCurves) {
    {
        // A third plot: the first 50 x 50 cells, so rmax 25.
        std::ifstream in("trees_clustered.dat");
        std::string header;
        std::getline(in, header);
        std::ofstream out("trees_small.dat");
        out << "1 50 1 50\n";
        for (int x = 0; x < 60; ++x)
            for (int y = 0; y < 60; ++y) {
                int v;
                in >> v;
                if (x < 50 && y < 50) out << v << (y < 49 ? " " : "\n");
            }
    }
    RunAndSave("trees_clustered.dat", "site1", false);
    ASSERT_EQ(st().RadMax, 30);
    RunAndSave("trees_small.dat", "site2", false);
    ASSERT_EQ(st().RadMax, 25);

    f().ButtonReplicate.UserClick();
    ListInPanel({"site1.rep", "site2.rep"});
    f().Button15.UserClick();
    ASSERT_EQ(script.log.size(), 1u);
    EXPECT_EQ(script.log[0].caption, " You did not use always the same maximal radius rmax ");
    ASSERT_EQ(st().RadMax, 25);
    const auto pooled = Drawn(f());
    for (const auto& series : pooled) EXPECT_EQ(series.size(), 25u) << "r = 1..25";
    EXPECT_EQ(pooled[0][24].second, st().ResultUni[25]);

    for (RadioButton* screen : {&f().RadioButtonSmallScreen, &f().RadioButtonLargeScreen}) {
        SCOPED_TRACE(screen->Name());
        screen->UserClick();
        EXPECT_EQ(Drawn(f()), pooled);
    }
    EXPECT_EQ(f().PlotCorrelation.Width(), 420) << "2 x 400 - the map's 380";
}

// Restoring or pooling during a run would change the data under it: the
// buttons do nothing until the run has ended.
TEST_F(ReplicatesWindowTest, RestoreAndPoolingWaitForTheRun) {
    RunAndSave("trees_clustered.dat", "site1", false);
    f().ButtonReplicate.UserClick();
    ListInPanel({"site1.rep"});
    f().ButtonExample.UserClick();
    ASSERT_TRUE(f().FileListBoxExample.UserSelect("site1.res"));
    int turns = 0;
    // Called while the run is going on. The buttons are clicked on the first turn only, but every
    // turn is counted, so the check below shows that the clicks really happened during a run.
    script.onTurn = [&](int) {
        if (turns++ > 0) return;
        f().Button11.UserClick();
        f().Button15.UserClick();
        f().Button30.UserClick();
    };
    // Differs from the 19 simulations stored in site1.res, so a restore that slipped through would
    // show in the edit and in SimulationCount.
    f().EditAnzRep.SetText("3");
    f().ButtonStart.UserClick();
    EXPECT_GT(turns, 0);
    for (const auto& b : script.log) ADD_FAILURE() << b.caption << "|" << b.text;
    EXPECT_FALSE(fs::exists("out_name.res"));
    EXPECT_EQ(f().EditAnzRep.Text(), "3") << "no restore of the 19 simulations of site1.res ran";
    EXPECT_EQ(st().SimulationCount, 3);
}

}  // namespace
