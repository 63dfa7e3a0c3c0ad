// The cluster panel through the window model: the fit of an example file,
// zoom and history, the guards during a scan, and the fitted null model.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/threads_setting.h"
#include "cluster/cluster_fit.h"
#include "cluster/cluster_models.h"
#include "engine/null_models.h"
#include "support/app_test.h"
#include "support/turn_gaps.h"
#include "support/quiet_controls.h"
#include "model/number_entry.h"

namespace {

struct ClusterPanelTest : AppTest {
    std::vector<std::string> Boxes() const { return MessageTexts(script); }
    // The example, "Cluster process" on its tab, "ok" of the null-model group.
    void OpenAndTakeModel(const std::string& example = "trees_clustered.dat") {
        ChooseExample(example);
        f().CheckBoxConfidence.UserClick();
        // The cluster null model has a radio button on each of two panels; the one on the visible
        // panel is clicked.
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
    // Nothing was typed into the ranges, so this is the lower end of sigma that the first fit put
    // there itself.
    EXPECT_EQ(f().EditSigmaMin.Text(), "0.0000");
    const double sigma = TextToFloat(f().EditSigma.Text());
    EXPECT_GT(sigma, 0.5);
    EXPECT_LT(sigma, 10);
    EXPECT_TRUE(std::isfinite(st().Fit.ErrorSurfaceMin));
    EXPECT_EQ(f().Series11.Count(), 50);
    EXPECT_EQ(st().AnalysisMode, "pp");
    EXPECT_FALSE(st().RunInProgress);
    EXPECT_TRUE(std::filesystem::exists("temp.fit"));
    // Guards the next check, which is made for the large screen size; with another size the test
    // stops here.
    ASSERT_EQ(st().ScreenSize, "large");
    EXPECT_TRUE(f().Panel6.Showing()) << "the ridge chart of the fit";
    // "Close" leaves the fit and goes back to the point-pattern analysis; the
    // ridge chart goes with the panel.
    f().ButtonConfCluster.UserClick();
    // The zoom click above may log messages. Clearing the log makes the next check speak for the
    // close button alone.
    script.log.clear();
    f().Button36.UserClick();
    EXPECT_TRUE(script.log.empty());
    EXPECT_FALSE(f().PanelCluster.Visible());
    EXPECT_FALSE(f().Panel6.Visible());
    // The zoom click can turn the zoom mode on, and closing the panel has to leave it off.
    EXPECT_FALSE(st().FitZoomMode);
    EXPECT_TRUE(f().RadioButtonPointPattern.Checked());
}

// The fit's rmax is a largest distance of 1 to 2500 cells, as the rmax of
// the analysis (100000 once froze the window); a long scan gives the message
// loop its turns, also on one core, where its blocks of rows take longest.
TEST_F(ClusterPanelTest, FitRmaxIsBoundedAndALongScanGivesTurns) {
    OpenAndTakeModel();
    ASSERT_EQ(st().Fit.FitRmaxComputed, 50);
    // 2501 and 0 are the first values outside the limits at either end; 32768 is the first value
    // beyond a signed 16-bit integer.
    for (const char* rmax : {"100000", "32768", "2501", "0"}) {
        SCOPED_TRACE(rmax);
        // Both buttons read the edit, so each has to refuse the value itself. A refusal leaves the
        // 50 distances from the first "ok", the drawn curve and the history as they were.
        for (Button* b : {&f().ButtonokCluster, &f().Button25}) {
            script.log.clear();
            f().EditClusterRmax.UserType(rmax);
            b->UserClick();
            EXPECT_EQ(Boxes(), std::vector<std::string>{"rmax of the fit must be a largest distance of 1 to 2500 cells."});
            EXPECT_EQ(st().Fit.FitRmaxComputed, 50);
            EXPECT_EQ(f().LineSeries4.Count(), 50);
            EXPECT_EQ(st().Fit.FitHistoryCount, 0);
            EXPECT_FALSE(st().RunInProgress);
        }
    }

    f().EditClusterRmax.UserType("600");
    f().ButtonokCluster.UserClick();
    EXPECT_EQ(f().LineSeries4.Count(), 600);
    using Clock = std::chrono::steady_clock;
    std::vector<Clock::time_point> turns;
    script.log.clear();
    // The script belongs to the fixture and outlives this function's locals, so the hook that
    // refers to turns is removed again after the scan.
    script.onTurn = [&](int) { turns.push_back(Clock::now()); };
    Clock::time_point start, end;
    {
        // The setting lasts to the end of this block, so the rest of the test runs with the usual
        // number of threads.
        const ThreadsSetting oneCore("1");
        start = Clock::now();
        f().Button25.UserClick();
        end = Clock::now();
    }
    script.onTurn = nullptr;
    EXPECT_EQ(st().Fit.FitHistoryCount, 1);
    EXPECT_EQ(st().Fit.FitHistory[1].RMax, 600);
    // The check on the gaps needs several turns to measure between; a scan that finishes with
    // fewer can't show anything.
    ASSERT_GE(turns.size(), 5u) << "the scan takes " << (end - start).count() / 1e6 << " ms";
    ExpectTurnsEvery100ms(turns);
}

// The scan gives the message loop a turn at every new best but draws the
// curves of a best at most once a frame, and always the last: the window and
// the report end as they do when every best is drawn.
TEST_F(ClusterPanelTest, TheScanDrawsItsBestAtScreenRateAndEndsAsIfEveryBestWereDrawn) {
    using Clock = std::chrono::steady_clock;
    OpenAndTakeModel();
    // What a fit leaves behind for the user: the report, both curves and the output edits. One End
    // is filled per drawing mode and the two are compared at the end.
    struct End {
        std::string report;
        std::vector<ChartPoint> g, l;
        std::vector<std::string> outputs;
    };
    End ends[2];
    for (const bool every : {true, false}) {
        SCOPED_TRACE(every ? "every best drawn" : "at screen rate");
        // Switches a setting outside the fixture. It is set back right after the scan, before the
        // first ASSERT that could leave the test early.
        ShowEveryFitBestForTests(every);
        int turns = 0, draws = 0;
        std::uint64_t seen = f().ChartCluster_g.Revision();
        script.onTurn = [&](int) {
            ++turns;
            // A changed revision of the g chart since the last turn counts as one draw. Several
            // changes between two turns count once.
            if (f().ChartCluster_g.Revision() != seen) ++draws;
            seen = f().ChartCluster_g.Revision();
        };
        const Clock::time_point start = Clock::now();
        f().Button25.UserClick();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        script.onTurn = nullptr;
        ShowEveryFitBestForTests(false);
        ASSERT_TRUE(Boxes().empty()) << Boxes().front();
        // The new bests in scan order, from the scores of the grid.
        int bests = 0;
        double best = 1e8;  // "L- and  g"
        for (int i = 1; i <= 100; ++i)
            for (int j = 1; j <= 100; ++j)
                if (st().ErrorSurface[i][j] < best) {
                    best = st().ErrorSurface[i][j];
                    ++bests;
                }
        ASSERT_GT(bests, 20);
        // Bests are not the sole cause of turns, so their number is a lower bound.
        EXPECT_GE(turns, bests);
        if (every)
            EXPECT_EQ(draws, bests);
        else
            EXPECT_LE(draws, 2 + ms / 40) << bests << " new bests in " << ms << " ms";
        // The run that draws every best comes first and goes to ends[0], the run at screen rate to
        // ends[1].
        End& e = ends[every ? 0 : 1];
        e.report = ReadFile("temp.fit");
        e.g = f().Series11.Points();
        e.l = f().Series12.Points();
        for (const Edit* edit : {&f().EditSigma, &f().EditRoh, &f().Editssr, &f().EditParents,
                                 &f().EditParentsRectangle, &f().EditClusterSize, &f().EditPropCluster})
            e.outputs.push_back(edit->Text());
        // The curves shown are those of the fit.
        const ClusterModelSnapshot m;
        ASSERT_EQ(e.g.size(), 50u);
        for (int r = 1; r <= 50; ++r)
            EXPECT_EQ(e.g[r - 1].y, ClusterModelPairCorrelation(m, r, st().Fit.BestSigma, st().Fit.BestRoh)) << r;
        // The same fit again: the history of the report is the one difference.
        f().ButtonokCluster.UserClick();
    }
    // Compared inside EXPECT_TRUE so that a failure doesn't print two whole reports.
    EXPECT_TRUE(ends[0].report == ends[1].report);
    EXPECT_EQ(ends[0].outputs, ends[1].outputs);
    ASSERT_EQ(ends[0].l.size(), ends[1].l.size());
    for (std::size_t k = 0; k < ends[0].l.size(); ++k) {
        EXPECT_EQ(ends[0].g[k].y, ends[1].g[k].y) << k;
        EXPECT_EQ(ends[0].l[k].y, ends[1].l[k].y) << k;
    }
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
    // Chooses another null model in between, so that the second click on the cluster model starts
    // from a different choice, now with the exchange off.
    f().RadioButtonS12Random.UserClick();
    f().RadioButtonSCluster.UserClick();
    // The log was not cleared, so the one entry is the message from above and the second attempt
    // added none.
    EXPECT_EQ(script.log.size(), 1u);
    EXPECT_TRUE(f().PanelCluster.Showing());
    EXPECT_TRUE(f().GroupBoxNullmodels.Showing());
    EXPECT_FALSE(f().GroupBoxParameterRanges.Visible());
    // The panel takes its rmax from the analysis, where 17 was typed.
    EXPECT_EQ(f().EditClusterRmax.Text(), "17");
    EXPECT_TRUE(f().RadioButtonSCluster.Checked());
}

// Writes a list-in-grid file with every cell of an nx x ny rectangle.
void WriteListFile(const std::string& name, const Grid3<int>& grid, int nx, int ny) {
    std::ofstream out(name);
    // The header holds the bounds in x and y and the number of rows that follow, for 80 x 80 cells
    // "1 80 1 80 6400". Cells count from 1.
    out << "1 " << nx << " 1 " << ny << " " << nx * ny << "\n";
    for (int x = 1; x <= nx; ++x)
        for (int y = 1; y <= ny; ++y) out << x << " " << y << " " << grid[0][x][y] << " " << grid[1][x][y] << "\n";
}

// A Thomas pattern of the cluster null model with known parameters, fitted
// back through the window.
TEST_F(ClusterPanelTest, ASimulatedThomasPatternIsFittedBack) {
    const int nx = 80, ny = 80, points = 480;
    const double sigma = 2.0, parents = 30;
    {
        HeadlessScript quiet;
        // The pattern is simulated in an application of its own, so nothing of its state reaches
        // the window under test. The file is the one link between the two.
        App sim(MakeHeadlessHooks(quiet));
        State& s = sim.st;
        s.GridNX = nx, s.GridNY = ny;
        // The arrays are larger than the grid: cells run from 1 to nx and 1 to ny, which leaves
        // index 0 and a margin beyond the last cell.
        SetLength(s.PatternGrid, 2, nx + 6, ny + 6);
        SetLength(s.StudyMask, nx + 6, ny + 6);
        SetLength(s.Intensity, 2, nx + 6, ny + 6);
        SetLength(s.CellData, 2, nx + 6, ny + 6);
        for (int x = 1; x <= nx; ++x)
            for (int y = 1; y <= ny; ++y) s.StudyMask[x][y] = 1;
        s.NullModel = "cluster1";
        s.SimulationIndex = 1;
        s.ClusterSigma = sigma;
        // roh counts parents per cell, here 30 / 6400 = 0.0046875. With 480 points that is 16
        // points per parent on average.
        s.ClusterRoh = parents / (nx * ny);
        SimulateNullModel(*sim.Form1, points, 0, "cluster1");
        WriteListFile("thomas.dat", s.PatternGrid, nx, ny);
    }
    f().FileListBox1.Refresh();
    ASSERT_TRUE(f().FileListBox1.UserSelect("thomas.dat"));
    f().RadioButtonList.UserClick();
    f().RadioButtonMultiple.UserClick();
    f().CheckBoxConfidence.UserClick();
    f().RadioButtonMCluster.UserClick();
    ASSERT_TRUE(f().PanelCluster.Showing());
    f().EditClusterRmax.UserType("15");
    f().ButtonokCluster.UserClick();
    // The points written to the file must all be read back before the fitted values mean anything.
    EXPECT_EQ(st().CountPattern1, points);
    f().Button25.UserClick();
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    const double fitted = TextToFloat(f().EditSigma.Text());
    const double fittedParents = TextToFloat(f().EditParents.Text());
    // One realisation: the fit lies within 25 % of sigma and 40 % of the parent count.
    EXPECT_NEAR(fitted, sigma, 0.25 * sigma);
    // Sigma may thus come out between 1.5 and 2.5, and the number of parents between 18 and 42.
    EXPECT_NEAR(fittedParents, parents, 0.4 * parents);
}

// The state of a fit of curves made from the Thomas model at grid cell (i, j)
// of typed ranges, without a data file.
struct SyntheticFit : ClusterPanelTest {
    void Arrange(int i, int j, int rmax = 20) {
        // Area, grid and counts have to agree, because the fit turns a roh per cell into a number
        // of parents with the area: a roh of 0.04 on 2500 cells is 100 parents.
        st().GridNX = st().GridNY = 50;
        st().StudyArea = 2500;
        st().CountPattern1 = st().CountPattern2 = 300;
        st().RadMax = rmax;
        st().Fit.FitRmaxComputed = rmax;
        st().FitCounter = 1;  // a later fit: the typed ranges count
        f().EditClusterRmax.SetText(std::to_string(rmax));
        f().EditClusterR0.SetText("1");
        f().EditSigmaMin.SetText("1");
        // Chosen for round steps: (5.95 - 1) / 99 = 0.05 for sigma.
        f().EditSigmaMax.SetText("5.95");
        f().EditRohMin.SetText("0.1");
        // The edits hold 100 * roh, so the range is 0.001 to 0.0208 per cell and its step 0.0198 /
        // 99 = 0.0002.
        f().EditRohMax.SetText("2.08");
        // The same cell arithmetic as in the scan. Cell (40, 61), used by most tests here, has
        // sigma 2.95 and roh 0.013.
        const double sigma = 1 + 0.05 * (i - 1), roh = 0.001 + 0.0002 * (j - 1);
        const ClusterModelSnapshot m;
        st().FitDataG.assign(rmax + 1, 0);
        st().FitDataL.assign(rmax + 1, 0);
        for (int r = 1; r <= rmax; ++r) {
            st().FitDataG[r] = ClusterModelPairCorrelation(m, r, sigma, roh);
            // The last argument is the observed K at r0 = 1 for an L of 1.2 there, since (1 +
            // 1.2)^2 = 2.2^2.
            st().FitDataL[r] = ClusterModelL(m, r, 1, sigma, roh, 3.1415 * 2.2 * 2.2);
        }
        SetQuietly(f().RadioButtonCluster1, true);
        f().PanelCluster.Show();
    }
};

TEST_F(SyntheticFit, TheCellOfTheCurvesIsFoundAndItsBorderHintsShown) {
    const struct {
        int i, j;
        std::vector<std::string> hints;
    } cases[] = {
        {40, 61, {}},
        {100, 1, {"increase the maximal value of sigma!  ", "decrease the minimal and maximal value of roh!  "}},
        {1, 100, {"decrease the minimal and the maximal value of sigma!  ", "increase the maximal value of roh!  "}},
    };
    for (const auto& c : cases) {
        script.log.clear();
        // The second and third case sit in corners of the grid, where the best pair may lie
        // outside the typed ranges. Both axes then ask for a change, sigma first.
        Arrange(c.i, c.j);
        f().Button25.UserClick();
        EXPECT_EQ(Boxes(), c.hints) << c.i << "," << c.j;
        EXPECT_EQ(st().Fit.BestSigmaIndex, c.i);
        EXPECT_EQ(st().Fit.BestRohIndex, c.j);
        EXPECT_NEAR(st().Fit.ErrorSurfaceMin, 0.0, 1e-6);
        EXPECT_EQ(f().EditSigma.Text(), FitText(1 + 0.05 * (c.i - 1), 3));
    }
}

TEST_F(SyntheticFit, AMeaninglessFitSaysSoAndKeepsThePreviousFit) {
    // A good fit comes first. Its sigma, report and single history entry are what each refused fit
    // below has to leave untouched.
    Arrange(40, 61);
    f().Button25.UserClick();
    ASSERT_EQ(st().Fit.FitHistoryCount, 1);
    const std::string sigma = f().EditSigma.Text();
    const std::string report = ReadFile("temp.fit");
    const struct {
        const char* name;
        // Breaks one condition after Arrange has set up a fit that would succeed, so the message
        // can come from that condition alone.
        std::function<void()> spoil;
        std::string message;
    } cases[] = {
        {"r0 above rmax", [&] { f().EditClusterR0.SetText("21"); },
         "r0 must lie between 1 and rmax: the cluster process cannot be fitted."},
        {"r0 of 0", [&] { f().EditClusterR0.SetText("0"); },
         "r0 must lie between 1 and rmax: the cluster process cannot be fitted."},
        {"no study area", [&] { st().StudyArea = 0; },
         "The study area holds no cells: the cluster process cannot be fitted."},
        {"g is 0", [&] { std::fill(st().FitDataG.begin(), st().FitDataG.end(), 0.0); },
         "The observed g-function is 0 from r0 to rmax: the cluster process cannot be fitted."},
        {"L is 0 and only L counts",
         [&] {
             std::fill(st().FitDataL.begin(), st().FitDataL.end(), 0.0);
             f().RadioButtonClusterL.SetChecked(true);
         },
         "The observed L-function is 0 from r0 to rmax: the cluster process cannot be fitted."},
        {"a root of a negative L", [&] {
             // One negative value is enough: with power 0.5 its root is undefined, and the sum
             // over r0..rmax would be undefined with it.
             st().FitDataL[5] = -0.5;
             f().EditPower_L.SetText("0.5");
         },
         "The power of a negative L(r) - r is not a number: use a whole number as the power of L."},
        {"a double-cluster model whose second scale is not set", [&] {
             // The parameter group of this model was never confirmed, so its second term can't be
             // computed and no cell gets a score.
             SetQuietly(f().RadioButtonClusterP12, true);
         },
         "No pair of sigma and roh in the search ranges gives a defined fit: change the ranges."},
        {"a negative sigma range", [&] {
             f().EditSigmaMin.SetText("-6");
             f().EditSigmaMax.SetText("-1");
         },
         "sigma min is \"-6\": sigma cannot be negative; type a sigma range of 0 or more."},
        {"a reversed sigma range", [&] { f().EditSigmaMax.SetText("0.5"); },
         "sigma max \"0.5\" is below sigma min \"1\": type the smaller value of the sigma range first."},
        {"a negative roh range", [&] {
             // The decimal comma is read as a point, and the message quotes the text as it was
             // typed.
             f().EditRohMin.SetText("-3");
             f().EditRohMax.SetText("-0,5");
         },
         "100*roh max is \"-0,5\": the intensity of the parents must be above 0."},
        {"a reversed roh range", [&] {
             f().EditRohMin.SetText("2.08");
             f().EditRohMax.SetText("0.1");
         },
         "100*roh max \"0.1\" is below 100*roh min \"2.08\": type the smaller value of the 100*roh range first."},
        {"an empty pattern at the first fit", [&] {
             // A FitCounter of 0 marks the first fit, which derives its own ranges instead of
             // taking the typed ones.
             st().FitCounter = 0;
             st().CountPattern1 = 0;
         },
         "The pattern to fit has no points in the study area: the cluster process cannot be fitted."},
    };
    for (const auto& c : cases) {
        Arrange(40, 61);
        // Arrange doesn't touch the criterion and the power of L, so what an earlier case changed
        // is put back here.
        f().RadioButtonClusterLg.SetChecked(true);
        f().EditPower_L.SetText("1.0");
        c.spoil();
        script.log.clear();
        f().Button25.UserClick();
        EXPECT_EQ(Boxes(), std::vector<std::string>{c.message}) << c.name;
        EXPECT_EQ(st().Fit.FitHistoryCount, 1) << c.name;
        EXPECT_EQ(f().EditSigma.Text(), sigma) << c.name;
        EXPECT_TRUE(ReadFile("temp.fit") == report) << c.name;
    }
}

TEST_F(SyntheticFit, ATypedRohminBelowTheLimitIsRaisedWithTheMessage) {
    Arrange(40, 61);
    f().EditRohMin.SetText("0");
    f().Button25.UserClick();
    EXPECT_EQ(Boxes(), std::vector<std::string>{"rohmin is too small, Tessavo set 100*rohmin=0.0001!  "});
    EXPECT_EQ(f().EditRohMin.Text(), "0.0001000");
    // The edit shows 100 * roh while the grid holds roh per cell: 0.0001 / 100 = 1e-6 in the first
    // column.
    EXPECT_DOUBLE_EQ(static_cast<double>(st().Fit.FitRohValues[1]), 1e-6);
}

TEST_F(SyntheticFit, ButtonsPressedDuringTheScanDoNothing) {
    Arrange(40, 61);
    int turns = 0;
    script.onTurn = [&](int) {
        // Acts on the first turn alone; the later turns just count.
        if (turns++ > 0) return;
        EXPECT_TRUE(st().RunInProgress);
        const auto boxes = script.log.size();
        // Typed while the scan runs. The ranges were read at the start, so the history entry has
        // to show 1 and not 3.
        f().EditSigmaMin.SetText("3");
        for (Button* b : {&f().Button25, &f().ButtonStart, &f().ButtonConfCluster, &f().Button36, &f().Button39,
                          &f().ButtonokCluster, &f().Button16, &f().ButtonOKDoubleNS, &f().ButtonOKUniDoubleNS,
                          &f().ButtonOkBiDoubleShared, &f().ButtonOKBivariateSharedNS})
            b->Click();
        // A refused press is silent as well: no button may add a message to the log.
        EXPECT_EQ(script.log.size(), boxes);
    };
    f().Button25.UserClick();
    EXPECT_GT(turns, 0);
    EXPECT_EQ(st().Fit.FitHistoryCount, 1);
    EXPECT_EQ(st().Fit.FitHistory[1].SigmaMin, 1.0) << "the scan keeps the ranges it started with";
    EXPECT_TRUE(f().PanelCluster.Visible());
    EXPECT_FALSE(st().RunInProgress);
    // Proves that the presses did not disturb the result either: the scan still ends at the row
    // that made the curves.
    EXPECT_EQ(st().Fit.BestSigmaIndex, 40);
}

TEST_F(SyntheticFit, HistoryKeepsTheLastTwentyFitsAndTheArrowsRestoreThem) {
    for (int k = 1; k <= 25; ++k) {
        Arrange(40, 61);
        // Gives each fit its own upper end of sigma, 5.01 to 5.25, by which its history entry can
        // be recognised.
        f().EditSigmaMax.SetText(FitText(5 + 0.01 * k, 2));
        f().Button25.UserClick();
    }
    EXPECT_EQ(st().Fit.FitHistoryCount, 25);
    // Entry 1 is the newest fit. Of 25 fits the last 20 remain, so entry 20 is the sixth, with
    // 5.06. The count itself goes on to 25.
    EXPECT_DOUBLE_EQ(st().Fit.FitHistory[1].SigmaMax, 5.25);
    EXPECT_DOUBLE_EQ(st().Fit.FitHistory[20].SigmaMax, 5.06);
    f().Button46.UserClick();  // "<--"
    EXPECT_EQ(f().EditSigmaMax.Text(), "5.2500");
    EXPECT_EQ(f().EditBack.Text(), "1");
    // More steps back than there are entries: the position stops at 20 and neither wraps nor runs
    // past the end.
    for (int k = 0; k < 25; ++k) f().Button46.UserClick();
    EXPECT_EQ(f().EditBack.Text(), "20");
    EXPECT_EQ(f().EditSigmaMax.Text(), "5.0600");
    f().Button45.UserClick();  // "-->"
    EXPECT_EQ(f().EditSigmaMax.Text(), "5.0700");
    EXPECT_EQ(f().EditRohMin.Text(), "0.10000");
    EXPECT_EQ(f().EditClusterRmax.Text(), "20");
    EXPECT_EQ(f().EditPower_g.Text(), "0.5000");
    // The report lists the 20 entries, labelled 24 down to 5.
    const std::string report = ReadFile("temp.fit");
    EXPECT_NE(report.find("\n24   "), std::string::npos);
    EXPECT_NE(report.find("\n 5   "), std::string::npos);
    EXPECT_EQ(report.find("\n 4   "), std::string::npos);
}

// Before the first fit the arrows have no settings to restore: they change
// no edit, and the fit that follows runs. After a reset by "ok" they still
// show the fits made before it.
TEST_F(ClusterPanelTest, ArrowsBeforeAnyFitChangeNothing) {
    OpenAndTakeModel();
    std::vector<Edit*> edits = {&f().EditSigmaMin, &f().EditSigmaMax,   &f().EditRohMin, &f().EditRohMax,
                                &f().EditClusterR0, &f().EditClusterRmax, &f().EditPower_g, &f().EditPower_L};
    // The texts are kept for comparison, since the panel filled some of these edits itself and
    // their values aren't fixed here.
    std::vector<std::string> before;
    for (Edit* e : edits) before.push_back(e->Text());
    const bool lg = f().RadioButtonClusterLg.Checked();
    for (Button* arrow : {&f().Button46, &f().Button45}) {
        SCOPED_TRACE(arrow->Caption());
        arrow->UserClick();
        for (std::size_t k = 0; k < edits.size(); ++k) EXPECT_EQ(edits[k]->Text(), before[k]) << edits[k]->Name();
        EXPECT_EQ(f().RadioButtonClusterLg.Checked(), lg);
        EXPECT_FALSE(f().EditBack.Visible());
        // Position 0 means that no entry is shown; the arrows must not move it while the history
        // is empty.
        EXPECT_EQ(st().Fit.FitHistoryPos, 0);
    }
    f().Button25.UserClick();
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    EXPECT_EQ(st().Fit.FitHistoryCount, 1);

    f().EditClusterRmax.UserType("30");
    f().ButtonokCluster.UserClick();
    // Confirming the null model again with another rmax starts the count afresh, but the stored
    // entries remain, as the arrow click below shows.
    ASSERT_EQ(st().Fit.FitHistoryCount, 0);
    f().Button45.UserClick();
    EXPECT_EQ(f().EditBack.Text(), "1");
    EXPECT_EQ(f().EditClusterRmax.Text(), "50") << "the fit before the reset";
}

TEST_F(SyntheticFit, FitCounterDoesNotWrapAndDiscardTheTypedRanges) {
    Arrange(40, 61);
    // 255 is the largest value of an unsigned 8-bit integer. Wrapped to 0, the counter would mark
    // a first fit, and the typed ranges would be replaced by derived ones.
    st().FitCounter = 255;
    f().Button25.UserClick();
    EXPECT_EQ(st().FitCounter, 256);
    EXPECT_EQ(f().EditSigmaMin.Text(), "1");
    EXPECT_DOUBLE_EQ(st().Fit.FitHistory[1].SigmaMin, 1.0);
}

TEST_F(SyntheticFit, ZoomNarrowsToTheAcceptedCells) {
    Arrange(40, 61);
    f().Button25.UserClick();
    // Replaces the surface by one in which a single cell has the given score and the rest have 1.
    // The zoom reads the surface and the two axes, so the accepted cell stands for sigma 2 and roh
    // 0.005.
    auto only = [&](float score) {
        for (auto& row : st().ErrorSurface)
            for (float& v : row) v = 1;
        st().ErrorSurface[7][9] = score;
        st().Fit.FitSigmaValues[7] = 2;
        st().Fit.FitRohValues[9] = 0.005;
    };
    // 0.01 is below the limit of 0.025, so the one cell is accepted. The new range reaches 20 % to
    // both sides of it: 2 * 0.8 = 1.6 to 2 * 1.2 = 2.4, and 0.4 to 0.6 for 100 * roh.
    only(0.01f);
    script.log.clear();
    f().ButtonConfCluster.UserClick();
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(st().FitErrorFactor, 1);
    EXPECT_EQ(f().EditSigmaMin.Text(), "1.6000");
    EXPECT_EQ(f().EditSigmaMax.Text(), "2.4000");
    EXPECT_EQ(f().EditRohMin.Text(), "0.40000");
    EXPECT_EQ(f().EditRohMax.Text(), "0.60000");
    EXPECT_TRUE(st().FitZoomMode);

    only(0.03f);  // none below 0.025: the error is doubled
    f().ButtonConfCluster.UserClick();
    EXPECT_EQ(Boxes(), std::vector<std::string>{" no good fit found, new search with double error "});
    // The factor records the doubling: 0.03 is above 0.025 but below 0.05, so the second search
    // accepts the cell and gives the same range.
    EXPECT_EQ(st().FitErrorFactor, 2);
    EXPECT_EQ(f().EditSigmaMax.Text(), "2.4000");

    // 0.3 is above the doubled limit too. The zoom then gives up, leaves the typed 9 in the edit
    // and turns the zoom mode off.
    only(0.3f);
    script.log.clear();
    f().EditSigmaMax.SetText("9");
    f().ButtonConfCluster.UserClick();
    EXPECT_EQ(Boxes(), (std::vector<std::string>{" no good fit found, new search with double error ",
                                                 " no good fit found, change settings "}));
    EXPECT_FALSE(st().FitZoomMode);
    EXPECT_EQ(f().EditSigmaMax.Text(), "9");
}

TEST_F(ClusterPanelTest, ParameterGroupsStoreTheirValuesWithRohPerCell) {
    f().RadioButtonClusterP12.UserClick();
    EXPECT_EQ(Boxes(), std::vector<std::string>{"You can fit the parameters, but the simulation of the double-cluster "
                                                "null model is not yet implemented "});
    EXPECT_TRUE(f().GroupBoxBiDoubleShared.Visible());
    const struct {
        const char* name;
        std::function<void()> type;
        // The button that confirms the group. After the click its parent, the group box, has to be
        // hidden.
        Button* ok;
        std::function<void()> check;
    } rows[] = {
        {"shared parents", [&] { f().EditSigma1.SetText("2"), f().EditSigma2.SetText("3"), f().Editroh1.SetText("0.5"), f().Editroh2.SetText("0.25"); },
         &f().ButtonOKBivariateSharedNS,
         [&] {
             EXPECT_EQ(st().ClusterSigma1, 2);
             EXPECT_EQ(st().ClusterSigma2, 3);
             EXPECT_DOUBLE_EQ(st().ClusterRoh1, 0.005);
             // The edits hold 100 * roh and the state holds roh per cell, so 0.25 becomes 0.0025.
             // The same division applies to the other groups.
             EXPECT_DOUBLE_EQ(st().ClusterRoh2, 0.0025);
         }},
        {"linked double cluster", [&] { f().EditSigma1D.SetText("4,5"), f().EditRoh1D.SetText("0.2"); },
         &f().ButtonOKDoubleNS,
         [&] {
             EXPECT_DOUBLE_EQ(st().DoubleClusterSigma, 4.5);
             EXPECT_DOUBLE_EQ(st().DoubleClusterRoh, 0.002);
         }},
        {"univariate double cluster, bivariate", [&] { f().EditSigma1D1.SetText("1.5"), f().EditRoh1D1.SetText("3"); },
         &f().ButtonOKUniDoubleNS,
         [&] {
             EXPECT_DOUBLE_EQ(st().UniDoubleSigma1, 1.5);
             EXPECT_DOUBLE_EQ(st().UniDoubleRoh1, 0.03);
         }},
        {"shared-parents double cluster", [&] { f().EditSigmaP.SetText("6"), f().EditRohP.SetText("0.1"); },
         &f().ButtonOkBiDoubleShared,
         [&] {
             EXPECT_DOUBLE_EQ(st().Fit.BiDoubleSharedSigma, 6);
             EXPECT_DOUBLE_EQ(st().Fit.BiDoubleSharedRoh, 0.001);
         }},
    };
    for (const auto& row : rows) {
        row.type();
        row.ok->Click();
        row.check();
        EXPECT_FALSE(row.ok->Parent()->Visible()) << row.name;
    }
    // "Univariate" takes the second pair of edits.
    f().RadioButtonUniDoubleCluster.UserClick();
    // The two variants have their own edits and just one pair is visible; the button has to read
    // that pair and not the hidden one, which still holds 1.5 and 3.
    EXPECT_TRUE(f().EditSigma1D2.Visible());
    EXPECT_FALSE(f().EditSigma1D1.Visible());
    f().EditSigma1D2.SetText("7");
    f().EditRoh1D2.SetText("0.4");
    f().ButtonOKUniDoubleNS.Click();
    EXPECT_DOUBLE_EQ(st().UniDoubleSigma1, 7);
    EXPECT_DOUBLE_EQ(st().UniDoubleRoh1, 0.004);
    EXPECT_FALSE(st().DoubleClusterBivariate);
}

TEST_F(SyntheticFit, MoreParentsThanPointsAsksToMoveAlongTheRidge) {
    for (int answer : {IDCANCEL, IDOK}) {
        Arrange(40, 61);
        SetQuietly(f().RadioButtonCluster21, true);
        // The linked model needs its second scale before it can be fitted; without it no cell
        // would have a score.
        st().DoubleClusterSigma = 3;
        st().DoubleClusterRoh = 0.002;
        // Even the lowest roh of the grid gives 0.001 * 2500 = 2.5 parents, so the question comes
        // up whichever cell wins.
        st().CountPattern1 = 1;  // far fewer points than fitted parents
        script.log.clear();
        script.answers = {answer};
        f().Button25.UserClick();
        ASSERT_FALSE(script.log.empty());
        EXPECT_EQ(script.log[0].caption,
                  "Attention: the fitted no parents > points of pattern 1, there may be many parents without offspring");
        const ClusterFitState& fit = st().Fit;
        // The curves come from the Thomas model but another model is fitted, so the best cell is
        // read from the result instead of being expected at (40, 61).
        const double sigma = static_cast<double>(fit.FitSigmaValues[fit.BestSigmaIndex]);
        const double roh = static_cast<double>(fit.FitRohValues[fit.BestRohIndex]);
        if (answer == IDCANCEL) {
            EXPECT_DOUBLE_EQ(fit.BestRoh, roh);
            EXPECT_DOUBLE_EQ(fit.BestSigma, sigma);
        } else {
            // With "OK" the number of parents is set to the number of points, 1 on 2500 cells.
            EXPECT_DOUBLE_EQ(fit.BestRoh, 1.0 / 2500);
            // Sigma grows so that sigma^2 * roh stays the same. From sigma 2.95 and roh 0.013, for
            // example, the product 0.1131 divided by 0.0004 gives a sigma of 16.8.
            EXPECT_NEAR(fit.BestSigma * fit.BestSigma * fit.BestRoh, sigma * sigma * roh, 1e-15);
            EXPECT_EQ(f().EditParents.Text(), "1.00");
        }
    }
}

TEST_F(ClusterPanelTest, AnEmptyPatternIsNotFitted) {
    {
        std::ofstream out("empty.dat");
        out << "1 20 1 20\n";
        for (int x = 1; x <= 20; ++x) {
            // Five cells hold a 1, at x = 3 and y = 4, 8, 12, 16 and 20, yet the pattern to fit
            // stays empty, which the zero g-function below confirms.
            for (int y = 1; y <= 20; ++y) out << (x == 3 && y % 4 == 0 ? 1 : 0) << " ";
            out << "\n";
        }
    }
    f().FileListBox1.Refresh();
    ASSERT_TRUE(f().FileListBox1.UserSelect("empty.dat"));
    f().CheckBoxConfidence.UserClick();
    f().RadioButtonSCluster.UserClick();
    f().EditClusterRmax.UserType("8");
    f().ButtonokCluster.UserClick();
    for (int r = 1; r <= 8; ++r) EXPECT_EQ(st().FitDataG[r], 0.0) << r;
    script.log.clear();
    f().Button25.UserClick();
    EXPECT_EQ(Boxes().back(), "The pattern to fit has no points in the study area: the cluster process cannot be fitted.");
    EXPECT_EQ(st().Fit.FitHistoryCount, 0);
    EXPECT_FALSE(std::filesystem::exists("temp.fit"));
    EXPECT_EQ(st().FitCounter, 0) << "the next fit derives the default ranges again";
    // The second press must end like the first. Had the refused fit raised the counter, this one
    // would go on with ranges that were never derived.
    f().Button25.UserClick();
    EXPECT_EQ(Boxes().back(), "The pattern to fit has no points in the study area: the cluster process cannot be fitted.");
    EXPECT_FALSE(st().RunInProgress);
}

TEST_F(SyntheticFit, LettersInAFitEditGiveOneMessageAndChangeNothing) {
    const struct {
        const char* name;
        Edit* edit;
    } rows[] = {{"r0", &f().EditClusterR0}, {"power of g", &f().EditPower_g}, {"sigma min", &f().EditSigmaMin},
                {"100 roh max", &f().EditRohMax}, {"rmax", &f().EditClusterRmax}};
    for (const auto& row : rows) {
        Arrange(40, 61);
        const int counter = st().FitCounter;
        // A number followed by a letter: the text has to be refused as a whole and not read as 1.
        row.edit->SetText("1x");
        script.log.clear();
        f().Button25.UserClick();
        // One wrong edit gives a single message, and the fit stops before it raises the counter,
        // writes history or leaves the run marked as in progress.
        EXPECT_EQ(script.log.size(), 1u) << row.name;
        EXPECT_EQ(st().FitCounter, counter) << row.name;
        EXPECT_EQ(st().Fit.FitHistoryCount, 0) << row.name;
        EXPECT_FALSE(st().RunInProgress) << row.name;
    }
}

TEST_F(SyntheticFit, SharedParentsAreBoundedByTheParentsOfEachPattern) {
    Arrange(40, 61);
    SetQuietly(f().RadioButtonCluster12, true);
    st().NullModel = "cluster12";
    // Parents per cell of pattern 1 and pattern 2. Shared parents can't outnumber either of them,
    // and the two messages show that the fitted value exceeded both.
    st().ClusterRoh1 = 0.05;
    st().ClusterRoh2 = 0.04;
    f().Button25.UserClick();
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Attention, their are less type 1 parents than shared parents!",
                                                 "Attention, their are less type 2 parents than shared parents!"}));
    // Cut to the smaller of 0.05 and 0.04. On 2500 cells that is 0.04 * 2500 = 100 shared parents,
    // the number in the edits below.
    EXPECT_DOUBLE_EQ(st().SharedParentRoh, 0.04);
    EXPECT_EQ(f().Label87.Caption(), "# shared parents");
    EXPECT_EQ(f().EditParents.Text(), "100.0");
    EXPECT_EQ(f().EditParentsRectangle.Text(), "100.00");
}

}  // namespace

namespace {

// What the fit hands to the window: the model curves of the fitted cell over
// r0..rmax (here the curves the data were made from) and the score along the
// ridge of constant sigma^2 roh, found again here cell by cell.
TEST_F(SyntheticFit, TheFitHandsItsCurvesAndItsRidgeToTheWindow) {
    Arrange(40, 61);
    std::vector<FittedCurves> curves;
    std::vector<FitRidgeChart> ridges;
    // Both hooks are replaced by recorders, so the values can be checked as the fit hands them
    // over, before a chart takes them.
    app->engine.ShowFittedCurves = [&](TForm1&, const FittedCurves& c) { curves.push_back(c); };
    app->engine.ShowRidgeChart = [&](TForm1&, const FitRidgeChart& r) { ridges.push_back(r); };
    f().Button25.UserClick();
    ASSERT_EQ(st().Fit.FitHistoryCount, 1);
    ASSERT_FALSE(curves.empty());
    // The curves are handed over during the scan as well; the last call belongs to the final best.
    const FittedCurves& last = curves.back();
    ASSERT_EQ(last.g.size(), 20u);
    ASSERT_EQ(last.l.size(), 20u);
    for (int r = 1; r <= 20; ++r) {
        EXPECT_EQ(last.g[r - 1].x, r);
        EXPECT_NEAR(last.g[r - 1].y, st().FitDataG[r], 1e-9 * std::abs(st().FitDataG[r])) << r;
        EXPECT_NEAR(last.l[r - 1].y, st().FitDataL[r], 1e-9) << r;
    }
    EXPECT_TRUE(f().Series11.Points().empty()) << "the window is written by the hook alone";

    ASSERT_EQ(ridges.size(), 1u);
    const FitRidgeChart& ridge = ridges[0];
    // The same limit below which the zoom accepts a cell.
    EXPECT_EQ(ridge.acceptance, 0.025);
    EXPECT_EQ(ridge.errorMax, 0.5);
    EXPECT_DOUBLE_EQ(ridge.sigmaFirst, 1);
    EXPECT_DOUBLE_EQ(ridge.sigmaLast, 5.95);
    // The values of cell (40, 61), sigma 2.95 and roh 0.013, so the ridge follows sigma^2 * roh =
    // 0.1131.
    const double sigma = 1 + 0.05 * 39, roh = 0.001 + 0.0002 * 60, c = sigma * sigma * roh;
    std::vector<FitCurvePoint> expected;
    for (int i = 1; i <= 100; ++i) {
        const double si = 1 + 0.05 * (i - 1);
        for (int j = 1; j <= 100; ++j) {
            const double q = (0.001 + 0.0002 * (j - 1)) * si * si / c;
            // The first column within 5 % of the constant stands for its row, even if a later one
            // lies closer. Row 40 takes column 58 with 0.0124 / 0.013 = 0.954 and not the fitted
            // column 61.
            if (q > 0.95 && q < 1.05) {
                const double e = st().ErrorSurface[i][j];
                // A row whose cell has a score of 0 or NaN adds no point, and the break below
                // still ends the search in that row.
                if (e > 0) expected.push_back({si, e});
                break;
            }
        }
    }
    ASSERT_EQ(ridge.ridge.size(), expected.size());
    // Rows with sigma below 2.3 have no cell on the ridge, because even the largest roh of 0.0208
    // leaves them more than 5 % short. Rows 27 to 100 remain, enough for a real comparison.
    ASSERT_GT(expected.size(), 50u);
    for (std::size_t k = 0; k < expected.size(); ++k) {
        EXPECT_NEAR(ridge.ridge[k].x, expected[k].x, 1e-9) << k;
        // Both sides read the same stored scores, so y must match exactly, while x is recomputed
        // here and may differ by rounding.
        EXPECT_EQ(ridge.ridge[k].y, expected[k].y) << k;
    }
}

}  // namespace
