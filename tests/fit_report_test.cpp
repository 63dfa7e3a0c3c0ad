// The fit report: a report of our own making, line by line, with every number
// field at its width and number of decimals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>

#include "cluster/cluster_models.h"
#include "cluster/fit_report.h"
#include "data/result_file.h"
#include "support/app_test.h"
#include "ui/cluster_fit_view.h"

namespace {

// Sets up one fixed fit in the State and the form, then checks the report text line by line, so a
// changed width, decimal, blank line or order shows up. Each test calls Arrange first, because the
// report draws on both the state and the edits that it fills. GoldenReport goes through the
// written file, while the other two tests take the text from ClusterFitReportText directly.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    // getline gives no extra entry for a newline at the end, so the last element is the last real
    // line: "a\n\nb\n" becomes "a", "", "b".
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// Index of the first line that starts with `prefix`.
std::size_t Find(const std::vector<std::string>& lines, const std::string& prefix) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind(prefix, 0) == 0) return i;
    // A nonfatal failure: the test goes on with index 0, so later mismatches can follow from this
    // one.
    ADD_FAILURE() << "no line " << prefix;
    return 0;
}

std::string F(const char* fmt, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

struct FitReportTest : AppTest {
    void Arrange() {
        State& s = st();
        s.NullModel = "cluster1";
        s.RadMax = 2;
        s.FitErrorFactor = 1;
        s.FitDataL = {0, 0.5, 0.75};
        s.FitDataG = {0, 3.25, 2.125};
        ClusterFitState& fit = s.Fit;
        fit.FitR0 = 1;
        // Chosen to agree with FitDataL[1]: sqrt(K / pi) - r0 = 1.5 - 1 = 0.5. GoldenReport passes
        // the same product as 3.1415 * 2.25, so change both together.
        fit.KObsR0 = 3.1415 * 1.5 * 1.5;
        fit.BestSigma = 1.5;
        fit.BestRoh = 0.002;
        fit.ErrorSurfaceMin = 0.0125;
        // Both axes count from 1: i gives sigma 0.5 to 50, j gives roh 0.0001 to 0.01. The fill of
        // 1 lies far above the limit E = 0.025, so just the cells set below can be accepted.
        for (int i = 1; i <= 100; ++i) {
            fit.FitSigmaValues[i] = 0.5 * i;
            fit.FitRohValues[i] = 0.0001 * i;
            for (int j = 1; j <= 100; ++j) s.ErrorSurface[i][j] = 1;
        }
        // Cells (1,1) and (3,2) are accepted, which gives sigma 0.5 to 1.5 and 100*roh 0.01 to
        // 0.02. Accepting (2,3) as well would stretch the second range to 0.03.
        s.ErrorSurface[1][1] = 0.0125f;
        s.ErrorSurface[2][3] = 0.025f;  // not below E
        s.ErrorSurface[3][2] = 0.02f;
        FitHistoryEntry e{1, 20, 0.00005, 0.005, 1, 2, 0.5, 1, 1.5, 0.002, 17.68, 0.0125, 3};
        fit.FitHistory[1] = e;
        e.SigmaMax = 123.456;  // wider than its field
        fit.FitHistory[2] = e;
        fit.FitHistoryCount = 2;
        fit.FitReportName = "golden";
        // The expected lines repeat these texts character for character, trailing zeros included.
        // The roh fields hold 100*roh, so 0.20000 goes with BestRoh = 0.002.
        f().EditClusterR0.SetText("1");
        f().EditClusterRmax.SetText("2");
        f().EditSigmaMin.SetText("1.0000");
        f().EditSigmaMax.SetText("20.0000");
        f().EditRohMin.SetText("0.00500");
        f().EditRohMax.SetText("0.50000");
        f().EditSigma.SetText("1.500");
        f().EditRoh.SetText("0.20000");
        f().EditParents.SetText("5.00");
        f().EditParentsRectangle.SetText("7.50");
    }
};

TEST_F(FitReportTest, GoldenReport) {
    Arrange();
    WriteClusterFitReport(st(), ReadFitReportSettings(f()));
    std::vector<std::string> l = Lines(ReadFile("golden.fit"));
    // The settings block of the result file follows line 5 (its own format);
    // it shows the fitted values that the report puts in force.
    st().ClusterSigma = 1.5, st().ClusterRoh = 0.002, st().OutputBaseName = "golden";
    const std::vector<std::string> block = Lines(ResultFileText(st(), ResultFileMode::FitSettings));
    // ASSERT, not EXPECT: the loop and the erase below would run outside a report shorter than
    // this.
    ASSERT_GT(l.size(), 5 + block.size());
    for (std::size_t i = 0; i < block.size(); ++i) EXPECT_EQ(l[5 + i], block[i]);
    // Swaps the block, whatever its length, for one marker line, so the positions in head stay
    // fixed. This has to come after the comparison with block, which needs those lines.
    l.erase(l.begin() + 5, l.begin() + 5 + static_cast<long>(block.size()));
    l.insert(l.begin() + 5, "SETTINGS LINE");
    const std::string dashes(63, '-');
    const std::vector<std::string> head = {
        "This file contains settings and results of fitting your data to a cluster1 Thomas cluster process ---------",
        dashes,
        "",
        "Your settings for the point-pattern analysis were:",
        "",
        "SETTINGS LINE",
        dashes,
        "",
        " Your settings for the fit of the L-and g-function with a Thomas cluster process were:",
        "",
        " Interval (r0, rmax)  = (1,2)",
        " Interval for sigma   = (1.0000,20.0000)",
        " Interval for 100*roh = (0.00500,0.50000)",
        " The power transformations:",
        "   c = 1.0  for L",
        "   c = 0.5  for g",
        " The fitted parameters are: ",
        "   sigma   = 1.500",
        "   100*roh = 0.20000 which corresponds to 5.00 parents in the study region and to 7.50 parents in the "
        "rectangle",
        " You optimezed the L- and g-function simultaneously",
        " Only fits with an error <0.02500 are accepted for the estimation of the confidence interval",
        " The error for the best fit was: 0.01250",
        " The confidence interval for sigma was:     ( 0.5000, 1.5000). This is the interval where the error is "
        "<0.02500",
        " The confidence interval for 100*roh was:   ( 0.0100, 0.0200). This is the interval where the error is "
        "<0.02500",
        "",
        dashes,
        " Here is the setting history of your fit ",
        "step sigmin   sigmax   100romin   100romax     R0   rmax    power_g    power_L    sigma     100roh     g    "
        "      error   L_g_Lg",
        " 1     1.00    20.00   0.005000   0.500000      1      2     0.5000     1.0000     1.50   0.200000      17.68"
        "    0.01250   3   ",
        " 0     1.00   123.46   0.005000   0.500000      1      2     0.5000     1.0000     1.50   0.200000      17.68"
        "    0.01250   3   ",
        "",
        "",
        "",
        dashes,
        "",
        "Here are the data and the fits: ",
        "  r  Ldata   Lfit   gdata   gfit ",
    };
    ASSERT_GE(l.size(), head.size());
    for (std::size_t i = 0; i < head.size(); ++i) EXPECT_EQ(l[i], head[i]) << "line " << i + 1;
    const ClusterModelSnapshot m;
    std::size_t k = head.size();
    // k ends on the line after the last data row, so l[k - 2] below is the row for r = 1.
    for (int r = 1; r <= 2; ++r, ++k) {
        const double lfit = ClusterModelL(m, r, 1, 1.5, 0.002, 3.1415 * 2.25);
        const double gfit = ClusterModelPairCorrelation(m, r, 1.5, 0.002);
        EXPECT_EQ(l[k], F("%3.0f", r) + "  " + F("%7.4f", st().FitDataL[r]) + "  " + F("%7.4f", lfit) + " " +
                            F("%7.4f", st().FitDataG[r]) + "  " + F("%7.4f", gfit) + " ");
    }
    EXPECT_EQ(l[k - 2], "  1   0.5000   0.5000  3.2500  " + F("%7.4f", ClusterModelPairCorrelation(m, 1, 1.5, 0.002)) +
                            " ")
        << "L at r0 is the observed value";
    EXPECT_EQ(l[k++], dashes);
    EXPECT_EQ(l[k++], "  Here are the best parameters together with the error: (Note that all errors > 0.02500 are set "
                      "to the value 0.02500)");
    EXPECT_EQ(l[k++], " sigma  100*roh     error");
    // From here k stays on the first table row, and cell (i, j) sits at k + 100 * (i - 1) + (j -
    // 1): (3,2) is k + 201 and (100,100) is k + 9999.
    EXPECT_EQ(l[k], "0.5000  0.01000  0.012500");          // i = 1, j = 1
    EXPECT_EQ(l[k + 1], "0.5000  0.02000  0.025000");      // every error of E or more shows E
    EXPECT_EQ(l[k + 100 + 2], "1.0000  0.03000  0.025000");  // i = 2, j = 3: 0.025 is not below E
    EXPECT_EQ(l[k + 200 + 1], "1.5000  0.02000  0.020000");
    EXPECT_EQ(l[k + 9999], "50.0000  1.00000  0.025000");   // wider than its field
    EXPECT_EQ(l[k + 10000], "");
    EXPECT_EQ(l[k + 10001], dashes);
    EXPECT_EQ(l.size(), k + 10002);
    // The report puts the fitted values in force for the cluster null models.
    EXPECT_DOUBLE_EQ(st().ClusterSigma, 1.5);
    EXPECT_DOUBLE_EQ(st().ClusterRoh, 0.002);
    EXPECT_EQ(st().OutputBaseName, "golden");
}

TEST_F(FitReportTest, NoAcceptedCellAndTheOtherCriteria) {
    Arrange();
    // Leaves no cell below the limit. That limit does not come from these values: ErrorSurfaceMin
    // is still 0.0125, and doubling the factor moves the limit from 0.025 to 0.05.
    for (auto& row : st().ErrorSurface)
        for (float& v : row) v = 0.5f;
    st().FitErrorFactor = 2;
    f().RadioButtonClusterg.SetChecked(true);
    std::vector<std::string> l = Lines(ClusterFitReportText(st(), ReadFitReportSettings(f())));
    const std::size_t k = Find(l, " Only fits with an error <");
    EXPECT_EQ(l[k - 1], " You optimezed only the g-function");
    EXPECT_EQ(l[k], " Only fits with an error <0.05000 are accepted for the estimation of the confidence interval");
    // One line stands in for the two interval lines, so the blank line comes at k + 3 and not at k
    // + 4.
    EXPECT_EQ(l[k + 2], "No parameters with an error < 0.05000 were found, no confidence interval");
    EXPECT_EQ(l[k + 3], "");
    EXPECT_EQ(l.back(), std::string(63, '-'));
    // Counted from the end: dashes, a blank line, then the row of cell (100,100), whose error of
    // 0.5 is shown as the limit.
    EXPECT_EQ(l[l.size() - 3], "50.0000  1.00000  0.050000");
    f().RadioButtonClusterL.SetChecked(true);
    l = Lines(ClusterFitReportText(st(), ReadFitReportSettings(f())));
    EXPECT_EQ(l[Find(l, " Only fits with an error <") - 1], " You optimezed only the L-function");
}

TEST_F(FitReportTest, AnUndefinedValueNeverReachesTheReport) {
    Arrange();
    st().Fit.BestRoh = 0;  // the model is undefined there
    // NaN compares false with every number, so neither error < E nor error >= E holds for this
    // cell.
    st().ErrorSurface[5][5] = std::nanf("");
    const std::string text = ClusterFitReportText(st(), ReadFitReportSettings(f()));
    EXPECT_EQ(text.find("Nan"), std::string::npos);
    EXPECT_EQ(text.find("Inf"), std::string::npos);
}

}  // namespace
