// Intensities from an ".int" file: reading, the scale factors of the
// inhomogeneous statistics, the heterogeneous Poisson null model, refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "grid/intensity_file.h"
#include "support/app_test.h"

namespace {

// Fixture that loads ".int" files through the form as a user would. script.log collects the texts
// of the message boxes, so a test clears it, does one action and compares what was said.
struct IntensityFileTest : AppTest {
    std::vector<std::string> Texts() const {
        std::vector<std::string> t;
        for (const auto& b : script.log) t.push_back(b.text);
        return t;
    }
    // True when one message contains part; a text spread over two messages does not match.
    bool Said(const std::string& part) const {
        const auto t = Texts();
        return std::any_of(t.begin(), t.end(), [&](const std::string& s) { return s.find(part) != std::string::npos; });
    }
    // 4 x 3 cells: 10 points of pattern 1 in (1,1) and (2,2), 2 of pattern 2 in (3,3).
    void RunListData() {
        // The header gives columns 1 to 4, rows 1 to 3 and three data rows; a row holds x, y and
        // the points of pattern 1 and of pattern 2. Pattern 1 therefore has 4 + 6 = 10 points, the
        // divisor in the factors checked below.
        WriteFile("plot.dat", "1 4 1 3 3\n1 1 4 0\n2 2 6 0\n3 3 0 2\n");
        f().FileListBox1.Refresh();
        ASSERT_TRUE(f().FileListBox1.UserSelect("plot.dat"));
        f().RadioButtonList.UserClick();
        f().RadioButtonMultiple.UserClick();
        f().ButtonStart.UserClick();
        ASSERT_EQ(st().GridNX, 4);
    }
    void Load(const std::string& file, Button& ok) {
        // The file was written after the app started, so the list is refreshed before the name is
        // selected. The log is cleared after the selection, so Texts() then holds just what the OK
        // button said. The button decides the use: ButtonOKinhomK for the K- and g-function,
        // ButtonOKfromfile for the null model.
        f().FileListBox4.Refresh();
        ASSERT_TRUE(f().FileListBox4.UserSelect(file));
        script.log.clear();
        ok.UserClick();
    }
};

// The factor is the sum of 1 / intensity over the points, divided by their number: (4 / 0.5 + 6 /
// 0.5) / 10 = 2. The layer is then multiplied by it, so the 0.5 in (1,1) becomes 1.0. The unlisted
// cell (3,3) starts at 1 and becomes 2.0.
TEST_F(IntensityFileTest, FactorsOfTheInhomogeneousStatisticsFromTheObservedPattern) {
    RunListData();
    WriteFile("half.int", "1 4 1 3 2 1.0\n1 1 0 0.5\n2 2 0 0.5\n");
    Load("half.int", f().ButtonOKinhomK);
    EXPECT_EQ(Texts(), std::vector<std::string>{" This is the first-order density that will be used for construction "
                                                "of the inhomogeneous g- and K-function. "});
    EXPECT_DOUBLE_EQ(st().InhomFact1, 2.0);
    EXPECT_DOUBLE_EQ(st().InhomFact2, 0.0) << "pattern 2 has points, its layer was not read";
    EXPECT_DOUBLE_EQ(st().Intensity[0][1][1], 1.0);
    EXPECT_DOUBLE_EQ(st().Intensity[0][3][3], 2.0) << "a cell the file does not list";
    // Layer 1 is not in use yet, so it keeps its starting value of 1 and is not scaled.
    EXPECT_DOUBLE_EQ(st().Intensity[1][3][3], 1.0);
    // The range is that of the values before scaling: 0.5 from the file and 1 for the unlisted
    // cells. After scaling it would be 1 to 2.
    EXPECT_EQ(st().CellValueMin, 0.5);
    EXPECT_EQ(st().CellValueMax, 1.0);
    EXPECT_EQ(st().AnalysisMode, "hom");
    EXPECT_FALSE(f().PanelInhomogK.Visible());

    // After a run with simulations the pattern grids hold a realisation;
    // the factors still come from the observed data.
    f().CheckBoxConfidence.UserClick();
    // A factor taken from a realisation would depend on where the points fell: with all ten in
    // unlisted cells it would be 1 instead of 2.
    f().EditAnzRep.UserType("3");
    script.log.clear();
    f().ButtonStart.UserClick();
    Load("half.int", f().ButtonOKinhomK);
    EXPECT_DOUBLE_EQ(st().InhomFact1, 2.0);

    // "pat 1 and 2": both layers, both factors.
    f().RadioButtonInhomk12.UserClick();
    // The file has no rows for pattern 2, so its two points lie on the starting value: (2 / 1) / 2
    // = 1, and scaling by 1 leaves the layer as it was.
    Load("half.int", f().ButtonOKinhomK);
    EXPECT_DOUBLE_EQ(st().InhomFact1, 2.0);
    EXPECT_DOUBLE_EQ(st().InhomFact2, 1.0);
    EXPECT_DOUBLE_EQ(st().Intensity[1][3][3], 1.0);
}

TEST_F(IntensityFileTest, AZeroIntensityUnderAPointStopsTheInhomogeneousRun) {
    RunListData();
    // Cell (2,2) holds 6 points but gets intensity 0, and 6 / 0 cannot enter the sum. Its points
    // still count in the divisor, and (1,1) is unlisted with intensity 1, hence (4 / 1) / 10 =
    // 0.4.
    WriteFile("zero.int", "1 4 1 3 1 1.0\n2 2 0 0\n");
    Load("zero.int", f().ButtonOKinhomK);
    ASSERT_EQ(Texts().size(), 2u);
    EXPECT_EQ(Texts()[0], "intensity is zero at cell with type 1 point");
    EXPECT_DOUBLE_EQ(st().InhomFact1, 4.0 / 10) << "the cell adds nothing to the factor";
    f().CheckBoxMInhomKfunction.UserClick();
    // Ticking the box opened the panel; it is closed here without loading another file, so the
    // zero is still in place at Start.
    f().PanelInhomogK.Hide();
    script.log.clear();
    f().ButtonStart.UserClick();
    EXPECT_TRUE(Said("The intensity must be above 0")) << (Texts().empty() ? "" : Texts()[0]);
}

TEST_F(IntensityFileTest, RefusedFilesLeaveNoIntensityLoaded) {
    RunListData();
    struct Case {
        const char* text;
        std::vector<std::string> messages;
    } cases[] = {
        {"1 4 1 4 0 1.0\n", {"y-dimension of data and of intensity data do not agree "}},
        {"1 3 1 4 0 1.0\n",
         {"x-dimension of data and of intensity data do not agree ",
          "y-dimension of data and of intensity data do not agree "}},
        {"1 4 1 3 2 1.0\n1 1 0 0.5\n5 1 0 0.5\n",
         {"File \"bad.int\", line 3: the cell (5, 1) lies outside the grid of 4 x 3 cells; no intensity is loaded"}},
        {"1 4 1 3 1 1.0\n1 1 0 half\n", {}},
        // A size beyond an Integer is refused, not wrapped to the grid's 4.
        {"1 4294967300 1 3 1 1.0\n1 1 0 0.5\n",
         {"File \"bad.int\", line 1: expected the number of columns, but 4294967300 is too large"}},

    };
    WriteFile("good.int", "1 4 1 3 1 1.0\n1 1 0 0.5\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A good file is loaded before the bad one, so that there is an intensity to lose. Without
        // it the check that nothing is loaded would hold even if a refusal left the old values in
        // place.
        Load("good.int", f().ButtonOKfromfile);
        ASSERT_TRUE(IntensityFileLoaded(st()));
        WriteFile("bad.int", c.text);
        Load("bad.int", f().ButtonOKfromfile);
        if (c.messages.empty()) EXPECT_TRUE(Said("line 2")) << Texts()[0];
        else EXPECT_EQ(Texts(), c.messages);
        EXPECT_FALSE(IntensityFileLoaded(st()));
        EXPECT_TRUE(st().HeteroPoisson) << "the null model is switched on all the same";
    }
    // A run that needs the file's intensity says that none is loaded.
    f().CheckBoxConfidence.UserClick();
    f().EditAnzRep.UserType("3");
    f().CheckBoxMHeterogeneity.UserClick();
    f().CheckBoxIntFile.UserClick();
    f().PanelInhomogK.Hide();
    script.log.clear();
    // The last refusal left nothing loaded while the box still asks for the file's intensity. The
    // run must not fall back on its own estimate, which would show up as the question "Save
    // intensity?".
    f().ButtonStart.UserClick();
    EXPECT_TRUE(Said("No intensity is loaded for this grid")) << (Texts().empty() ? "" : Texts()[0]);
    EXPECT_FALSE(Said("Save intensity?"));
}

TEST_F(IntensityFileTest, TheExportedEstimateDrivesTheNullModel) {
    ChooseExample("trees_clustered.dat");
    f().CheckBoxConfidence.UserClick();
    f().EditAnzRep.UserType("3");
    f().CheckBoxSHeterogeneity.UserClick();
    script.log.clear();
    f().ButtonStart.UserClick();  // OK on "Save intensity?"
    ASSERT_TRUE(Said("Save intensity?"));
    const std::string file = "int_trees_clustered_R_" + f().EditHomRadius.Text() + ".int";
    ASSERT_TRUE(std::filesystem::exists(file));
    // A copy is needed because loading the file overwrites st().Intensity, and the comparison
    // below would otherwise check the grid against itself.
    const Grid3<double> estimate = st().Intensity;

    f().CheckBoxIntFile.UserClick();
    EXPECT_TRUE(f().PanelInhomogK.Visible());
    EXPECT_FALSE(f().ButtonOKinhomK.Visible());
    EXPECT_FALSE(f().EditHomRadius.Visible());
    Load(file, f().ButtonOKfromfile);
    EXPECT_EQ(Texts(), std::vector<std::string>{" This is the first-order intensity that will be used for "
                                                "construction of the heterogeneous Poisson null model. "});
    // The estimate went through text and back, so the values agree within a tolerance instead of
    // exactly.
    for (int x = 1; x <= st().GridNX; ++x)
        for (int y = 1; y <= st().GridNY; ++y)
            ASSERT_NEAR(st().Intensity[0][x][y], estimate[0][x][y], 1e-6) << x << "," << y;
    EXPECT_EQ(st().AnalysisMode, "pp");

    script.log.clear();
    f().ButtonStart.UserClick();
    // An intensity that came from a file is not offered for saving again. The streamed Texts()[0]
    // is evaluated only when the check fails, and then there is a message to show.
    EXPECT_TRUE(Texts().empty()) << Texts()[0];
    EXPECT_TRUE(st().IntensityFromFile);
    EXPECT_EQ(f().Series5.Count(), st().RadMax) << "the envelopes of the file's null model";
}

// The null model keeps a cell with the probability its intensity gives: a
// file of the same gradient times 5 (values 1.07 to 5) is divided by its
// maximum, says so, and simulates what the gradient itself does. The
// inhomogeneous K and g take it as it is: their factors absorb any scale.
TEST_F(IntensityFileTest, AFileAboveOneIsScaledToProbabilitiesForTheNullModel) {
    ChooseExample("trees_clustered.dat");
    std::filesystem::copy_file(std::filesystem::path(TESSAVO_EXAMPLES_DIR) / "trees_gradient.int", "gradient.int");
    {
        // The block closes both streams at its end, so "times5.int" is completely written before
        // it is loaded.
        std::ifstream in("gradient.int");
        std::ofstream out("times5.int");
        std::string line;
        std::getline(in, line);
        out << line << "\n";
        int x, y, k;
        double v;
        while (in >> x >> y >> k >> v) {
            char row[64];
            // Six decimals are enough for the 1e-9 comparison below as long as the gradient has no
            // more than six itself: 0.214 becomes 1.070000, and dividing by the maximum 5 gives
            // 0.214 again.
            std::snprintf(row, sizeof row, "%4d %4d %d %10.6f\n", x, y, k, 5 * v);
            out << row;
        }
    }
    f().ButtonStart.UserClick();
    f().CheckBoxConfidence.UserClick();
    f().EditAnzRep.UserType("5");
    f().CheckBoxSHeterogeneity.UserClick();
    f().CheckBoxIntFile.UserClick();
    struct Run {
        Grid3<double> intensity;
        Grid3<int> realisation;
        std::string curves;
    };
    // Loads a file, checks its messages and runs the null model with it. Both runs must differ in
    // nothing but the file, so that their results can be compared for equality.
    auto run = [&](const std::string& file, const std::vector<std::string>& messages) {
        SCOPED_TRACE(file);
        Load(file, f().ButtonOKfromfile);
        EXPECT_EQ(Texts(), messages);
        // The intensity is copied after loading, when any division by the maximum has been done,
        // and before the run.
        Run r{st().Intensity, {}, {}};
        // The seed is set right before Start, so both runs draw the same random numbers.
        st().Rand.seed = 17;
        script.log.clear();
        f().ButtonStart.UserClick();
        EXPECT_TRUE(Texts().empty()) << Texts()[0];
        r.realisation = st().PatternGrid;
        std::ifstream in("Uni_confidence.dat");
        // Reads the first block of the file, up to an empty line or the end.
        for (std::string l; std::getline(in, l) && !l.empty();) r.curves += l + "\n";
        return r;
    };
    const std::string used = " This is the first-order intensity that will be used for construction of the "
                             "heterogeneous Poisson null model. ";
    const Run gradient = run("gradient.int", {used});
    const Run scaled = run("times5.int", {"The intensities of \"times5.int\" reach 5, but the null model takes them "
                                          "as probabilities from 0 to 1 (above 1 it keeps every cell, as a "
                                          "homogeneous model does). They were divided by their maximum 5 and now "
                                          "lie between 0 and 1.",
                                          used});
    for (int x = 1; x <= st().GridNX; ++x)
        for (int y = 1; y <= st().GridNY; ++y)
            ASSERT_NEAR(scaled.intensity[0][x][y], gradient.intensity[0][x][y], 1e-9) << x << "," << y;
    EXPECT_TRUE(scaled.realisation == gradient.realisation) << "the same draws keep the same cells";
    EXPECT_EQ(scaled.curves, gradient.curves);

    f().RadioButtonMultiple.UserClick();
    f().CheckBoxMInhomKfunction.UserClick();
    // The same file that was divided for the null model brings no word about scaling here.
    Load("times5.int", f().ButtonOKinhomK);
    EXPECT_EQ(Texts(), std::vector<std::string>{" This is the first-order density that will be used for construction "
                                                "of the inhomogeneous g- and K-function. "});
}

TEST_F(IntensityFileTest, PanelBoxesAndNullModelButtons) {
    f().RadioButtonMultiple.UserClick();
    f().CheckBoxMInhomKfunction.UserClick();
    EXPECT_TRUE(f().PanelInhomogK.Visible());
    EXPECT_TRUE(f().ButtonOKinhomK.Visible());
    EXPECT_FALSE(f().ButtonOKfromfile.Visible());
    f().Button44.UserClick();
    EXPECT_FALSE(f().PanelInhomogK.Visible());

    f().RadioButtonMSubSample.UserClick();
    EXPECT_FALSE(f().CheckBoxMInhomKfunction.Visible());
    EXPECT_FALSE(f().CheckBoxHInhomKfunction.Visible());
    EXPECT_TRUE(f().CheckBoxMInhomKfunction.Checked()) << "hiding does not uncheck";
    f().RadioButtonM12Random.UserClick();
    EXPECT_TRUE(f().CheckBoxMInhomKfunction.Visible());
    EXPECT_TRUE(f().CheckBoxHInhomKfunction.Visible());
    // The box was still checked, so this click clears it before the refusals are tested.
    f().CheckBoxMInhomKfunction.UserClick();

    // Coordinate data: refused with the message, the box cleared.
    auto handler = f().RadioButtonPunkte.OnClick;  // its own cell-size dialogue aside
    // SetChecked runs the OnClick handler, as the refusals below rely on. It is taken off for this
    // one change and put back afterwards.
    f().RadioButtonPunkte.OnClick = nullptr;
    f().RadioButtonPunkte.SetChecked(true);
    f().RadioButtonPunkte.OnClick = handler;
    script.log.clear();
    f().CheckBoxHInhomKfunction.SetChecked(true);
    EXPECT_FALSE(f().CheckBoxHInhomKfunction.Checked());
    EXPECT_FALSE(f().PanelInhomogK.Visible());
    EXPECT_TRUE(Said("inhomogeneous K- and g-function not in points without grid mode!"));
    script.log.clear();
    f().CheckBoxIntFile.SetChecked(true);
    EXPECT_FALSE(f().CheckBoxIntFile.Checked());
    EXPECT_TRUE(Said("this feature is not eneabled in points without grid mode! Save data in \"Data are given as "
                     "list in grid\" mode."));
}

}  // namespace
