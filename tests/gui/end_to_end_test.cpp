// Runs of "Calculate Index" driven through the real window by scenario
// scripts, checked against a brute-force computation of the statistics.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <iomanip>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <QImage>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "correlation_oracle.h"
#include "gui/qt_app.h"
#include "scenario/scenario_runner.h"

namespace fs = std::filesystem;
// Drives the program's window with scenario scripts in a scratch copy of the example files and
// checks what each run leaves behind: chart dumps, temporary grids, confidence files, pictures and
// the log of message boxes. For the basic runs the loaders read the same example file into a
// Pattern, BruteForce computes the curves from it, and the fixture's Expect methods compare them
// with the output. Run has to come first, since the Expect methods read files from the scratch
// directory. The close test starts the scenario program as a process of its own and hands it this
// environment.
extern char** environ;

namespace {

// Patterns on the grid, indexed [x][y] from 1.
struct Pattern {
    // p1 and p2 count points per cell, so a cell may hold several; mask is 1 inside the study area
    // and 0 outside.
    int nx = 0, ny = 0;
    std::vector<std::vector<int>> p1, p2, mask;
    void Size(int x, int y, int maskValue) {
        nx = x;
        ny = y;
        // A spare row and column on either side keep the indices 0 and nx + 1 valid, while the
        // data run from 1 to nx.
        p1.assign(nx + 2, std::vector<int>(ny + 2, 0));
        p2 = p1;
        mask.assign(nx + 2, std::vector<int>(ny + 2, maskValue));
    }
};

// Line breaks are lost, so a grid file becomes its four header numbers followed by the cells, and
// cell values start at index 4.
std::vector<std::string> Tokens(const std::string& file) {
    std::ifstream in(file);
    std::vector<std::string> t;
    for (std::string w; in >> w;) t.push_back(w);
    return t;
}

// Codes x outer, y inner: 7 marks pattern 1, 1 pattern 2, a negative code lies outside.
Pattern ReadCodes(std::istream& in, int nx, int ny, bool irregular) {
    Pattern p;
    p.Size(nx, ny, 1);
    for (int x = 1; x <= nx; ++x)
        for (int y = 1; y <= ny; ++y) {
            int v;
            in >> v;
            p.p1[x][y] = v == 7;
            p.p2[x][y] = v == 1;
            // In a run over the whole rectangle a negative code is just a cell without points and
            // stays in the study area.
            if (irregular && v < 0) p.mask[x][y] = 0;
        }
    return p;
}

Pattern LoadMatrix(const std::string& file, bool irregular) {
    std::ifstream in(file);
    int x0, x1, y0, y1;
    in >> x0 >> x1 >> y0 >> y1;
    // The limits are inclusive, so 1 to 60 makes 60 cells.
    return ReadCodes(in, x1 - x0 + 1, y1 - y0 + 1, irregular);
}

// ArcView grid: file row i is grid column x = i.
Pattern LoadAsc(const std::string& file, bool irregular) {
    std::ifstream in(file);
    std::string key, line;
    int cols, rows;
    in >> key >> cols >> key >> rows;
    // The first call just finishes the line of the row count; the other four skip the corner, cell
    // size and no-data lines.
    for (int i = 0; i < 5; ++i) std::getline(in, line);
    return ReadCodes(in, rows, cols, irregular);
}

Pattern LoadList(const std::string& file, bool irregular) {
    std::ifstream in(file);
    int x0, x1, y0, y1, n;
    in >> x0 >> x1 >> y0 >> y1 >> n;
    Pattern p;
    // For an irregular area the list itself defines the study area: the mask starts at 0 and each
    // listed cell sets it to 1. Otherwise unlisted cells are empty but still belong to the area.
    p.Size(x1 - x0 + 1, y1 - y0 + 1, irregular ? 0 : 1);
    for (int i = 0; i < n; ++i) {
        int x, y, a, b;
        in >> x >> y >> a >> b;
        x = x - x0 + 1;
        y = y - y0 + 1;
        // Counts are added, so a cell listed more than once keeps all its points.
        p.p1[x][y] += a;
        p.p2[x][y] += b;
        p.mask[x][y] = 1;
    }
    return p;
}

// Point coordinates laid on cells of side `cell` (points on the far edge join the last cell).
Pattern LoadPoints(const std::string& file, double cell) {
    std::ifstream in(file);
    double xmin, xmax, ymin, ymax;
    int n;
    in >> xmin >> xmax >> ymin >> ymax >> n;
    Pattern p;
    // The small addend guards against quotients that fall just short of a whole number: 0.3 / 0.1
    // is 2.9999999999999996 in doubles and would be cut to 2 cells instead of 3.
    p.Size(static_cast<int>((xmax - xmin) / cell + 1e-8), static_cast<int>((ymax - ymin) / cell + 1e-8), 1);
    for (int i = 0; i < n; ++i) {
        double x, y;
        int a, b;
        in >> x >> y >> a >> b;
        // Cells count from 1. With 100 cells of side 1 starting at 0, x = 99.5 gives cell 100, and
        // x = 100 gives 101, which the minimum brings back to 100.
        int cx = std::min(p.nx, static_cast<int>((x - xmin) / cell + 1e-8) + 1);
        int cy = std::min(p.ny, static_cast<int>((y - ymin) / cell + 1e-8) + 1);
        p.p1[cx][cy] += a;
        p.p2[cx][cy] += b;
    }
    return p;
}

// The expected curves of one pattern. uni relates points of pattern 1 to each other and bi relates
// them to pattern 2; both are indexed by r directly, whereas the dumped pattern charts begin at r
// = 1.
struct Curves {
    int radMax = 0;
    std::vector<double> uni, bi;  // r = 0..radMax
};

// Every pattern-1 point against every study-area cell; ring width 1.
Curves BruteForce(const Pattern& p, bool circle) {
    Curves c;
    // Half the shorter side, at most 50: a 60 x 40 grid gives 20. ExpectCurves requires the chart
    // to have exactly this many points, so the rule has to match the one the window applies.
    c.radMax = std::min(50, std::min(p.nx, p.ny) / 2);
    const int R = c.radMax;
    std::vector<double> area(R + 1), n1(R + 1), n2(R + 1);
    double points1 = 0, points2 = 0, cells = 0, focal = 0;
    for (int x = 1; x <= p.nx; ++x)
        for (int y = 1; y <= p.ny; ++y)
            if (p.mask[x][y]) {
                cells += 1;
                points1 += p.p1[x][y];
                points2 += p.p2[x][y];
            }
    for (int fx = 1; fx <= p.nx; ++fx)
        for (int fy = 1; fy <= p.ny; ++fy) {
            if (!p.mask[fx][fy]) continue;
            // Each point is a focal point of its own, so a cell with two points adds its whole
            // neighbourhood twice, to the areas as well as to the counts.
            for (int point = 0; point < p.p1[fx][fy]; ++point) {
                focal += 1;
                for (int x = 1; x <= p.nx; ++x)
                    for (int y = 1; y <= p.ny; ++y) {
                        if (!p.mask[x][y]) continue;
                        const double d = std::sqrt(double((x - fx) * (x - fx) + (y - fy) * (y - fy)));
                        if (d - 0.5 > R) continue;
                        const int k0 = static_cast<int>(d);
                        // For circles a cell counts for its own distance class and for all larger
                        // ones up to R, which makes the sums cumulative; for rings it counts for
                        // one class.
                        const int k1 = circle ? R : k0;
                        for (int k = k0; k <= std::min(k1, R); ++k) {
                            area[k] += 1;
                            // The focal point is not its own neighbour: in its own cell a count of
                            // 2 leaves 1. Pattern 2 needs no such correction.
                            n1[k] += p.p1[x][y] - (x == fx && y == fy ? 1 : 0);
                            n2[k] += p.p2[x][y];
                        }
                    }
            }
        }
    c.uni.assign(R + 1, 0);
    c.bi.assign(R + 1, 0);
    // The intensity of pattern 1 leaves out the focal point, just as the counts do: 101 points on
    // 3600 cells give 100 / 3600. A single point or an empty pattern gives 0, which the divisions
    // below test for.
    const double lambda1 = points1 > 1 ? (points1 - 1) / cells : 0, lambda2 = points2 > 0 ? points2 / cells : 0;
    for (int r = circle ? 1 : 0; r <= R; ++r) {
        // A distance class that no cell fell into keeps its 0 instead of dividing by zero.
        if (area[r] == 0) continue;
        if (!circle) {
            // The ring statistic is a ratio of sums: all neighbours over all cells visited, taken
            // over every focal point together rather than averaged point by point.
            c.uni[r] = n1[r] / area[r];
            c.bi[r] = n2[r] / area[r];
        } else {
            const double k11 = lambda1 > 0 ? n1[r] / focal / lambda1 : 0;
            const double k12 = lambda2 > 0 ? n2[r] / focal / lambda2 : 0;
            // The mean number of study cells in a circle takes the place of pi r squared, which
            // allows for circles cut by the border. If neighbours are as dense as lambda, k11
            // equals a, the root is 1 and the curve is 0; clustering makes it positive.
            const double a = area[r] / focal;
            c.uni[r] = r * (std::sqrt(k11 / a) - 1);
            c.bi[r] = r * (std::sqrt(k12 / a) - 1);
        }
    }
    return c;
}

using SeriesDump = std::map<std::string, std::vector<std::pair<double, double>>>;

// Reads a chart dump back into one list of points per series name. A missing file gives an empty
// map, on which the callers' at() then throws and fails the test.
SeriesDump ReadSeries(const fs::path& file) {
    SeriesDump d;
    std::ifstream in(file);
    std::string line, current;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        double x, y;
        // A line that starts with two numbers is a point of the current series; anything else is
        // the name of the next one. The name is entered at once, so a series without points is
        // still found, with size 0.
        if (ls >> x >> y)
            d[current].push_back({x, y});
        else
            current = line, d[current];
    }
    return d;
}

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        QtApp();
        // Test name and process id keep tests that run at the same time out of each other's files.
        dir_ = fs::temp_directory_path() /
               ("tessavo_e2e_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // Names starting with "temp" are left out because the program writes files of such names
        // itself; a copied one could pass for the output of the run under test.
        for (const auto& e : fs::directory_iterator(TESSAVO_EXAMPLES_DIR))
            if ((e.path().extension() == ".dat" || e.path().extension() == ".asc" || e.path().extension() == ".shp" ||
                 e.path().extension() == ".int") &&
                e.path().filename().string().rfind("temp", 0) != 0)
                fs::copy(e.path(), dir_ / e.path().filename());
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs one scenario with the scratch directory as its working directory and returns the log. A
    // wrong exit code is recorded without stopping the test, so the caller's own checks still
    // report.
    std::string Run(const std::string& scenario, int expectCode = 0) {
        std::ostringstream log;
        const int code = RunScenario(std::string(TESSAVO_SCENARIO_DIR) + "/" + scenario, dir_.string(), log);
        EXPECT_EQ(code, expectCode) << log.str();
        return log.str();
    }

    // Without points of pattern 2 in the study area the bivariate chart has no curve.
    void ExpectCurves(const Curves& want, bool circle, const Pattern& p) {
        const SeriesDump uni = ReadSeries(dir_ / "uni.txt"), bi = ReadSeries(dir_ / "bi.txt");
        const auto& u = uni.at("Series1");
        const auto& b = bi.at("LineSeries1");
        // Only points inside the study area count, since the expected curve ignores the others as
        // well.
        int points2 = 0;
        for (int x = 1; x <= p.nx; ++x)
            for (int y = 1; y <= p.ny; ++y)
                if (p.mask[x][y]) points2 += p.p2[x][y];
        // The sizes are asserted before the loop because it indexes by them. The charts hold r = 1
        // to radMax, hence the index r - 1 next to want.uni[r].
        ASSERT_EQ(u.size(), static_cast<std::size_t>(want.radMax));
        ASSERT_EQ(b.size(), points2 > 0 ? static_cast<std::size_t>(want.radMax) : 0u);
        for (int r = 1; r <= want.radMax; ++r) {
            EXPECT_EQ(u[r - 1].first, r);
            EXPECT_NEAR(u[r - 1].second, want.uni[r], 2e-6) << (circle ? "L11" : "O11") << " at r = " << r;
            if (points2 > 0)
                EXPECT_NEAR(b[r - 1].second, want.bi[r], 2e-6) << (circle ? "L12" : "O12") << " at r = " << r;
        }
    }

    // The temporary grids hold the observed pattern, -1 outside the study area.
    void ExpectTempFiles(const Pattern& p) {
        const std::vector<std::string> t1 = Tokens((dir_ / "tempp1.dat").string());
        const std::vector<std::string> hab = Tokens((dir_ / "temphab.dat").string());
        // Four header numbers and one value per cell, x outer and y inner; the loops below must
        // keep that order, since i simply advances with them.
        ASSERT_EQ(t1.size(), 4u + p.nx * p.ny);
        ASSERT_EQ(hab.size(), 4u + p.nx * p.ny);
        std::size_t i = 4;
        for (int x = 1; x <= p.nx; ++x)
            for (int y = 1; y <= p.ny; ++y, ++i) {
                ASSERT_EQ(std::stoi(t1[i]), p.mask[x][y] ? p.p1[x][y] : -1) << x << "," << y;
                ASSERT_EQ(std::stoi(hab[i]), p.mask[x][y]) << x << "," << y;
            }
    }

    // One line per focal point in "temp_indO.dat".
    void ExpectPointFile(const Pattern& p, bool circle) {
        std::ifstream in(dir_ / "temp_indO.dat");
        std::string header, line;
        std::getline(in, header);
        EXPECT_EQ(header.rfind(circle ? "x,y,K11(0),K11(1)," : "x,y,O11(0),O11(1),", 0), 0u) << header;
        // The point lines end at the first empty line. A cell with two points contributes two
        // lines, which is why the comparison is with the sum of the counts and not with the number
        // of occupied cells.
        int lines = 0;
        while (std::getline(in, line) && !line.empty()) ++lines;
        int points = 0;
        for (int x = 1; x <= p.nx; ++x)
            for (int y = 1; y <= p.ny; ++y)
                if (p.mask[x][y]) points += p.p1[x][y];
        EXPECT_EQ(lines, points);
    }

    // Runs the scenario, then compares curves, temporary grids and point file with the pattern.
    // The pattern has to be loaded from the same example file the scenario chooses, with the same
    // rule for the study area.
    void Check(const std::string& scenario, const Pattern& p, bool circle) {
        const std::string log = Run(scenario);
        EXPECT_EQ(log.find("box ["), std::string::npos) << "no message box expected:\n" << log;
        ExpectCurves(BruteForce(p, circle), circle, p);
        ExpectTempFiles(p);
        ExpectPointFile(p, circle);
    }

    // The simulated curves of a confidence file, [simulation][r], and the
    // simulation count that its settings block names.
    struct Confidence {
        std::vector<std::vector<double>> curves;
        // Stays -1 if no settings line names a count, so the comparison with the number of curves
        // fails instead of passing by chance.
        int replicates = -1;
    };
    Confidence ReadConfidence(const std::string& name) {
        Confidence c;
        std::ifstream in(dir_ / name);
        std::string line;
        // The first line is a heading. The curves follow, one simulation per line with column r
        // for distance r, up to the first empty line; the settings come after that.
        std::getline(in, line);
        while (std::getline(in, line) && !line.empty()) {
            std::istringstream ls(line);
            c.curves.emplace_back();
            for (double v; ls >> v;) c.curves.back().push_back(v);
        }
        // The number stands between "with" and " replicates". In "with  19 replicates" the phrase
        // starts at 8 and "with" at 0, so four characters from position 4 are taken, "  19", and
        // stoi skips the blanks. Searching backwards from the phrase avoids an earlier "with" in
        // the same line.
        while (std::getline(in, line))
            if (const auto at = line.find(" replicates for confidence limits"); at != std::string::npos)
                c.replicates = std::stoi(line.substr(line.rfind("with", at) + 4, at - line.rfind("with", at) - 4));
        return c;
    }

    // The envelopes the charts show are the lowest and highest simulated
    // value per distance class of the confidence files (6 decimals there),
    // and the files hold exactly the simulations the settings name.
    void ExpectChartEnvelopesFromTheConfidenceFiles(int sims) {
        const SeriesDump uni = ReadSeries(dir_ / "uni.txt"), bi = ReadSeries(dir_ / "bi.txt");
        struct Chart {
            const char* file;
            const SeriesDump& dump;
            const char *lower, *upper;
        };
        // The numbering of the series is crossed between the charts: the lower envelope is the
        // smaller number in the first and the larger one in the second.
        for (const Chart& ch : {Chart{"Uni_confidence.dat", uni, "Series5", "Series6"},
                                Chart{"Bi_confidence.dat", bi, "Series8", "Series7"}}) {
            SCOPED_TRACE(ch.file);
            const Confidence c = ReadConfidence(ch.file);
            // Asserted before the envelopes are compared: with fewer curves than expected, a
            // lowest and highest value would say nothing about the run.
            ASSERT_EQ(static_cast<int>(c.curves.size()), sims);
            EXPECT_EQ(c.replicates, sims);
            const auto& lower = ch.dump.at(ch.lower);
            const auto& upper = ch.dump.at(ch.upper);
            ASSERT_FALSE(lower.empty());
            ASSERT_EQ(lower.size(), upper.size());
            for (std::size_t i = 0; i < lower.size(); ++i) {
                // The distance comes from the chart point and not from its position, so the
                // comparison works for charts that start at r = 0 and for those that start at 1.
                const int r = static_cast<int>(lower[i].first);
                double lo = 1e300, hi = -1e300;
                for (const auto& curve : c.curves) {
                    // Protects the indexing below. A negative distance becomes a huge unsigned
                    // number and is caught here too.
                    ASSERT_LT(static_cast<std::size_t>(r), curve.size());
                    lo = std::min(lo, curve[r]);
                    hi = std::max(hi, curve[r]);
                }
                // Both sides are rounded text, the file to six decimals and the dump on its own
                // account, so the tolerance is somewhat wider than one rounding error.
                EXPECT_NEAR(lower[i].second, lo, 1.5e-6) << "lower envelope at r = " << r;
                EXPECT_NEAR(upper[i].second, hi, 1.5e-6) << "upper envelope at r = " << r;
            }
        }
    }

    fs::path dir_;
};

TEST_F(EndToEnd, CodedMatrixMap) {
    const Pattern p = LoadMatrix(std::string(TESSAVO_EXAMPLES_DIR) + "/trees_clustered.dat", false);
    Check("matrix_ring.txt", p, false);
    fs::create_directories(TESSAVO_TEST_OUTPUT_DIR);
    // The picture is copied out because TearDown deletes the scratch directory, and before the
    // next scenario so that it shows the ring run.
    fs::copy_file(dir_ / "window.png", fs::path(TESSAVO_TEST_OUTPUT_DIR) / "run_matrix_ring.png",
                  fs::copy_options::overwrite_existing);
    Check("matrix_circle.txt", p, true);
}

TEST_F(EndToEnd, ArcViewGridWithIrregularArea) {
    const Pattern p = LoadAsc(std::string(TESSAVO_EXAMPLES_DIR) + "/shrubs_regular.asc", true);
    Check("asc_irregular_ring.txt", p, false);
    Check("asc_irregular_circle.txt", p, true);
}

TEST_F(EndToEnd, ListInGrid) {
    const Pattern p = LoadList(std::string(TESSAVO_EXAMPLES_DIR) + "/saplings_list.dat", false);
    Check("list_ring.txt", p, false);
    Check("list_circle.txt", p, true);
}

TEST_F(EndToEnd, ListOverIrregularArea) {
    const Pattern p = LoadList(std::string(TESSAVO_EXAMPLES_DIR) + "/meadow_irregular.dat", true);
    Check("list_irregular_ring.txt", p, false);
    Check("list_irregular_circle.txt", p, true);
}

TEST_F(EndToEnd, PointCoordinates) {
    const Pattern p = LoadPoints(std::string(TESSAVO_EXAMPLES_DIR) + "/oaks_coordinates.dat", 1.0);
    Check("points_ring.txt", p, false);
    Check("points_circle.txt", p, true);
}

TEST_F(EndToEnd, EnvelopesOfNineteenSimulations) {
    const std::string log = Run("matrix_ring_envelopes.txt");
    EXPECT_EQ(log.find("box ["), std::string::npos) << log;
    ExpectChartEnvelopesFromTheConfidenceFiles(19);
    const SeriesDump uni = ReadSeries(dir_ / "uni.txt");
    const auto& observed = uni.at("Series1");
    const auto& lower = uni.at("Series5");
    const auto& upper = uni.at("Series6");
    ASSERT_EQ(lower.size(), observed.size());
    ASSERT_EQ(upper.size(), observed.size());
    for (std::size_t i = 0; i < lower.size(); ++i) EXPECT_LE(lower[i].second, upper[i].second) << i;
    // Index 0 is r = 1. If the data followed the null model, the observed value would exceed all
    // 19 simulated ones with a chance of about 1 in 20.
    EXPECT_GT(observed[0].second, upper[0].second) << "clustered at r = 1";
    EXPECT_TRUE(fs::exists(dir_ / "Uni_confidence.dat"));
    EXPECT_TRUE(fs::exists(dir_ / "Bi_confidence.dat"));
    fs::create_directories(TESSAVO_TEST_OUTPUT_DIR);
    fs::copy_file(dir_ / "window.png", fs::path(TESSAVO_TEST_OUTPUT_DIR) / "run_matrix_ring_envelopes.png",
                  fs::copy_options::overwrite_existing);
}

// The density window's axis goes from an empty chart to thousands of
// events: its ticks stay few and the run ends at once.
TEST_F(EndToEnd, HomogeneityTestOfAFineGridFinishes) {
    // A steady clock does not jump when the system time is set. The limit is generous; it is there
    // to catch a run that hangs over the axis and not to measure speed.
    const auto start = std::chrono::steady_clock::now();
    const std::string log = Run("points_homogeneity_fine_grid.txt");
    EXPECT_EQ(log.find("box ["), std::string::npos) << log;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

// The Thomas process fitted in the cluster panel, the report saved, then the
// envelopes of 19 simulations of the fitted null model.
TEST_F(EndToEnd, FittedThomasProcessGivesClusterEnvelopes) {
    const std::string log = Run("cluster_fit_thomas.txt");
    EXPECT_EQ(log.find("box ["), std::string::npos) << log;
    const SeriesDump g = ReadSeries(dir_ / "fit_g.txt"), l = ReadSeries(dir_ / "fit_L.txt");
    EXPECT_EQ(g.at("LineSeries4").size(), 15u);
    EXPECT_EQ(g.at("Series11").size(), 15u);
    EXPECT_EQ(l.at("Series12").size(), 15u);
    EXPECT_NEAR(l.at("Series12")[0].second, l.at("LineSeries9")[0].second, 1e-6) << "L at r0 is the observed value";
    EXPECT_TRUE(fs::exists(dir_ / "trees.fit"));
    EXPECT_TRUE(fs::exists(dir_ / "temp.fit"));
    const SeriesDump uni = ReadSeries(dir_ / "uni.txt");
    const auto& lower = uni.at("Series5");
    const auto& upper = uni.at("Series6");
    // Asserted because the first element is read below without another check. The bound used there
    // is three times the random intensity, 3 * 101 / 3600, or about 0.084.
    ASSERT_FALSE(upper.empty());
    ASSERT_EQ(lower.size(), upper.size());
    for (std::size_t i = 0; i < lower.size(); ++i) EXPECT_LE(lower[i].second, upper[i].second) << i;
    // Clustered null patterns: at r = 1 the envelope lies far above the
    // intensity of a random pattern (101 points on 3600 cells).
    EXPECT_GT(upper[0].second, 3 * 101.0 / 3600);
    fs::create_directories(TESSAVO_TEST_OUTPUT_DIR);
    for (const char* png : {"fit.png", "envelopes.png"})
        fs::copy_file(dir_ / png, fs::path(TESSAVO_TEST_OUTPUT_DIR) / (std::string("cluster_") + png),
                      fs::copy_options::overwrite_existing);
}

// Cluster detection reached through its hidden selector: the size charts,
// the map with its circles, and the parents file of the ten clusters.
TEST_F(EndToEnd, ClusterDetectionOfTheOaks) {
    const std::string log = Run("points_cluster_detection.txt");
    EXPECT_EQ(log.find("box ["), std::string::npos) << log;
    const SeriesDump sizes = ReadSeries(dir_ / "sizes.txt"), numbers = ReadSeries(dir_ / "numbers.txt");
    ASSERT_FALSE(sizes.at("LineSeries10").empty());
    EXPECT_EQ(sizes.at("Series24").size(), sizes.at("LineSeries10").size());
    EXPECT_EQ(numbers.at("LineSeries6").size(), 10u);
    EXPECT_EQ(numbers.at("LineSeries7").size(), 10u);
    std::ifstream par(dir_ / "oaks_coordinates.par");
    // The parents file starts with the four limits of the plot and the number of clusters,
    // followed by four numbers per cluster, the first two being its position.
    double extent[4];
    int count = 0;
    par >> extent[0] >> extent[1] >> extent[2] >> extent[3] >> count;
    EXPECT_EQ(count, 10);
    for (int c = 0; c < count; ++c) {
        // If the file ends early the reads leave these values untouched, and -1 lies outside the
        // plot, so the missing line is reported.
        double x = -1, y = -1;
        int one = 0, zero = 1;
        par >> x >> y >> one >> zero;
        EXPECT_TRUE(x >= 0 && x <= 100 && y >= 0 && y <= 100) << x << " " << y;
    }
    EXPECT_TRUE(fs::exists(dir_ / "oaks_coordinates.cls"));
    fs::create_directories(TESSAVO_TEST_OUTPUT_DIR);
    fs::copy_file(dir_ / "map.png", fs::path(TESSAVO_TEST_OUTPUT_DIR) / "cluster_detection_map.png",
                  fs::copy_options::overwrite_existing);
}

// Two variables in a list file: the correlograms of the window equal a literal
// computation from the file, with the envelopes of 19 permutations.
TEST_F(EndToEnd, CorrelogramsWithPermutationEnvelopes) {
    const std::string log = Run("correlation_envelopes.txt");
    EXPECT_EQ(log.find("box ["), std::string::npos) << log;
    State st;
    {
        std::ifstream in(std::string(TESSAVO_EXAMPLES_DIR) + "/soil_cover.dat");
        int x0, x1, y0, y1, n;
        in >> x0 >> x1 >> y0 >> y1 >> n;
        st.GridNX = x1 - x0 + 1, st.GridNY = y1 - y0 + 1, st.RadMax = 15;
        st.CellData.assign(2, std::vector<std::vector<double>>(st.GridNX + 2, std::vector<double>(st.GridNY + 2, 0)));
        // Cells the list does not name keep -9999 in the first variable; the list then overwrites
        // its own cells in both variables.
        for (auto& col : st.CellData[0]) std::fill(col.begin(), col.end(), -9999);
        for (int i = 0; i < n; ++i) {
            int x, y;
            double a, b;
            in >> x >> y >> a >> b;
            st.CellData[0][x][y] = a, st.CellData[1][x][y] = b;
        }
    }
    const fs::path old = fs::current_path();
    // The oracle gets a bare file name, so it runs inside the scratch directory, where its file is
    // removed with the rest. The old directory is restored before the test goes on.
    fs::current_path(dir_);
    oracle::SpatialCorrelation(st, "oracle_ctemp.dat");
    fs::current_path(old);
    const SeriesDump uni = ReadSeries(dir_ / "uni.txt"), bi = ReadSeries(dir_ / "bi.txt");
    const auto &u = uni.at("Series1"), &b = bi.at("LineSeries1");
    const auto &upper = uni.at("Series5"), &lower = uni.at("Series6");
    const auto &upper12 = bi.at("Series7"), &lower12 = bi.at("Series8");
    // Unlike the point pattern charts, the correlograms include r = 0. That makes 16 points for a
    // largest distance of 15, and the index is r itself.
    ASSERT_EQ(u.size(), 16u);
    ASSERT_EQ(b.size(), 16u);
    ASSERT_EQ(upper.size(), 16u);
    ASSERT_EQ(lower12.size(), 16u);
    for (int r = 0; r <= 15; ++r) {
        // At distance 0 a variable is compared with itself, so its correlation is 1 by definition
        // and the oracle's entry is not used.
        EXPECT_NEAR(u[r].second, r == 0 ? 1.0 : st.Stat11[r], 2e-6) << r;
        EXPECT_NEAR(b[r].second, st.Stat12[r], 2e-6) << r;
        EXPECT_LE(lower[r].second, upper[r].second) << r;
        EXPECT_LE(lower12[r].second, upper12[r].second) << r;
    }
    EXPECT_GT(u[1].second, upper[1].second) << "autocorrelated at r = 1";
    EXPECT_TRUE(fs::exists(dir_ / "corr_soil_cover.res"));
    fs::create_directories(TESSAVO_TEST_OUTPUT_DIR);
    fs::copy_file(dir_ / "window.png", fs::path(TESSAVO_TEST_OUTPUT_DIR) / "run_correlation_envelopes.png",
                  fs::copy_options::overwrite_existing);
}

TEST_F(EndToEnd, LettersInANumberFieldGiveOneMessageNamingTheField) {
    const std::string log = Run("letters_in_ring_width.txt");
    EXPECT_NE(log.find("box [ ERROR ] 'abc' in the field \"ring width\" is not an integer value."), std::string::npos)
        << log;
    // The first and the last box are the same one, so there is exactly one; the check above has
    // already made sure that there is any.
    EXPECT_EQ(log.find("box ["), log.rfind("box [")) << "one message box:\n" << log;
}

TEST_F(EndToEnd, NoDataFileStopsTheRun) {
    const std::string log = Run("no_file.txt");
    EXPECT_NE(log.find("box [   Error!!   ] No data file selected!"), std::string::npos) << log;
    std::ifstream in(dir_ / "controls.txt");
    // The extra parentheses keep this from being parsed as the declaration of a function.
    const std::string controls((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(controls.find("ButtonExample"), std::string::npos) << "the run ends normally";
    EXPECT_EQ(controls.find("PlotCorrelation"), std::string::npos) << "no chart";
    EXPECT_FALSE(fs::exists(dir_ / "temp_indO.dat"));
}

TEST_F(EndToEnd, UnexpectedMessageBoxFailsTheScenario) {
    // The temporary stream closes at the end of the statement, so the script is completely on disk
    // before RunScenario opens it.
    std::ofstream(dir_ / "s.txt") << "click ButtonStart\n";
    std::ostringstream log;
    EXPECT_EQ(RunScenario((dir_ / "s.txt").string(), dir_.string(), log), 1);
    EXPECT_NE(log.str().find("unexpected message box"), std::string::npos) << log.str();
}

}  // namespace

// Close during a run of 999 simulations, in a process whose exit is real: the
// run ends at its next turn, the confidence files hold every evaluated
// simulation and their settings block, and the program exits with 0.
TEST_F(EndToEnd, CloseDuringARunEndsItWithCompleteFilesAndExitCodeZero) {
    // The scenario really exits, which would take the test program down with it, hence a separate
    // process. The last command would write never.txt if the script went on after the run, so that
    // file must not appear.
    std::ofstream(dir_ / "close.txt") << "real-exit\n"
                                         "choose FileListBox1 trees_clustered.dat\n"
                                         "click CheckBoxConfidence\n"
                                         "type EditAnzRep 999\n"
                                         "close-at-turn 5\n"
                                         "click ButtonStart\n"
                                         "dump-controls never.txt\n";
    const std::string script = (dir_ / "close.txt").string(), work = dir_.string(), out = (dir_ / "log.txt").string();
    // A non-const copy, because argv takes pointers to writable characters. It has to live until
    // the process has been started.
    std::string bin = TESSAVO_SCENARIO_BIN;
    char* argv[] = {bin.data(), const_cast<char*>(script.c_str()), const_cast<char*>(work.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 is the child's standard output. It goes to a file that can be read after the
    // exit, so no pipe can fill up and block the child.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    // posix_spawn returns the error number itself, not -1, so success is exactly 0.
    ASSERT_EQ(posix_spawn(&pid, bin.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    std::ifstream logIn(out);
    const std::string log((std::istreambuf_iterator<char>(logIn)), std::istreambuf_iterator<char>());
    // False if a signal ended the process, in which case there is no exit code to look at.
    ASSERT_TRUE(WIFEXITED(status)) << log;
    EXPECT_EQ(WEXITSTATUS(status), 0) << log;
    EXPECT_FALSE(fs::exists(dir_ / "never.txt")) << "the program ended with the run";

    for (const char* name : {"Uni_confidence.dat", "Bi_confidence.dat"}) {
        std::ifstream in(dir_ / name);
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        ASSERT_GT(lines.size(), 4u) << name << " is empty";
        std::size_t curves = 0;
        while (1 + curves < lines.size() && !lines[1 + curves].empty()) ++curves;
        EXPECT_GE(curves, 1u) << name;
        // Fewer than the 999 asked for, so the run was really cut short.
        EXPECT_LT(curves, 999u) << name;
        ASSERT_GT(lines.size(), curves + 4) << name;
        EXPECT_EQ(lines[curves + 2], "") << name;
        EXPECT_EQ(lines[curves + 3], "Pointpattern analysis of file trees_clustered.dat") << name;
        std::ostringstream used;
        // The count is padded to four places, as in "with   7 replicates", the same form that
        // ReadConfidence takes apart.
        used << "with" << std::setw(4) << curves << " replicates";
        EXPECT_NE(lines[curves + 4].find(used.str()), std::string::npos)
            << name << ": the settings name the simulations written: " << lines[curves + 4];
    }
}

// Two plots saved with "Combine replicates" and pooled in the replicates panel
// of the real window: the pooled curve and its envelopes against a pooling of
// the saved count files done here.
TEST_F(EndToEnd, ReplicatePlotsPooledInThePanel) {
    const std::string log = Run("replicates_pooled.txt");
    std::size_t boxes = 0;
    for (std::size_t p = log.find("box ["); p != std::string::npos; p = log.find("box [", p + 1)) ++boxes;
    EXPECT_EQ(boxes, 1u) << "only the message on the different rmax:\n" << log;
    // rows[plot][s][r] = {area, count of pattern 1, count of pattern 2}
    std::vector<std::vector<std::vector<std::array<long long, 3>>>> rows(2);
    // Starts above any expected rmax and drops to the smaller one of the two files, because
    // pooling needs both plots at each distance.
    int radMax = 1000;
    for (int k = 0; k < 2; ++k) {
        std::ifstream in(dir_ / (k == 0 ? "site1.rep" : "site2.rep"));
        int rmax = 0, sims = 0;
        double n1, n2, a;
        std::string rest;
        in >> rmax >> sims >> n1 >> n2 >> a;
        // Drops what is left of the first line, so that reading goes on with the table.
        std::getline(in, rest);
        ASSERT_EQ(sims, 19);
        radMax = std::min(radMax, rmax);
        // Row s = 0 is the observed pattern and 1 to 19 are the simulations. Each plot keeps its
        // own rmax here, so the rows of the larger plot are read in full even though the
        // comparison stops earlier.
        rows[k].assign(sims + 1, std::vector<std::array<long long, 3>>(rmax + 1));
        for (int s = 0; s <= sims; ++s)
            for (int r = 0; r <= rmax; ++r) {
                int ss, rr;
                in >> ss >> rr >> rows[k][s][r][0] >> rows[k][s][r][1] >> rows[k][s][r][2];
            }
    }
    // Counts and areas are summed before dividing, so a plot weighs by its area: 3 points on 100
    // cells and 1 on 300 pool to 4 / 400 = 0.01, while the mean of the two ratios would be about
    // 0.017.
    const auto pooled = [&](int s, int r) {
        const double area = double(rows[0][s][r][0] + rows[1][s][r][0]);
        return area > 0 ? double(rows[0][s][r][1] + rows[1][s][r][1]) / area : 0.0;
    };
    const SeriesDump uni = ReadSeries(dir_ / "uni.txt");
    const auto& observed = uni.at("Series1");
    const auto& lower = uni.at("Series5");
    const auto& upper = uni.at("Series6");
    ASSERT_EQ(observed.size(), static_cast<std::size_t>(radMax)) << "the smaller rmax of the two plots";
    ASSERT_EQ(lower.size(), observed.size());
    for (int r = 1; r <= radMax; ++r) {
        double lo = 1e9, hi = -1e9;
        // Starts at 1 because row 0 is the observed pattern, which must not widen its own
        // envelope.
        for (int s = 1; s <= 19; ++s) lo = std::min(lo, pooled(s, r)), hi = std::max(hi, pooled(s, r));
        // The dump holds six significant digits.
        EXPECT_NEAR(observed[r - 1].second, pooled(0, r), 1e-6) << r;
        EXPECT_NEAR(lower[r - 1].second, lo, 1e-6) << r;
        EXPECT_NEAR(upper[r - 1].second, hi, 1e-6) << r;
    }
    EXPECT_TRUE(fs::exists(dir_ / "out_name.res"));
    fs::create_directories(TESSAVO_TEST_OUTPUT_DIR);
    fs::copy_file(dir_ / "window.png", fs::path(TESSAVO_TEST_OUTPUT_DIR) / "replicates_pooled.png",
                  fs::copy_options::overwrite_existing);
}
// Null models run through the window: the charts' envelopes are those of the
// simulations written to the confidence files.
TEST_F(EndToEnd, EnvelopesOfOtherNullModelsComeFromTheirSimulations) {
    for (const char* scenario : {"matrix_random_labeling.txt", "matrix_toroidal_shift.txt", "matrix_hard_core.txt",
                                 "matrix_heterogeneous_poisson.txt"}) {
        SCOPED_TRACE(scenario);
        // The log is not examined, so message boxes that the scenario expects are no failure here;
        // the exit code still is.
        Run(scenario);
        ExpectChartEnvelopesFromTheConfidenceFiles(19);
    }
}

// Stop during the run: the charts, the files and their settings agree on the
// simulations evaluated.
TEST_F(EndToEnd, StopKeepsChartsAndFilesInStep) {
    Run("matrix_stop.txt");
    // Where the stop falls is not fixed, so the number is taken from one file and then demanded of
    // the settings, the other file and both charts.
    const int sims = static_cast<int>(ReadConfidence("Uni_confidence.dat").curves.size());
    EXPECT_GE(sims, 1);
    EXPECT_LT(sims, 99);
    ExpectChartEnvelopesFromTheConfidenceFiles(sims);
}

// Saved realisations: one file per simulation, the observed data as
// "real_0.dat" in the codes of the coded map (1 pattern 1, 2 pattern 2).
TEST_F(EndToEnd, SavedRealisationsHoldTheObservedDataAndEverySimulation) {
    Run("matrix_saved_realisations.txt");
    ExpectChartEnvelopesFromTheConfidenceFiles(5);
    for (int s = 0; s <= 5; ++s) EXPECT_TRUE(fs::exists(dir_ / ("real_" + std::to_string(s) + ".dat"))) << s;
    EXPECT_FALSE(fs::exists(dir_ / "real_6.dat"));
    const Pattern p = LoadMatrix((dir_ / "trees_clustered.dat").string(), false);
    std::ifstream in(dir_ / "real_0.dat");
    int x0, nx, y0, ny;
    in >> x0 >> nx >> y0 >> ny;
    ASSERT_EQ(nx, p.nx);
    ASSERT_EQ(ny, p.ny);
    for (int x = 1; x <= nx; ++x)
        for (int y = 1; y <= ny; ++y) {
            // A value no file contains: if the file ends early, v stays -9 and the comparison
            // fails instead of repeating the last cell.
            int v = -9;
            in >> v;
            // The codes written differ from the codes read: pattern 1 is 7 in the map and 1 here,
            // pattern 2 is 1 in the map and 2 here.
            ASSERT_EQ(v, p.p1[x][y] + 2 * p.p2[x][y]) << x << "," << y;
        }
}

// Shrub patches as objects of real shape: every realisation keeps each
// pattern's cells (whole objects moved, none dropped on the torus), and the
// category file marks the cells of the placed pattern-2 objects.
TEST_F(EndToEnd, RealShapeSimulationsMoveWholeObjects) {
    const std::string log = Run("matrix_real_shape.txt");
    EXPECT_EQ(log.find("box ["), std::string::npos) << log;
    ExpectChartEnvelopesFromTheConfidenceFiles(19);
    const Pattern p = LoadMatrix((dir_ / "shrub_patches.dat").string(), false);
    int cells1 = 0, cells2 = 0;
    for (int x = 1; x <= p.nx; ++x)
        for (int y = 1; y <= p.ny; ++y) {
            cells1 += p.p1[x][y];
            cells2 += p.p2[x][y];
        }
    EXPECT_EQ(Tokens((dir_ / "temppatch1.dat").string()).at(0), "14");
    EXPECT_EQ(Tokens((dir_ / "temppatch2.dat").string()).at(0), "30");
    for (int s = 1; s <= 19; ++s) {
        SCOPED_TRACE(s);
        std::ifstream in(dir_ / ("shrubs_" + std::to_string(s) + ".dat"));
        std::ifstream marks(dir_ / ("m_shrubs_" + std::to_string(s) + ".dat"));
        int h[4], m[4];
        in >> h[0] >> h[1] >> h[2] >> h[3];
        marks >> m[0] >> m[1] >> m[2] >> m[3];
        ASSERT_EQ(h[1], p.nx);
        ASSERT_EQ(m[1], p.nx);
        int n1 = 0, n2 = 0, same = 0;
        for (int x = 1; x <= p.nx; ++x)
            for (int y = 1; y <= p.ny; ++y) {
                int v = -9, mark = -9;
                in >> v;
                marks >> mark;
                // Code 3 would be a cell that holds both patterns.
                ASSERT_TRUE(v == 0 || v == 1 || v == 2) << "objects never overlap";
                n1 += v == 1;
                n2 += v == 2;
                // Counts occupied cells that still carry their original code. Some agree by
                // chance, so the test asks for fewer than half and not for none.
                same += v == p.p1[x][y] + 2 * p.p2[x][y] && v > 0;
                ASSERT_EQ(mark, v == 2 ? 1 : 0) << x << "," << y;
            }
        EXPECT_EQ(n1, cells1);
        EXPECT_EQ(n2, cells2);
        EXPECT_LT(same, (cells1 + cells2) / 2) << "the objects moved";
    }

    // The map pictured during the simulations shows one of the realisations:
    // a map pixel is a cell, red for pattern 1 and green for pattern 2, laid
    // on the picture in one of eight ways (the drawing's business).
    auto mapCodes = [&](const std::string& png, int way) {
        // A picture that cannot be loaded has width 0, fails the size test and gives an empty
        // list, which the caller asserts against.
        const QImage image(QString::fromStdString((dir_ / png).string()));
        std::vector<int> codes;
        // Pixel i shows cell i, with a frame of one pixel for cells 0 and n + 1.
        if (image.width() != p.nx + 2 || image.height() != p.ny + 2) return codes;
        for (int x = 1; x <= p.nx; ++x)
            for (int y = 1; y <= p.ny; ++y) {
                // The three bits of way stand for mirroring x, mirroring y and swapping the axes,
                // which gives all eight positions. With nx = 50 and way 5, cell (1,3) is mirrored
                // to (50,3) and then swapped to pixel (3,50).
                int u = way & 1 ? p.nx + 1 - x : x, v = way & 2 ? p.ny + 1 - y : y;
                if (way & 4) std::swap(u, v);
                const QColor c = image.pixelColor(u, v);
                // Wide colour limits instead of exact values, so the shade of red or green does
                // not matter. Everything else, including the background, counts as an empty cell.
                codes.push_back(c.red() > 150 && c.green() < 100 ? 1 : c.green() > 100 && c.red() < 100 ? 2 : 0);
            }
        return codes;
    };
    auto fileCodes = [&](const std::string& name) {
        const std::vector<std::string> t = Tokens((dir_ / name).string());
        std::vector<int> codes;
        // The same order as in mapCodes, x outer and y inner, so the two lists can be compared
        // directly. A file that is too short makes at() throw.
        for (int i = 0; i < p.nx * p.ny; ++i) codes.push_back(std::stoi(t.at(4 + i)));
        return codes;
    };
    // Simulations count from 1, so 0 means that no picture position matched any of the files.
    int match = 0;
    for (int way = 0; way < 8; ++way) {
        const std::vector<int> simulated = mapCodes("simulated_map.png", way);
        ASSERT_FALSE(simulated.empty()) << "a picture of the map's cells";
        for (int s = 1; s <= 19; ++s)
            if (simulated == fileCodes("shrubs_" + std::to_string(s) + ".dat")) match = s;
    }
    EXPECT_GT(match, 0) << "the map during the run shows a simulated realisation";

    fs::create_directories(TESSAVO_TEST_OUTPUT_DIR);
    for (const char* png : {"window.png", "simulated_map.png"})
        fs::copy_file(dir_ / png, fs::path(TESSAVO_TEST_OUTPUT_DIR) / (std::string("run_matrix_real_shape_") + png),
                      fs::copy_options::overwrite_existing);
}

// The homogeneity test of point coordinates through the window, its density
// distribution saved from the density window: the observed classes are the
// moving-window counts of R = 2 (13 cells, scaled up where the window is cut
// by the border), the expected ones the Poisson numbers for the mean density.
TEST_F(EndToEnd, HomogeneityTestOfPointsSavesItsDensityDistribution) {
    constexpr int kN = 20;
    std::vector<std::pair<double, double>> points;
    // Remainders of fixed multiples scatter 40 points over the plot and are the same in each run;
    // the first lies at (7.31, 5.07). A remainder stays below 20, so no point needs the rule for
    // the far edge.
    for (int i = 1; i <= 40; ++i) points.push_back({std::fmod(i * 7.31, 20.0), std::fmod(i * 3.77 + 1.3, 20.0)});
    for (int i = 0; i < 15; ++i) points.push_back({2.2 + 0.2 * i, 13.1 + 0.17 * i});  // a cluster
    {
        // The block closes the file before the scenario reads it.
        std::ofstream out(dir_ / "hpts.dat");
        out << "0 20 0 20 " << points.size() << "\n";
        for (const auto& [x, y] : points) out << x << " " << y << " 1 0\n";
    }
    const std::string log = Run("points_homogeneity_distribution.txt");
    EXPECT_EQ(log.find("box ["), std::string::npos) << log;

    std::vector<std::vector<int>> count(kN + 1, std::vector<int>(kN + 1, 0));
    for (const auto& [x, y] : points) ++count[static_cast<int>(x) + 1][static_cast<int>(y) + 1];
    std::map<int, int> observed;
    for (int x = 1; x <= kN; ++x)
        for (int y = 1; y <= kN; ++y) {
            int n = 0, visited = 0;
            for (int i = std::max(1, x - 2); i <= std::min(kN, x + 2); ++i)
                for (int j = std::max(1, y - 2); j <= std::min(kN, y + 2); ++j)
                    if ((x - i) * (x - i) + (y - j) * (y - j) <= 4) {
                        n += count[i][j];
                        ++visited;
                    }
            // The count is scaled to a full window and cut to a whole class. In a corner only 6 of
            // the 13 cells exist, so 2 points there give 13 * 2 / 6 = 4.33 and class 4.
            ++observed[static_cast<int>(13.0 * n / visited)];
        }
    // The mean number of points in a full window: 13 * 55 / 400 = 1.7875.
    const double lambda = 13.0 * points.size() / (kN * kN);
    std::ifstream in(dir_ / "dens.dis");
    ASSERT_TRUE(in) << "the density distribution was saved";
    int k, seen, total = 0, rows = 0;
    double expected;
    while (in >> k >> seen >> expected) {
        // Classes have to follow each other from 0 without gaps, so a class that no cell fell into
        // still needs its line.
        EXPECT_EQ(k, rows++);
        EXPECT_EQ(seen, observed[k]) << "class " << k;
        // Worked out through logarithms so that neither the power nor the factorial can overflow.
        // Class 0 gives 400 * exp(-1.7875), about 67 cells. The tolerance below accepts numbers
        // rounded to whole cells.
        const double poisson = kN * kN * std::exp(k * std::log(lambda) - std::lgamma(k + 1.0) - lambda);
        EXPECT_NEAR(expected, poisson, 0.51) << "class " << k;
        total += seen;
    }
    EXPECT_EQ(total, kN * kN);
    EXPECT_EQ(rows, observed.rbegin()->first + 1);
}

// Distance from (px, py) to the segment a-b.
double SegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

// The example border file over the example point coordinates: the study area
// is the plot inside the line (cells well inside it in, cells well outside
// out), and the curves are those of the points inside, computed here.
TEST_F(EndToEnd, PointCoordinatesInsideTheExampleBorderLine) {
    const std::string log = Run("points_border.txt");
    EXPECT_EQ(log.find("box ["), std::string::npos) << log;
    Pattern p = LoadPoints(std::string(TESSAVO_EXAMPLES_DIR) + "/oaks_coordinates.dat", 1.0);
    const std::vector<std::string> hab = Tokens((dir_ / "temphab.dat").string());
    ASSERT_EQ(hab.size(), 4u + p.nx * p.ny);
    std::vector<std::pair<double, double>> border;
    {
        std::ifstream in(std::string(TESSAVO_EXAMPLES_DIR) + "/oaks_border.shp");
        int m = 0;
        in >> m;
        for (double x, y; m-- > 0 && in >> x >> y;) border.push_back({x, y});
    }
    ASSERT_GE(border.size(), 4u);
    std::size_t i = 4;
    int inside = 0;
    for (int x = 1; x <= p.nx; ++x)
        for (int y = 1; y <= p.ny; ++y, ++i) {
            // The mask comes from the program's own grid, because cells along the line could go
            // either way. The geometry below checks it wherever the answer is clear, and the
            // brute-force curves then use the very same area.
            p.mask[x][y] = std::stoi(hab[i]);
            inside += p.mask[x][y];
            // Cells have side 1 and start at 0, so the centre of cell x lies at x - 0.5.
            const double cx = x - 0.5, cy = y - 0.5;
            bool in = false;
            double edge = 1e9;
            // Edges join successive points, so the outline is closed only if the file repeats its
            // first point at the end.
            for (std::size_t k = 0; k + 1 < border.size(); ++k) {
                const auto [ax, ay] = border[k];
                const auto [bx, by] = border[k + 1];
                // Even-odd rule: each edge crossed by a ray towards larger x flips the state.
                // Taking just one end as above cy counts a shared corner once and skips horizontal
                // edges, which would divide by zero.
                if ((ay > cy) != (by > cy) && cx < ax + (cy - ay) * (bx - ax) / (by - ay)) in = !in;
                edge = std::min(edge, SegmentDistance(cx, cy, ax, ay, bx, by));
            }
            if (edge > 1.5) ASSERT_EQ(p.mask[x][y], in ? 1 : 0) << "cell " << x << "," << y;
            if (!p.mask[x][y]) p.p1[x][y] = p.p2[x][y] = 0;
        }
    EXPECT_GT(inside, 4000);
    EXPECT_LT(inside, 7000);
    ExpectCurves(BruteForce(p, false), false, p);
    ExpectTempFiles(p);
    ExpectPointFile(p, false);
    fs::create_directories(TESSAVO_TEST_OUTPUT_DIR);
    fs::copy_file(dir_ / "window.png", fs::path(TESSAVO_TEST_OUTPUT_DIR) / "run_points_border.png",
                  fs::copy_options::overwrite_existing);
}

namespace {
// Keeps empty lines and their positions, unlike Tokens. A missing file gives no lines, so the size
// checks of the callers fail.
std::vector<std::string> FileLines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}
}  // namespace

// The grid analyses through the window on the example files.
TEST_F(EndToEnd, RunningMeansOfOneAndOfSeveralVariables) {
    Run("running_mean_litter.txt");
    // One file per radius, each with a heading and one line for each of the 30 x 30 cells.
    for (int r = 1; r <= 3; ++r)
        EXPECT_EQ(FileLines(dir_ / ("litter_depth_C" + std::to_string(r) + ".txt")).size(), 1u + 30 * 30) << r;
    const auto all = FileLines(dir_ / "litter_depth_all.txt");
    ASSERT_EQ(all.size(), 1u + 30 * 30);
    EXPECT_EQ(all[0], "x-coordinate, y-coordinate, _C1,_C2,_C3,");
    EXPECT_EQ(all.back(), "     30,     30,-9999.00000,-9999.00000,-9999.00000,") << "outside the plot";

    Run("several_variables_plots.txt");
    const auto table = FileLines(dir_ / "plots_neighbourhood.dat");
    ASSERT_EQ(table.size(), 201u);
    EXPECT_EQ(table[0], "x,  y,  plot,  cover_R1,  cover_R2,  pH_R1,  pH_R2,  ");
    for (const char* kept : {"plot.dat", "cover.dat", "pH.dat"}) EXPECT_TRUE(fs::exists(dir_ / kept)) << kept;
    // file_size throws for a missing file, so the work file has to be there still, with nothing in
    // it.
    EXPECT_EQ(fs::file_size(dir_ / "V2_R1.txt"), 0u) << "work files emptied";
}

TEST_F(EndToEnd, DistanceMapThroughItsHiddenSelector) {
    Run("distance_stream.txt");
    std::ofstream(dir_ / "shown.txt") << "click RadioButtonDist\n";
    std::ostringstream log;
    // The same control clicked directly, without the way round that the first scenario takes, must
    // make the run fail with code 1.
    EXPECT_EQ(RunScenario((dir_ / "shown.txt").string(), dir_.string(), log), 1) << "a user cannot reach it";
}

TEST_F(EndToEnd, HeterogeneousPoissonWithTheIntensityOfAFile) {
    const std::string log = Run("intensity_from_file.txt");
    // This run is expected to show a message, so the usual test for an empty box log does not
    // apply.
    EXPECT_NE(log.find("first-order intensity that will be used"), std::string::npos) << log;
    EXPECT_EQ(log.find("Save intensity?"), std::string::npos) << "the estimate is not asked for";
    ExpectChartEnvelopesFromTheConfidenceFiles(19);
}
