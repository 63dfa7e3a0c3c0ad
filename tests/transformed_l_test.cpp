// The memory removal of the L curves on numbers worked out by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/transformed_l.h"
#include "model/app.h"

namespace {

struct TransformedLTest : ::testing::Test {
    HeadlessScript script;
    App app{MakeHeadlessHooks(script)};
    TForm1& f = *app.Form1;
    State& st = app.st;

    void SetUp() override {
        st.RadMax = 3;
        // Envelopes at r* = 1 meet in the midpoint 1 (univariate) and 0.5 (bivariate).
        st.ResultUni = {0, 3, 3, 3, 0};
        st.EnvelopeArray1 = {0, -2, 0, 0};
        st.EnvelopeArray2 = {0, 4, -1.5, 0};
        st.ResultBi = {0.5, 0.5, 0.5, 0.5};
        st.EnvelopeArray3 = {0, 0, 0, 0};
        st.EnvelopeArray4 = {1, 1, 1, 1};
    }
};

TEST(TransformLCurve, StartsAtTheMidpointAndKeepsItsOwnIncrease) {
    // X/c = (r* + m)^2 - (r* + C(r*))^2 + (r + C(r))^2, with r* = 1 and m = 1.
    const std::vector<double> curve = {9, 3, 3, 3, -3};
    std::vector<double> out(5, 7.0);
    TransformLCurve(curve, 1, 3, 1.0, out);
    EXPECT_EQ(out[0], 7.0) << "below r* the output is left alone";
    EXPECT_NEAR(out[1], 1.0, 1e-12);
    EXPECT_NEAR(out[2], std::sqrt(13.0) - 2, 1e-12);
    EXPECT_NEAR(out[3], std::sqrt(24.0) - 3, 1e-12);
    EXPECT_EQ(out[4], 7.0);

    // X below 0 gives the negative root: 4 - 25 + 0.25 = -20.75.
    const std::vector<double> steep = {0, 4, -1.5};
    std::vector<float> env(3);
    TransformLCurve(steep, 1, 2, 1.0, env);
    EXPECT_NEAR(env[2], -std::sqrt(20.75) - 2, 1e-5);

    // r* = 0 shifts the curve to start at the midpoint at 0.
    TransformLCurve(curve, 0, 1, 0.0, out);
    EXPECT_NEAR(out[0], 0.0, 1e-12);
    EXPECT_NEAR(out[1], -std::sqrt(65.0) - 1, 1e-12);  // 0 - 81 + 16
}

TEST_F(TransformedLTest, RemoveStoresAndPlotsUnderTheCircleMethod) {
    f.RadioButtonCircle.SetChecked(true);
    f.Edit8.SetText("1");
    f.ButtonRemoveMemory.UserClick();
    EXPECT_TRUE(script.log.empty());
    EXPECT_EQ(st.BiasScale, 1);
    ASSERT_GE(st.Stat11Trans.size(), 4u);
    EXPECT_EQ(st.Stat11Trans[0], 0);
    EXPECT_NEAR(st.Stat11Trans[1], 1.0, 1e-12);
    EXPECT_NEAR(st.Stat11Trans[3], std::sqrt(24.0) - 3, 1e-12);
    // A constant L12 of 0.5 equal to its midpoint is its own transform.
    for (int r = 1; r <= 3; ++r) EXPECT_NEAR(st.Stat12Trans[r], 0.5, 1e-12) << r;
    EXPECT_EQ(st.Stat12Trans[0], 0);

    ASSERT_EQ(f.Series17.Count(), 3);
    EXPECT_EQ(f.Series17.Points()[0].x, 1);
    EXPECT_EQ(f.Series18.Count(), 3);
    ASSERT_EQ(f.Series5.Count(), 3);  // upper envelope
    EXPECT_NEAR(f.Series5.Points()[1].y, -std::sqrt(20.75) - 2, 1e-5);
    EXPECT_NEAR(f.Series6.Points()[0].y, 1.0, 1e-6);  // lower envelope starts at m
    EXPECT_EQ(f.Series19.Count(), 3);
    EXPECT_EQ(f.Series7.Count(), 3);
    EXPECT_EQ(f.Series8.Count(), 3);
    EXPECT_GT(script.turns, 0);
}

TEST_F(TransformedLTest, RingMethodStoresWithoutPlotting) {
    f.Edit8.SetText("1");
    f.ButtonRemoveMemory.UserClick();
    EXPECT_NEAR(st.Stat11Trans[2], std::sqrt(13.0) - 2, 1e-12);
    EXPECT_EQ(f.Series17.Count(), 0);
    EXPECT_EQ(f.Series5.Count(), 0);
}

TEST_F(TransformedLTest, ScaleOutsideTheCurvesOrNoCurvesIsRefused) {
    for (const char* text : {"4", "-1"}) {
        script.log.clear();
        f.Edit8.SetText(text);
        f.ButtonRemoveMemory.UserClick();
        ASSERT_EQ(script.log.size(), 1u) << text;
        EXPECT_EQ(script.log[0].text, "Give a scale r between 0 and 3.");
        EXPECT_EQ(st.BiasScale, 0);
    }
    script.log.clear();
    st.EnvelopeArray4.clear();
    f.Edit8.SetText("2");
    f.ButtonRemoveMemory.UserClick();
    ASSERT_EQ(script.log.size(), 1u);
    EXPECT_EQ(st.BiasScale, 0);
    EXPECT_TRUE(st.Stat11Trans.empty());
}

}  // namespace
