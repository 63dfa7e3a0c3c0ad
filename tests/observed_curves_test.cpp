// The observed curves of the cluster fit: the data evaluated afresh for the
// fit's rmax, whatever ran before, with pattern 2 first when the model is
// about it; the score map leaves the grids readable; the fitted values drive
// the cluster null model.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "model/number_entry.h"
#include "support/app_test.h"

namespace {

struct ObservedCurvesTest : AppTest {
    void OpenPanel(const std::string& rmax) {
        if (!f().CheckBoxConfidence.Checked()) f().CheckBoxConfidence.UserClick();
        f().RadioButtonSCluster.UserClick();
        f().EditClusterRmax.UserType(rmax);
    }
    void SetRunRmax(int rmax) {
        f().ButtonRadMax.UserClick();
        f().EditRadmax.UserType(std::to_string(rmax));
        f().RadMaxOK.UserClick();
    }
    // g and L - r of the point-pattern run with the given method and rmax.
    std::vector<double> RunCurve(bool circle, int rmax) {
        if (f().CheckBoxConfidence.Checked()) f().CheckBoxConfidence.UserClick();
        (circle ? f().RadioButtonCircle : f().RadioButtonRing).UserClick();
        SetRunRmax(rmax);
        f().ButtonStart.UserClick();
        std::vector<double> c(rmax + 1, 0);
        for (int r = 1; r <= rmax; ++r) c[r] = circle ? st().ResultUni[r] : st().ResultUni[r] / st().Lambda1;
        return c;
    }
};

TEST_F(ObservedCurvesTest, CurvesForALargerRmaxDoNotDependOnEarlierSimulations) {
    ChooseExample("trees_clustered.dat");
    // A run with simulations and a small rmax first.
    f().CheckBoxConfidence.UserClick();
    SetRunRmax(5);
    f().ButtonStart.UserClick();
    ASSERT_GT(st().SimulationIndex, 0);
    OpenPanel("30");
    f().ButtonokCluster.UserClick();
    ASSERT_EQ(st().FitDataG.size(), 31u);
    const std::vector<double> g = st().FitDataG, l = st().FitDataL;
    EXPECT_EQ(st().RadMax, 30);
    EXPECT_GE(st().CellsPerRing.size(), 31u);

    // The same curves from point-pattern runs of a fresh program.
    app = std::make_unique<App>(MakeHeadlessHooks(script));
    f().FileListBox1.Refresh();
    ASSERT_TRUE(f().FileListBox1.UserSelect("trees_clustered.dat"));
    const std::vector<double> ring = RunCurve(false, 30), circle = RunCurve(true, 30);
    for (int r = 1; r <= 30; ++r) {
        EXPECT_DOUBLE_EQ(g[r], ring[r]) << r;
        EXPECT_DOUBLE_EQ(l[r], circle[r]) << r;
    }
    // A smaller rmax reuses the curves; a larger one computes them again.
    OpenPanel("30");
    f().ButtonokCluster.UserClick();
    f().EditClusterRmax.UserType("12");
    f().Button25.UserClick();
    EXPECT_EQ(st().Fit.FitRmaxComputed, 30);
    f().EditClusterRmax.UserType("40");
    f().Button25.UserClick();
    EXPECT_EQ(st().Fit.FitRmaxComputed, 40);
    EXPECT_EQ(f().LineSeries4.Count(), 40);
    EXPECT_EQ(f().EditSigmaMin.Text(), "0.0000") << "reading the settings again starts from the default ranges";
}

TEST_F(ObservedCurvesTest, PatternTwoModelsUseTheExchangedPatterns) {
    ChooseExample("trees_clustered.dat");
    OpenPanel("10");
    f().RadioButtonCluster2.UserClick();
    f().ButtonokCluster.UserClick();
    const std::vector<double> g22 = st().FitDataG;
    EXPECT_EQ(f().Editpat11.Text(), "7") << "the codes are back in the observed order";
    f().ButtonokCluster.UserClick();  // again: still pattern 2
    for (int r = 1; r <= 10; ++r) EXPECT_DOUBLE_EQ(st().FitDataG[r], g22[r]) << "second ok, r = " << r;
    f().Button38.UserClick();

    // g of pattern 2 from a run on the exchanged patterns.
    app = std::make_unique<App>(MakeHeadlessHooks(script));
    f().FileListBox1.Refresh();
    ASSERT_TRUE(f().FileListBox1.UserSelect("trees_clustered.dat"));
    f().CheckBoxExchangePattern.UserClick();
    const std::vector<double> ring = RunCurve(false, 10);
    for (int r = 1; r <= 10; ++r) EXPECT_DOUBLE_EQ(g22[r], ring[r]) << r;
}

TEST_F(ObservedCurvesTest, ExchangedPatternsComeFromTheTemporaryGrids) {
    ChooseExample("trees_clustered.dat");
    OpenPanel("10");
    f().RadioButtonCluster2.UserClick();
    f().ButtonokCluster.UserClick();
    const std::vector<double> g22 = st().FitDataG;
    // "Change patterns" checked while the panel is open: the temporary grids
    // hold pattern 2 as the first pattern, and the data file is not read.
    f().RadioButtonCluster1.UserClick();
    f().CheckBoxExchangePattern.UserClick();
    std::filesystem::rename("trees_clustered.dat", "moved.dat");
    script.log.clear();
    f().ButtonokCluster.UserClick();
    EXPECT_TRUE(script.log.empty()) << script.log.front().text;
    for (int r = 1; r <= 10; ++r) EXPECT_DOUBLE_EQ(st().FitDataG[r], g22[r]) << r;
}

// A matrix map wider than the 100 cells of the score map.
void WriteWideMap(const std::string& name, int nx, int ny) {
    std::ofstream out(name);
    out << "1 " << nx << " 1 " << ny << "\n";
    for (int x = 1; x <= nx; ++x) {
        for (int y = 1; y <= ny; ++y) out << (((x * 7 + y * 3) % 23 == 0 || (x % 10 < 2 && y % 9 < 2)) ? 7 : 0) << " ";
        out << "\n";
    }
}

TEST_F(ObservedCurvesTest, ApplyAndSaveIndexAfterAFitOnAWideGrid) {
    WriteWideMap("wide.dat", 130, 40);
    f().FileListBox1.Refresh();
    ASSERT_TRUE(f().FileListBox1.UserSelect("wide.dat"));
    f().ButtonStart.UserClick();  // the temporary grids that "Save index" reads
    OpenPanel("8");
    f().ButtonokCluster.UserClick();
    f().Button25.UserClick();
    ASSERT_EQ(st().Fit.FitHistoryCount, 1);
    EXPECT_EQ(st().GridNX, 130);
    ASSERT_GE(st().CellValue.size(), 131u);
    ASSERT_GE(st().CellValue[0].size(), 101u);
    for (const auto& layer : st().CellData) ASSERT_GE(layer.size(), 131u);
    script.log.clear();
    f().Button2.UserClick();  // "Apply"
    f().ButtonSaveIndex.UserClick();
    f().Edit1.UserType("scores");
    f().Button4.UserClick();
    EXPECT_TRUE(script.log.empty()) << script.log.front().text;
    EXPECT_TRUE(std::filesystem::exists("scores.txt") || std::filesystem::exists("scores.dat") ||
                std::filesystem::exists("scores.asc"));
}

TEST_F(ObservedCurvesTest, TheFittedThomasProcessDrivesTheNullModel) {
    ChooseExample("trees_clustered.dat");
    OpenPanel("15");
    f().ButtonokCluster.UserClick();
    f().Button25.UserClick();
    f().Button34.UserClick();
    f().EditClusterFitName.UserType("trees");
    f().Button16.UserClick();
    EXPECT_TRUE(std::filesystem::exists("trees.fit"));
    f().Button39.UserClick();  // "ok": the fitted parameters
    EXPECT_FALSE(f().PanelCluster.Visible());
    EXPECT_DOUBLE_EQ(st().ClusterSigma, TextToFloat(f().EditSigma.Text()));
    script.log.clear();
    f().ButtonStart.UserClick();
    EXPECT_EQ(st().NullModel, "cluster1");
    EXPECT_TRUE(script.log.empty()) << script.log.front().text;
    EXPECT_TRUE(std::filesystem::exists("Uni_confidence.dat"));
    ASSERT_EQ(f().Series5.Count(), st().RadMax);
    for (int r = 0; r < st().RadMax; ++r) EXPECT_LE(f().Series5.Points()[r].y, f().Series6.Points()[r].y) << r;
}

// Names in the file "Bad/name" are refused before anything is written.
TEST_F(ObservedCurvesTest, AReportNameWithAFolderIsRefused) {
    ChooseExample("trees_clustered.dat");
    OpenPanel("10");
    f().ButtonokCluster.UserClick();
    f().Button25.UserClick();
    f().Button34.UserClick();
    f().EditClusterFitName.UserType("../trees");
    script.log.clear();
    f().Button16.UserClick();
    ASSERT_EQ(script.log.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists("../trees.fit"));
    EXPECT_TRUE(f().PanelSaveResultsFitNS.Visible());
}

}  // namespace
