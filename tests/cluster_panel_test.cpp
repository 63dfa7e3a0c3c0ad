// The cluster panel through the window model: the fit of an example file,
// zoom and history, the guards during a scan, and the fitted null model.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "support/app_test.h"
#include "model/number_entry.h"

namespace {

struct ClusterPanelTest : AppTest {
    template <class Box>
    static void SetQuietly(Box& box, bool checked) {
        auto handler = box.OnClick;
        box.OnClick = nullptr;
        box.SetChecked(checked);
        box.OnClick = handler;
    }
    std::vector<std::string> Boxes() const {
        std::vector<std::string> t;
        for (const auto& b : script.log) t.push_back(b.text);
        return t;
    }
    // The example, "Cluster process" on its tab, "ok" of the null-model group.
    void OpenAndTakeModel(const std::string& example = "trees_clustered.dat") {
        ChooseExample(example);
        f().CheckBoxConfidence.UserClick();
        RadioButton& cluster = f().PanelNMStandard.Visible() ? f().RadioButtonSCluster : f().RadioButtonMCluster;
        cluster.UserClick();
        ASSERT_TRUE(f().PanelCluster.Visible());
        f().ButtonokCluster.UserClick();
    }
};

TEST_F(ClusterPanelTest, FitsTheClusteredExample) {
    OpenAndTakeModel();
    EXPECT_EQ(f().LineSeries4.Count(), 50);  // g from 1 to the panel's rmax
    EXPECT_EQ(f().LineSeries9.Count(), 50);
    EXPECT_TRUE(f().GroupBoxParameterRanges.Showing());
    f().Button25.UserClick();
    EXPECT_TRUE(f().GroupBoxFittedParameters.Showing());
    EXPECT_EQ(st().Fit.FitHistoryCount, 1);
    EXPECT_EQ(f().EditSigmaMin.Text(), "0.0000");
    const double sigma = TextToFloat(f().EditSigma.Text());
    EXPECT_GT(sigma, 0.5);
    EXPECT_LT(sigma, 10);
    EXPECT_TRUE(std::isfinite(st().Fit.ErrorSurfaceMin));
    EXPECT_EQ(f().Series11.Count(), 50);
    EXPECT_EQ(st().AnalysisMode, "pp");
    EXPECT_FALSE(st().RunInProgress);
    EXPECT_TRUE(std::filesystem::exists("temp.fit"));
}

TEST_F(ClusterPanelTest, ClusterProcessOpensThePanelUnlessThePatternsAreExchanged) {
    ChooseExample("trees_clustered.dat");
    f().CheckBoxConfidence.UserClick();
    f().EditRadmax.UserType("17");
    SetQuietly(f().CheckBoxExchangePattern, true);
    f().RadioButtonSCluster.UserClick();
    ASSERT_EQ(Boxes(), std::vector<std::string>{"This null model is not valid if the patterns are exchanged!"});
    EXPECT_FALSE(f().CheckBoxExchangePattern.Checked());
    EXPECT_FALSE(f().PanelCluster.Visible());
    f().RadioButtonS12Random.UserClick();
    f().RadioButtonSCluster.UserClick();
    EXPECT_EQ(script.log.size(), 1u);
    EXPECT_TRUE(f().PanelCluster.Showing());
    EXPECT_TRUE(f().GroupBoxNullmodels.Showing());
    EXPECT_FALSE(f().GroupBoxParameterRanges.Visible());
    EXPECT_EQ(f().EditClusterRmax.Text(), "17");
    EXPECT_TRUE(f().RadioButtonSCluster.Checked());
}

}  // namespace
