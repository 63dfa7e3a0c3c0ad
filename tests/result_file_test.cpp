// The result file and the settings block: whole files for the ring and circle
// methods, and the header lines that depend on the settings.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "data/result_columns.h"
#include "data/result_file.h"
#include "data/result_file_reader.h"
#include "state/state.h"
#include "support/temp_dir.h"
#include "model/app.h"

namespace {

// Splits on newlines and keeps empty lines inside the text, but the newline that ends the text
// adds no extra entry: "a\n\nb\n" gives "a", "", "b". The line counts asserted below rest on this.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The tests use bare file names and check that "." is empty, so they depend on the setup of the
// base fixture. The order of the members matters: script is built before the app whose hooks take
// it, and app before the reference into it.
struct ResultFileTest : TempDirTest {
    HeadlessScript script;
    App app{MakeHeadlessHooks(script)};
    // An alias of the app's own state. Base() assigns through it, so a reset replaces the contents
    // in place and the reference stays valid.
    State& st = app.st;

    // The override must call the base SetUp itself, and first, since gtest runs just the most
    // derived one.
    void SetUp() override {
        TempDirTest::SetUp();
        Base();
    }
    // A ring analysis of one pattern of 10 points on 4 by 5 cells, r = 0..2.
    void Base() {
        // Starting from a fresh State drops whatever an earlier case set, which lets the table
        // tests call Base() again before each case.
        st = State();
        st.AnalysisMode = "pp";
        st.DataFileName = "trees.dat";
        st.MethodName = "V-B";
        st.SimulationCount = 19;
        st.RingWidth = 1;
        st.NullModel = "12random";
        st.DataMode = "multiple";
        st.DataFormat = "list";
        st.AreaMode = "all";
        st.CountPattern1 = 10;
        st.CountPattern2 = 0;
        // Set by hand to match 4 * 5 cells. Nothing here derives it from the grid, so a test that
        // changes one must decide about the other.
        st.StudyArea = 20;
        st.GridNX = 4;
        st.GridNY = 5;
        st.CellSize = 1;
        // The result and envelope vectors below need RadMax + 1 = 3 entries, one for each distance
        // from 0 to 2.
        st.RadMax = 2;
        // Together with the envelopes these values give the three possible marks: 0.5 is above 0.4
        // and prints "+", 0.25 is below 0.3 and prints "-", 0.125 lies between 0.1 and 0.2 and
        // prints "r".
        st.ResultUni = {0.5, 0.25, 0.125};
        st.EnvelopeArray1 = {0.1, 0.3, 0.1};
        st.EnvelopeArray2 = {0.4, 0.6, 0.2};
        // Zero against an envelope of 0 to 0 prints "r", so a value equal to its limit counts as
        // inside.
        st.ResultBi = {0, 0, 0};
        st.EnvelopeArray3 = {0, 0, 0};
        st.EnvelopeArray4 = {0, 0, 0};
        st.ResultBaseName = "VB_trees";
    }
    // Writes the full table and returns its lines. The name is read from the state at the time of
    // the call, so a test may change ResultBaseName first. Calling it again is fine because this
    // mode rewrites the file.
    std::vector<std::string> Written() {
        WriteResultFile(st, ResultFileMode::ResultTable);
        return Lines(ReadFile(st.ResultBaseName + ".res"));
    }
};

// Compares the whole file, including trailing blanks. The g11 columns are the O11 values times
// area over points: 0.5 * 20 / 10 = 1.0 and 0.25 * 20 / 10 = 0.5. With no points in pattern 2 the
// column line still names the g12 columns, but the rows end after g11.
TEST_F(ResultFileTest, RingMethodOnePattern) {
    WriteResultFile(st, ResultFileMode::ResultTable);
    EXPECT_EQ(ReadFile("VB_trees.res"),
              "Pointpattern analysis of file trees.dat\n"
              "Method Vardell-Brantor (ring) with  19 replicates for confidence limits, ring width =   1 \n"
              "Test Model= 12random  \n"
              "the null assumed homogeneous pattern(s)\n"
              "Analysis modus= multiple\n"
              "several points per cell allowed\n"
              "All cells within the rectangle were considered for calculating the indices\n"
              "number points of pattern 1 =   10\n"
              "number points of pattern 2 =    0\n"
              "the rectangular area contains   4*5 =   20   cells  (= dim1*dim2)\n"
              " x-grid-size=    4 y-grid-size=    5 cell-size =  1.0000 units\n"
              " Scale r r   O11(r)     E11-        E11+        O12(r)      E12-         E12+"
              "        g11(r)      E11-        E11+        g12(r)      E12-        E12+\n"
              "     0 + r   0.5000000  0.1000000   0.4000000   0.000000    0.000000     0.000000"
              "    1.000000    0.200000    0.800000  \n"
              "     1 - r   0.2500000  0.3000000   0.6000000   0.000000    0.000000     0.000000"
              "    0.500000    0.600000    1.200000  \n"
              "     2 r r   0.1250000  0.1000000   0.2000000   0.000000    0.000000     0.000000"
              "    0.250000    0.200000    0.400000  \n");
}

TEST_F(ResultFileTest, RingMethodTwoPatternsAddsThePairCorrelation) {
    // A count above zero is what brings the g12 triple into the rows; the count is also its
    // divisor.
    st.CountPattern2 = 4;
    st.ResultBi = {0.2, 0, 0};
    st.EnvelopeArray3 = {0.1, 0, 0};
    st.EnvelopeArray4 = {0.15, 0, 0};
    const auto lines = Written();
    // Twelve header lines fill indexes 0 to 11, so index 12 is the row for distance 0. The
    // assertion stops the test before the indexing below could run past the end.
    ASSERT_GE(lines.size(), 13u);
    // The second mark of the row is "+" because 0.2 exceeds its upper limit 0.15. The g12 values
    // follow from the formula below: 0.2 gives 1.0, 0.1 gives 0.5 and 0.15 gives 0.75.
    EXPECT_EQ(lines[8], "number points of pattern 2 =    4");
    // H(v) = v * 20 / 4.
    EXPECT_EQ(lines[12],
              "     0 + +   0.5000000  0.1000000   0.4000000   0.200000    0.100000     0.150000"
              "    1.000000    0.200000    0.800000    1.000000    0.500000    0.750000  ");
}

// The circle method prints no row for distance 0, so the first entry of each vector never shows.
// At distance 1 the first value 0.5 equals its upper limit and keeps "r", while -1.5 is below -1
// and gets "-"; at distance 2 the value 2.25 is above 1 and gets "+".
TEST_F(ResultFileTest, CircleMethodTwoPatternsWithTransformedL) {
    st.MethodName = "Ripley";
    st.ResultBaseName = "R_trees";
    st.EnvelopeFifth = 1;
    // Adds the two transformed columns at the end of the rows, taken from Stat11Trans and
    // Stat12Trans.
    st.BiasScale = 1;
    st.CountPattern2 = 5;
    st.ResultUni = {0, 0.5, 0.125};
    st.EnvelopeArray1 = {0, -0.5, -0.5};
    st.EnvelopeArray2 = {0, 0.5, 0.5};
    st.ResultBi = {0, -1.5, 2.25};
    st.EnvelopeArray3 = {0, -1, -1};
    st.EnvelopeArray4 = {0, 1, 1};
    st.Stat11Trans = {0, 0.5, -0.25};
    st.Stat12Trans = {0, 1.5, 2};
    WriteResultFile(st, ResultFileMode::ResultTable);
    EXPECT_EQ(ReadFile("R_trees.res"),
              "Pointpattern analysis of file trees.dat\n"
              "Method Ripley (circle) with  19 replicates for confidence limits     5th lowest and highest values "
              "of 999 simulations\n"
              "Test Model= 12random  \n"
              "the null assumed homogeneous pattern(s)\n"
              "Analysis modus= multiple\n"
              "several points per cell allowed\n"
              "All cells within the rectangle were considered for calculating the indices\n"
              "number points of pattern 1 =   10\n"
              "number points of pattern 2 =    5\n"
              "the rectangular area contains   4*5 =   20   cells  (= dim1*dim2)\n"
              " x-grid-size=    4 y-grid-size=    5 cell-size =  1.0000 units\n"
              " Scale r r   L11(r)     E11-        E11+        L12(r)      E12-         E12+       L11trans   "
              "L12trans \n"
              "     1 r -   0.5000000 -0.5000000   0.5000000  -1.500000   -1.000000     1.000000    0.500000    "
              "1.500000  \n"
              "     2 r +   0.1250000 -0.5000000   0.5000000   2.250000   -1.000000     1.000000   -0.250000    "
              "2.000000  \n");
}

TEST_F(ResultFileTest, CircleMethodWithRadMaxZeroHasNoRows) {
    st.MethodName = "Ripley";
    // Circle rows run from 1 to RadMax, so a maximum of 0 leaves an empty range and the file ends
    // with the column line, its twelfth.
    st.RadMax = 0;
    const auto lines = Written();
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[11].substr(0, 19), " Scale r r   L11(r)");
}

// ---- Header lines by setting ------------------------------------------------------

struct HeaderCase {
    // Shown by SCOPED_TRACE when an expectation fails, to tell which entry of the table it belongs
    // to.
    const char* name;
    // Applied on top of a fresh Base(), so an entry states just what differs from the ring
    // analysis set up there.
    std::function<void(State&)> settings;
    // Lines not listed here are not checked. A setting that adds or drops a header line moves the
    // later ones, so the number is part of what the entry tests.
    std::vector<std::pair<int, std::string>> lines;  // 1-based line number, text
};

const HeaderCase kHeaderCases[] = {
    {"Rectangle40By25",
     [](State& s) {
         s.GridNX = 40;
         s.GridNY = 25;
     },
     {{10, "the rectangular area contains  40*25 = 1000   cells  (= dim1*dim2)"},
      {11, " x-grid-size=   40 y-grid-size=   25 cell-size =  1.0000 units"}}},
    {"CodesAfterTheListGridText",
     [](State& s) {
         s.DataMode = "standard";
         s.PatternCode11 = 1234;
         s.PatternCode12 = s.PatternCode13 = s.PatternCode14 = 7;
         s.PatternCode21 = s.PatternCode22 = s.PatternCode23 = s.PatternCode24 = 1;
         s.MaskCode1 = -1;
     },
     {{5, "Analysis modus= standard"},
      {11, " x-grid-size=    4 y-grid-size=    5 cell-size =  1.0000 unitspattern 1 was coded with numbers 123 * 7 * 7 * 7"},
      {12, "pattern 2 was coded with numbers 1 * 1 * 1 * 1"},
      {13, "the mask was coded with numbers  -1 0 0 0"},
      {14, ""},
      {16, "     0 + r   0.5000000  0.1000000   0.4000000   0.000000    0.000000     0.000000    1.000000    "
           "0.200000    0.800000  "}}},
    {"CodesOfAMatrixStandAlone",
     [](State& s) {
         s.DataMode = "standard";
         s.DataFormat = "matrix";
         s.PatternCode11 = 7;
     },
     {{8, "number cells  of pattern 1 =   10"}, {11, "pattern 1 was coded with numbers 7 * 0 * 0 * 0"}}},
    {"AlternativeCircle", [](State& s) { s.AlternativeCircle = true; },
     {{11, " x-grid-size=    4 y-grid-size=    5 cell-size =  1.0000 units alternative circle definition"}}},
    {"MatrixWithoutCodes", [](State& s) { s.DataFormat = "matrix"; }, {{11, ""}}},
    {"FeroltCutToFourCharacters",
     [](State& s) {
         s.NullModel = "ferolt";
         // The exponent gets four characters: 12.345 loses its last digits and becomes 12.3, while
         // 0.5 in the next entry is filled up to 0.50.
         s.FeroltExponent = 12.345;
     },
     {{3, "Test Model= ferolt 12.3"}}},
    {"FeroltHalf",
     [](State& s) {
         s.NullModel = "ferolt";
         s.FeroltExponent = 0.5;
     },
     {{3, "Test Model= ferolt 0.50"}}},
    {"QuorbelTogether",
     [](State& s) {
         s.NullModel = "quorbel";
         // The word follows the model name with no blank between them.
         s.QuorbelTogether = true;
     },
     {{3, "Test Model= quorbeltogether"}}},
    {"ClusterWithHardCore",
     [](State& s) {
         s.NullModel = "cluster1";
         s.ClusterSigma = 2.5;
         s.ClusterRoh = 0.01;
         // Mode 1 prints the first radius with one decimal and the first exponent with two. Mode
         // 2, in the next entry, does the same with the second pair.
         s.HardCoreMode = 1;
         s.HardCoreRadius1 = 1.5;
         s.HardCoreExponent1 = 0.5;
     },
     {{3, "Test Model= cluster1   2.5000 0.01000000  hardcore1 * 1.5 *0.50"}}},
    {"Cluster12",
     [](State& s) {
         s.NullModel = "cluster12";
         // Six different values pin the order: the three sigmas come first, with four decimals,
         // then the three rohs in the same order, with eight.
         s.ClusterSigma = 1;
         s.ClusterSigma1 = 2;
         s.ClusterSigma2 = 12.25;
         s.ClusterRoh = 0.5;
         s.ClusterRoh1 = 0.25;
         s.ClusterRoh2 = 0.125;
         s.HardCoreMode = 2;
         s.HardCoreRadius2 = 3;
         s.HardCoreExponent2 = 1;
     },
     {{3, "Test Model= cluster12 *   1.0000 *   2.0000 *  12.2500 * 0.50000000 * 0.25000000 * 0.12500000"
          " hardcore2 * 3.0 *1.00"}}},
    {"Cluster21",
     [](State& s) {
         s.NullModel = "cluster21";
         // This model draws its second and third parameters from other fields than cluster12 does,
         // so the two need separate entries.
         s.ClusterSigma = 1;
         s.DoubleClusterSigma = 2;
         s.Cluster21Sigma3 = 3;
         s.ClusterRoh = 0.001;
         s.DoubleClusterRoh = 0.002;
         s.Cluster21Roh3 = 0.003;
     },
     {{3, "Test Model= cluster21 *   1.0000 *   2.0000 *   3.0000 * 0.00100000 * 0.00200000 * 0.00300000"}}},
    {"DoubleClusterUnivariate",
     [](State& s) {
         s.NullModel = "cluster11";
         s.ClusterSigma = 4;
         s.UniDoubleSigma1 = 8;
         s.ClusterRoh = 0.02;
         s.UniDoubleRoh1 = 0.04;
     },
     {{3, "Test Model= cluster11 *   4.0000 *   8.0000 * 0.02000000 * 0.04000000"}}},
    {"PoissonWithBothHardCores",
     [](State& s) {
         // Mode 12 prints radius and exponent of the first, the same two of the second, and then
         // the shared HardCoreExponent12. The null model is still the one from Base().
         s.HardCoreMode = 12;
         s.HardCoreRadius1 = 1;
         s.HardCoreExponent1 = 2;
         s.HardCoreRadius2 = 2;
         s.HardCoreExponent2 = 3;
         s.HardCoreExponent12 = 1.5;
     },
     {{3, "Test Model= 12random hardcore12 * 1.0 * 2.00 * 2.0 * 3.00 * 1.50"}}},
    {"ObjectsOfRealShape",
     [](State& s) {
         s.NullModel = "2random";
         s.ShapeMode = "12shape";
         s.ShapeFile1 = "a.pa1";
         s.ShapeFile2 = "b.pa2";
         // The values differ so that a swap would show: the two files, the two patch sizes,
         // neighbourhood, edge correction, margin and approximation appear in this order, and the
         // category flag adds "usecat" at the end.
         s.MaxPatchSize1 = 100;
         s.MaxPatchSize2 = 2000;
         s.PatchNeighbourhood = 8;
         s.ShapeEdgeCorrection = "smaller";
         s.ObjectMargin = 3;
         s.ShapeApproximation = 1;
         s.UseCategories = true;
     },
     {{3, "Test Model= 2random  12shape  a.pa1 b.pa2 *   100  2000  8  smaller   3    ** 1  **  usecat"}}},
    {"IntensityByMovingWindow",
     [](State& s) {
         s.NullModel = "2random";
         s.HeteroPoisson = true;
         s.HomPattern2 = true;
         s.HomRadius = 10;
         s.KernelUsed = true;
     },
     {{4, "the null model used the first-order density of pattern 2 at radius    10  Epanecnikov"},
      {5, "Analysis modus= multiple"}}},
    {"IntensityFromFile",
     [](State& s) {
         s.HeteroPoisson = true;
         s.IntensityFromFile = true;
         s.HomPattern12 = true;
         s.IntensityFileName = "int.dat";
     },
     {{4, "the null model used for the first-order density of pattern 12 the file int.dat"}}},
    {"HeteroWithAnotherModel",
     [](State& s) {
         s.HeteroPoisson = true;
         s.NullModel = "move";
     },
     {{4, "the null model assumed homogeneous pattern(s)"}}},
    {"InhomogeneousStatistics",
     [](State& s) {
         s.InhomogeneousMode = true;
         s.IntensityFileName = "int.dat";
         s.InhomFact1 = 1.25;
         s.InhomFact2 = 100;
     },
     {{4, "Inhomogeneous K- and g-functions with intensity in file int.dat"},
      {8, "number points of pattern 1 =   10  Inhomfact1=     1.25"},
      {9, "number points of pattern 2 =    0  Inhomfact2=   100.00"}}},
    {"OnePointPerCell", [](State& s) { s.OnePointPerCell = true; }, {{6, "only one point per cell allowed"}}},
    {"OnePointPerPattern",
     [](State& s) {
         s.OnePointPerCell = true;
         // When both flags are set, the text for one point per pattern takes the place of the one
         // for one point per cell.
         s.OnePointPerPattern = true;
     },
     {{6, "one point per pattern allowed"}}},
    {"Subarea",
     [](State& s) {
         s.AreaMode = "habitat";
         s.ShapeFileName = "border.txt";
         // For a subarea the number of cells is StudyArea itself; the grid would give 20.
         s.StudyArea = 17;
     },
     {{7, "Only cells within an subarea were considered for calculating the indices  shapefile used: border.txt"},
      {10, "the subarea considered contains    17   cells"}}},
    {"CombinedRectangles",
     [](State& s) {
         s.CombineReplicates = true;
         s.ReplicateCount = 3;
         // The joined area, 3 * 20 cells. It also scales g11: 0.5 * 60 / 10 = 3.0, with limits 0.6
         // and 2.4.
         s.StudyArea = 60;
         // The four replicate values stand between the O12 triple and g11, in the order min and
         // max of 11, then min and max of 12. The fractions are exact in a float, so the printed
         // digits are exact too.
         s.ReplicateMin11 = {0.125f};
         s.ReplicateMax11 = {0.75f};
         s.ReplicateMin12 = {-0.5f};
         s.ReplicateMax12 = {1.5f};
     },
     {{10, "the 3  rectangular areas contains   60   cells "},
      {12, " Scale r r   O11(r)     E11-        E11+        O12(r)      E12-         E12+        g11min      g11max"
           "      g12min      g12max        g11(r)      E11-        E11+        g12(r)      E12-        E12+"},
      // G(v) = v * 60 / 10.
      {13, "     0 + r   0.5000000  0.1000000   0.4000000   0.000000    0.000000     0.000000    0.125000    0.750000"
           "   -0.500000    1.500000  3.000000    0.600000    2.400000  "}}},
    {"CombinedSubareas",
     [](State& s) {
         s.CombineReplicates = true;
         s.AreaMode = "habitat";
         s.ReplicateCount = 3;
         s.StudyArea = 60;
     },
     {{10, "the  3  subareas considered contains    60   cells"}}},
    {"Correlation",
     [](State& s) {
         s.AnalysisMode = "corr";
         s.NullModel = "permutation";
     },
     {{1, "Spatial autocorrelation analysis of file trees.dat"},
      {2, "  19 replicates for confidence limits  "},
      {3, "Test Model= permutation  "},
      {4, "ListOrMatrix= list"},
      {5, ""},
      {7, ""},
      {8, ""},
      {9, "the rectangular area contains   4*5 =   20   cells  (= dim1*dim2)"},
      {12, "     0 + r   0.5000000  0.1000000   0.4000000  0.0000000  0.0000000   0.0000000 "}}},
    {"OtherAnalysisModeHasNoTitle", [](State& s) { s.AnalysisMode = "hom"; },
     {{1, "Method Vardell-Brantor (ring) with  19 replicates for confidence limits, ring width =   1 "},
      {3, "Analysis modus= multiple"}}},
    {"SubsampleCirclePair",
     [](State& s) {
         s.NullModel = "subsample";
         s.MethodName = "Ripley";
         s.StatisticPair = "L21 - L12";
         s.CountPattern2 = 5;
     },
     {{8, "number points of pattern 1 =    5"},
      {9, "number points of pattern 2 =   10"},
      {12, " Scale r r   L21,       E21,        E21+,      L21-L12,   E21-E12-,   E21-E12+"}}},
    {"SubsampleRingPairInG",
     [](State& s) {
         s.NullModel = "subsample";
         s.StatisticPair = "g12";
     },
     {{12, " Scale r r   g11(r),    E11-,       E11+,      g12(r),    E12-,       E12+"}}},
    {"SubsampleRingWithAnLPairHasNoColumnLine",
     [](State& s) {
         s.NullModel = "subsample";
         s.StatisticPair = "L21 - L12";
     },
     {{12, "     0 + r   0.5000000  0.1000000   0.4000000   0.000000    0.000000     0.000000  "}}},
    {"BivariateDoubleClusterCircle",
     [](State& s) {
         s.NullModel = "cluster22";
         // The rows hold a single triple, taken from ResultUni and its envelope, under names that
         // say 22. Being a circle run, its first row is distance 1.
         s.DoubleClusterBivariate = true;
         s.MethodName = "Ripley";
     },
     {{12, " Scale r r   L22(r)     E22-        E22+   "}, {13, "     1 - r   0.2500000  0.3000000   0.6000000 "}}},
    {"BivariateDoubleClusterRing",
     [](State& s) {
         s.NullModel = "cluster22";
         s.DoubleClusterBivariate = true;
         // Joined plots add two more names, the range of g22, to the ring form of this header.
         s.CombineReplicates = true;
     },
     {{12, " Scale r r   O22(r)     E22-        E22+         g22min    g22max"}}},
};

TEST_F(ResultFileTest, HeaderVariants) {
    for (const HeaderCase& c : kHeaderCases) {
        SCOPED_TRACE(c.name);
        // Without this reset the settings of one entry would leak into the next.
        Base();
        c.settings(st);
        const auto lines = Written();
        for (const auto& [number, text] : c.lines) {
            // A short file ends the whole test here, because the next line indexes without a
            // check. A wrong text only records a failure and the loop goes on.
            ASSERT_LE(number, static_cast<int>(lines.size()));
            EXPECT_EQ(lines[number - 1], text) << "line " << number;
        }
    }
}

// Column 48 counts from 1, so the label starts at index 47. The fixed place holds because both
// label forms are seven characters long.
TEST_F(ResultFileTest, EveryPairLineHasItsFourthLabelInColumn48) {
    const char* pairs[] = {"L12",       "L21",       "L12 - L11", "L21 - L11", "L22 - L11",
                           "L12 - L21", "L21 - L22", "L12 - L22", "L11 - L22", "L21 - L12"};
    for (const char* pair : pairs) {
        SCOPED_TRACE(pair);
        Base();
        st.NullModel = "subsample";
        st.MethodName = "Ripley";
        st.StatisticPair = pair;
        const auto lines = Written();
        std::string expected = pair;
        // A single name takes a suffix: "L12" becomes "L12(r),". A pair loses its blanks: "L12 -
        // L11" keeps characters 0 to 2 and 6 to 8 and becomes "L12-L11".
        if (expected.size() == 3)
            expected += "(r),";
        else
            expected = expected.substr(0, 3) + "-" + expected.substr(6, 3);
        // 47 + 7 = 54 characters are needed for a full label; a shorter line would make substr
        // return less or throw.
        ASSERT_GE(lines[11].size(), 54u);
        EXPECT_EQ(lines[11].substr(47, 7), expected);
    }
}

TEST_F(ResultFileTest, TrailerNamesReplicatesAndBorderCounts) {
    st.CombineReplicates = true;
    st.ReplicateCount = 2;
    st.ReplicateFiles = {"plot1.dat", "plot2.dat"};
    st.OutputBiasData = 1;
    st.SimulationIndex = 2;
    st.SimulationCount = 2;
    st.DistToBorderCount = {1, 2, 3, 4, 5};
    st.ShapeEdgeCorrection = "smaller";
    // Three values for indexes 0 to 2, matching SimulationIndex and SimulationCount of 2. Both
    // count lines of the trailer print the three.
    st.SimPoints1 = {10, 9, 8};
    st.SimPoints2 = {0, 1, 2};
    const auto lines = Written();
    // Twelve header lines and three rows, then eight trailer lines: the sentence, two file names,
    // two empty lines, the border counts and the two point counts.
    ASSERT_EQ(lines.size(), 15u + 8u);
    const std::vector<std::string> trailer(lines.end() - 8, lines.end());
    EXPECT_EQ(trailer, (std::vector<std::string>{
                           "This result file joined the results from point-pattern analysis of several single analyses "
                           "in different replicate plots, namely:",
                           "plot1.dat",
                           "plot2.dat",
                           "",
                           "",
                           "DistDistanceToBorder 0,1,2...     1      2      3      4      5  ",
                           "Anzpat1=    10      9      8  ",
                           "Anzpat2=     0      1      2  ",
                       }));
}

TEST_F(ResultFileTest, SettingsBlockIsAppendedWithoutRows) {
    // This mode appends to a file that must already exist, so the test writes one line first and
    // later checks that it is still on top.
    WriteFile("Uni_confidence.dat", "curve\n");
    st.OutputBaseName = "Uni_confidence";
    st.NullModel = "subsample";
    st.StatisticPair = "g12 - g11";
    WriteResultFile(st, ResultFileMode::SettingsBlock);
    const auto dat = Lines(ReadFile("Uni_confidence.dat"));
    // The line "curve" plus twelve header lines. The subsample model writes its column names in
    // this mode, but no rows follow.
    ASSERT_EQ(dat.size(), 13u);
    EXPECT_EQ(dat[0], "curve");
    EXPECT_EQ(dat[1], "Pointpattern analysis of file trees.dat");
    EXPECT_EQ(dat[12], " Scale r r   g11,       E11,        E11+,      g12-g11,   E12-E11-,   E12-E11+");

    // Other models write no column line outside mode 1; mode 3 starts with two empty lines.
    st.NullModel = "12random";
    WriteFile("fit.fit", "report\n");
    st.OutputBaseName = "fit";
    WriteResultFile(st, ResultFileMode::FitSettings);
    // One line of the report plus eleven header lines, since this model leaves out the column
    // names here.
    EXPECT_EQ(Lines(ReadFile("fit.fit")).size(), 12u);
    WriteFile("grid.int", "grid\n");
    // The intensity mode takes its name from IntFileBase and the extension .int, not from
    // OutputBaseName.
    st.IntFileBase = "grid";
    WriteResultFile(st, ResultFileMode::IntensitySettings);
    const auto grid = Lines(ReadFile("grid.int"));
    // The line "grid", two empty lines and eleven header lines, the last of which gives the grid
    // sizes.
    ASSERT_EQ(grid.size(), 14u);
    EXPECT_EQ(grid[1], "");
    EXPECT_EQ(grid[2], "");
    EXPECT_EQ(grid[3], "Pointpattern analysis of file trees.dat");
    EXPECT_EQ(grid[13], " x-grid-size=    4 y-grid-size=    5 cell-size =  1.0000 units");

    // Mode 1 rewrites.
    WriteResultFile(st, ResultFileMode::ResultTable);
    // The second call shows the difference from appending: the file has 12 + 3 = 15 lines, not 30.
    WriteResultFile(st, ResultFileMode::ResultTable);
    EXPECT_EQ(Lines(ReadFile("VB_trees.res")).size(), 15u);
}

TEST_F(ResultFileTest, FileNamesAreCheckedBeforeAnythingIsWritten) {
    // An empty name means no output: the call returns without an error and leaves no file behind.
    st.ResultBaseName = "";
    WriteResultFile(st, ResultFileMode::ResultTable);
    EXPECT_TRUE(std::filesystem::is_empty("."));

    // A name holding a slash or a backslash is refused with an exception, so a result name cannot
    // point into another directory.
    for (const char* bad : {"../escape", "sub/name", "sub\\name"}) {
        SCOPED_TRACE(bad);
        st.ResultBaseName = bad;
        EXPECT_THROW(WriteResultFile(st, ResultFileMode::ResultTable), TessavoError);
    }
    // Appending needs an existing file. The failed call must not create one, or a settings block
    // would stand alone without the data it describes.
    st.OutputBaseName = "missing";
    EXPECT_THROW(WriteResultFile(st, ResultFileMode::SettingsBlock), FileError);
    EXPECT_FALSE(std::filesystem::exists("missing.dat"));
    EXPECT_TRUE(std::filesystem::is_empty("."));
}

}  // namespace

// Written through the column table and read back by the reader: every row
// holds the columns the table gives the layout, with the values the table
// names; where the header names exactly the rows' columns, it names as many.
TEST_F(ResultFileTest, ColumnTableRoundTripsThroughTheReader) {
    struct Case {
        const char* name;
        std::function<void(State&)> settings;
        // Nine values are the O11, O12 and g11 triples; pattern 2 adds the g12 triple and joined
        // plots add four range values, giving 16. The circle case has two L triples, two
        // transformed values and four range values, giving 12.
        std::size_t columns;  // values per row after the distance and its marks
        // False for the one-pattern cases, where the header names twelve columns but the rows hold
        // nine values.
        bool headerNamesTheRows;
    };
    const Case cases[] = {
        {"ring, one pattern", [](State&) {}, 9, false},
        {"ring, two patterns", [](State& s) { s.CountPattern2 = 4; }, 12, true},
        {"ring, joined plots",
         [](State& s) {
             s.CountPattern2 = 4;
             s.CombineReplicates = true;
             // Two of the four range vectors are filled here; the number of columns follows from
             // the settings, not from which vectors hold data.
             s.ReplicateMin11 = {0.5f, 1.5f, 2.5f};
             s.ReplicateMax12 = {3, 4, 5};
         },
         16, true},
        {"circle, transformed and joined",
         [](State& s) {
             s.MethodName = "Ripley";
             s.CountPattern2 = 5;
             s.BiasScale = 1;
             s.CombineReplicates = true;
             s.Stat11Trans = {0, 0.5, -0.25};
             s.Stat12Trans = {0, 1.5, 2};
             s.ReplicateMax11 = {1, 2, 3};
         },
         12, true},
        {"ring, no simulation", [](State& s) { s.SimulationCount = 0; }, 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Base();
        // Set before the case runs, so a case could still replace them. Nonzero values for pattern
        // 2 make a mixed-up column show.
        st.ResultBi = {0.2, -0.5, 0.75};
        st.EnvelopeArray3 = {0.1, -1, 0.5};
        st.EnvelopeArray4 = {0.15, 0, 1};
        c.settings(st);
        const auto lines = Written();
        const ResultFileSettings back = ReadResultFileSettings(st.ResultBaseName + ".res");
        const ResultLayout layout = ResultLayoutOf(st);
        const bool tested = st.SimulationCount > 0;
        // The circle method starts at distance 1, so with RadMax 2 the reader must find two rows,
        // and for the ring method three.
        const int r0 = layout.ripley ? 1 : 0;
        ASSERT_EQ(back.rowCount, st.RadMax - r0 + 1);
        for (int r = r0; r <= st.RadMax; ++r) {
            // The reader's rows count from 0, so the first distance has to be subtracted.
            const std::vector<double>& row = back.rowValues[r - r0];
            ASSERT_EQ(row.size(), c.columns) << "distance " << r;
            std::size_t i = 0;
            for (const ResultColumn& col : ResultColumns()) {
                // The index moves on only for columns the layout has, which keeps it in step with
                // the values read from the file.
                if (!col.inRows(layout)) continue;
                const double v = ResultValueAt(st, col.value, r, tested);
                // The file holds rounded text, so the value may differ by half a unit of the last
                // printed decimal: 0.0000005 for a column with six.
                EXPECT_NEAR(row[i], v, 0.5 * std::pow(10.0, -col.decimals)) << "distance " << r << ", column " << i;
                ++i;
            }
        }
        // The header: " Scale r r" and one name per column.
        std::istringstream header(lines.at(11));
        std::vector<std::string> names;
        for (std::string w; header >> w;) names.push_back(w);
        // "Scale", "r" and "r" are split off as three words of their own, hence the subtraction of
        // 3 below.
        ASSERT_GE(names.size(), 3u);
        if (c.headerNamesTheRows) EXPECT_EQ(names.size() - 3, c.columns);
        EXPECT_FALSE(back.doubleClusterBivariate);
    }

    // The bivariate double cluster's header names the triple of pattern 2, and the reader knows it.
    for (const char* method : {"V-B", "Ripley"}) {
        SCOPED_TRACE(method);
        Base();
        st.MethodName = method;
        st.NullModel = "cluster22";
        st.DoubleClusterBivariate = true;
        const auto lines = Written();
        const std::string first = st.MethodName == "V-B" ? "O22(r)" : "L22(r)";
        EXPECT_EQ(lines.at(11).substr(0, 19), " Scale r r   " + first);
        EXPECT_TRUE(IsBivariateDoubleClusterHeader(lines.at(11)));
        // The model name stays "cluster22", so this shows that the flag, not the name, decides the
        // header. Written() rewrites the file, and the earlier lines were already copied.
        st.DoubleClusterBivariate = false;
        EXPECT_FALSE(IsBivariateDoubleClusterHeader(Written().at(11)));
    }
}
