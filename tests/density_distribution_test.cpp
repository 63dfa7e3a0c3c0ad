// The density-distribution window: classes, expected counts, axes, ".dis" file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "support/temp_dir.h"
#include "model/app.h"

namespace {

// Hands class counts and a mean to the density window, then checks the observed and Poisson
// series, the axes and the saved ".dis" table. Save walks through the panel as a user would and
// returns the file's text, or an empty string when no regular file resulted. The App is created
// after the base set-up and destroyed before the base tear-down. Each test gets a new fixture, so
// counts starts at zero.
struct DensityWindowTest : TempDirTest {
    void SetUp() override {
        TempDirTest::SetUp();
        app = std::make_unique<App>(MakeHeadlessHooks(script));
    }
    void TearDown() override {
        app.reset();
        TempDirTest::TearDown();
    }
    TFormDensityDistribution& w() { return *app->FormDensityDistribution; }
    std::string Save(const std::string& name) {
        w().ButtonSaveResultsPP.UserClick();
        EXPECT_TRUE(w().PanelSaveRPP.Visible());
        w().EditResultsNamePP.SetText(name);
        w().ButtonOKResultsPP.UserClick();
        return std::filesystem::is_regular_file(name + ".dis") ? ReadFile(name + ".dis") : "";
    }
    HeadlessScript script;
    std::unique_ptr<App> app;
    int counts[601] = {};
};

TEST_F(DensityWindowTest, ObservedAgainstPoissonWithRoundedFile) {
    // The counts add up to 20, so with mean 1 the expected values are 20/e = 7.3576 for classes 0
    // and 1 and half that, 3.6788, for class 2. The file rounds them to 7, 7 and 4, and the left
    // axis ends at 1.1 times the largest count.
    counts[0] = 5, counts[1] = 10, counts[2] = 5;
    w().ShowDistribution(counts, 1.0);
    EXPECT_TRUE(w().PlotDistribution.Visible());
    ASSERT_EQ(w().Series3.Count(), 3);
    EXPECT_NEAR(w().Series3.Points()[0].y, 7.3576, 1e-4);
    EXPECT_NEAR(w().Series3.Points()[1].y, 7.3576, 1e-4);
    EXPECT_NEAR(w().Series3.Points()[2].y, 3.6788, 1e-4);
    EXPECT_EQ(w().Series1.Points()[1].y, 10);
    EXPECT_DOUBLE_EQ(w().PlotDistribution.LeftAxis.maximum, 11.0);
    EXPECT_DOUBLE_EQ(w().PlotDistribution.LeftAxis.increment, 2.0);
    EXPECT_DOUBLE_EQ(w().PlotDistribution.BottomAxis.maximum, 2.0);
    EXPECT_EQ(Save("hom"), "   0      5      7\n   1     10      7\n   2      5      4\n");
    EXPECT_FALSE(w().PanelSaveRPP.Visible());
}

TEST_F(DensityWindowTest, OnlyClassesUpToTheLastNonEmptyOneAreShownAndWritten) {
    // All empty: one class.
    w().ShowDistribution(counts, 3.0);
    EXPECT_EQ(w().Series1.Count(), 1);
    EXPECT_EQ(Save("empty"), "   0      0      0\n");
    // Classes past 1 stay out although Poisson(50) puts its mass there.
    counts[0] = 2, counts[1] = 1;
    // The expected numbers are scaled by the total of 3, and 3 * exp(-50) rounds to 0 in the file.
    w().ShowDistribution(counts, 50.0);
    EXPECT_EQ(w().Series3.Count(), 2);
    EXPECT_EQ(Save("tail"), "   0      2      0\n   1      1      0\n");
    // lambda 0 (no points): nothing is expected, nothing breaks.
    w().ShowDistribution(counts, 0.0);
    // The expected series is flat here, so the axis top comes from the largest observed count, 2.
    EXPECT_EQ(w().Series3.Points()[0].y, 0.0);
    EXPECT_DOUBLE_EQ(w().PlotDistribution.LeftAxis.maximum, 1.1 * 2);
}

TEST_F(DensityWindowTest, RefusedNamesAndUnwritableFiles) {
    counts[0] = 1;
    w().ShowDistribution(counts, 1.0);
    Save("../outside");
    ASSERT_EQ(script.log.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists("../outside.dis"));
    EXPECT_TRUE(w().PanelSaveRPP.Visible()) << "the user may type another name";
    // A folder of that name makes opening the file fail whatever the user's rights are. The log is
    // not emptied in between, so this message is the second entry.
    std::filesystem::create_directory("taken.dis");
    Save("taken");
    ASSERT_EQ(script.log.size(), 2u);
    EXPECT_NE(script.log[1].text.find("taken.dis"), std::string::npos);
}

TEST(DistributionLnFactorial, ExactBelowThirteenStirlingInFullPrecisionAbove) {
    EXPECT_NEAR(static_cast<double>(DistributionLnFactorial(5)), std::log(120.0), 1e-12);
    EXPECT_NEAR(static_cast<double>(DistributionLnFactorial(0)), 0.0, 1e-12);
    // The wanted value is Stirling's formula without its 1/(12n) term, about 0.0042 below the true
    // ln 20!. An exact logarithm would therefore fail this tolerance.
    EXPECT_NEAR(static_cast<double>(DistributionLnFactorial(20)),
                20.5 * std::log(20.0) - 20 + 0.5 * std::log(6.283185307179586), 1e-12);
    EXPECT_NEAR(static_cast<double>(DistributionPoisson(2, 1.0)), std::exp(-1.0) / 2, 1e-12);
}

}  // namespace
