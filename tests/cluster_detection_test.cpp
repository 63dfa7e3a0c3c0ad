// Cluster detection through the window model: clusters of our own making
// found where they were placed, the parents file round trip, the settings a
// run cannot use, and the cell index against the pairwise count.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "cluster/cluster_detection.h"
#include "platform/pascal.h"
#include "support/app_test.h"
#include "support/turn_gaps.h"
#include "support/quiet_controls.h"

namespace {

struct Parent {
    double x, y;
};

// n points per parent on a small ring around it (radius below 2 cells).
void WritePattern(const std::string& name, const std::vector<Parent>& parents, int n, double x0 = 0, double y0 = 0,
                  double extent = 100, int csr = 0, std::uint32_t seed = 7) {
    std::ostringstream rows;
    int count = 0;
    for (const Parent& p : parents)
        for (int i = 0; i < n; ++i) {
            const double a = 6.283 * i / n, r = 0.5 + (i % 3) * 0.6;
            rows << x0 + p.x + r * std::cos(a) << ' ' << y0 + p.y + r * std::sin(a) << " 1 0\n";
            ++count;
        }
    Generator g{seed};
    for (int i = 0; i < csr; ++i) {
        rows << x0 + g.Draw(static_cast<std::uint32_t>(extent * 100)) / 100.0 << ' '
             << y0 + g.Draw(static_cast<std::uint32_t>(extent * 100)) / 100.0 << " 1 0\n";
        ++count;
    }
    std::ofstream out(name);
    out << x0 << ' ' << x0 + extent << ' ' << y0 << ' ' << y0 + extent << ' ' << count << '\n' << rows.str();
}

std::string ReadAll(const std::string& name) {
    std::ifstream in(name);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The cluster table of a ".cls" file: size and centre per cluster.
struct Row {
    int nr, size, given;
    double x, y;
};
std::vector<Row> ClusterTable(const std::string& name) {
    std::ifstream in(name);
    std::string line;
    while (std::getline(in, line) && line != "clusterNr,ClustersizeSim,ClusterSizeDet,xcl,ycl") {}
    std::vector<Row> rows;
    while (std::getline(in, line)) {
        for (char& c : line)
            if (c == ',') c = ' ';
        std::istringstream s(line);
        Row r{};
        if (s >> r.nr >> r.size >> r.given >> r.x >> r.y) rows.push_back(r);
    }
    return rows;
}

// The clusters that hold points. Step 1 ends by a dealt size 0 before its
// test for M + 1, so the table can list one more cluster, empty.
std::vector<Row> Held(const std::vector<Row>& rows) {
    std::vector<Row> held;
    for (const Row& r : rows)
        if (r.size > 0) held.push_back(r);
    return held;
}

const std::vector<Parent> kFour = {{20, 20}, {80, 20}, {20, 80}, {80, 80}};

// Parents drawn within 10 .. 190 of a 200 x 200 plot.
std::vector<Parent> RandomParents(int n, std::uint32_t seed) {
    Generator g{seed};
    std::vector<Parent> ps;
    for (int i = 0; i < n; ++i) ps.push_back({10.0 + g.Draw(180), 10.0 + g.Draw(180)});
    return ps;
}

struct ClusterDetectionTest : AppTest {
    void Run(const std::string& file, int sigma, int clusters, int share, bool steer = true) {
        f().FileListBox1.Refresh();
        ASSERT_TRUE(f().FileListBox1.UserSelect(file)) << file;
        f().Edit10.SetText(std::to_string(sigma));
        f().EditNoClusters.SetText(std::to_string(clusters));
        f().EditPRandomP.SetText(std::to_string(share));
        f().CheckBox2.SetChecked(steer);
        f().ButtonClusterDetection.UserClick();
    }
    // The parent nearest to a centre, and the distance to it.
    static double Nearest(const std::vector<Parent>& ps, double x, double y, double x0 = 0, double y0 = 0) {
        double best = 1e9;
        for (const Parent& p : ps) best = std::min(best, std::hypot(x - x0 - p.x, y - y0 - p.y));
        return best;
    }
};

TEST_F(ClusterDetectionTest, SeparatedClustersAreFoundAtTheirParents) {
    WritePattern("four.dat", kFour, 10);
    // Five clusters asked for: the sizes dealt for 40 points are 10, 9, 7, 6
    // and 0, one non-zero size per group.
    for (bool steer : {false, true}) {
        SCOPED_TRACE(steer ? "sizes steered" : "no steering");
        Run("four.dat", 2, steer ? 5 : 4, 0, steer);
        ASSERT_TRUE(script.log.empty()) << script.log[0].text;
        EXPECT_EQ(f().EditRestPoints.Text(), "0");
        const auto rows = Held(ClusterTable("four.cls"));
        ASSERT_EQ(rows.size(), 4u);
        for (const Row& r : rows) {
            EXPECT_EQ(r.size, 10) << "cluster " << r.nr;
            EXPECT_LT(Nearest(kFour, r.x, r.y), 1.0) << "cluster " << r.nr;
        }
        // The dealt sizes hold the 40 points and fall.
        int dealt = 0;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            dealt += rows[i].given;
            if (i > 0) EXPECT_LE(rows[i].given, rows[i - 1].given);
        }
        EXPECT_LE(dealt, 40);
        EXPECT_TRUE(f().ChartClusterSize.Visible());
        EXPECT_TRUE(f().Chart2.Visible());
        EXPECT_EQ(f().LineSeries6.Count(), st().Detection.ClusterCount);
        if (steer) {
            // The first cluster is filled to its dealt size in step 1.
            EXPECT_EQ(rows[0].given, 10);
            EXPECT_EQ(rows[1].given, 9);
        }
    }
    // Without steering every point within R of the seed joins in step 1: the
    // size histogram (line 3) holds four clusters of 10.
    Run("four.dat", 2, 4, 0, false);
    const std::string text = ReadAll("four.cls");
    EXPECT_NE(text.find("VerteilungClustergroesse 0-   10 ,    0 ,     0 ,     0 ,     0 ,     0 ,     0 ,     0 , "
                        "    0 ,     0 ,     0 ,     4 , \n"),
              std::string::npos)
        << text.substr(0, 400);
    EXPECT_EQ(text.rfind("Cluster  sizes predefined for 4 clusters\nsigma= 2,  1st step", 0), 0u);
}

TEST_F(ClusterDetectionTest, ShareSearchLandsNearTheShareOfCsrPoints) {
    std::vector<Parent> parents;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j) parents.push_back({30.0 + 60 * i, 30.0 + 60 * j});
    WritePattern("mixed.dat", parents, 20, 0, 0, 300, 100);  // 100 of 500 points CSR
    Run("mixed.dat", 2, 20, 20);
    ASSERT_TRUE(script.log.empty()) << script.log[0].text;
    const double found = std::stod(f().Edit12.Text());
    EXPECT_NEAR(found, 20.0, 10.0) << "CSR weight " << f().Edit11.Text();
}

TEST_F(ClusterDetectionTest, SavedParentsSeedTheKnownParentsRun) {
    const double x0 = 1000, y0 = 500;  // far from the origin: centres must stay coordinates
    WritePattern("plot.dat", kFour, 10, x0, y0);
    Run("plot.dat", 2, 4, 0, false);
    const auto first = Held(ClusterTable("plot.cls"));
    ASSERT_EQ(first.size(), 4u);
    // Circles sit on the clusters: the pixel ring around a parent is drawn.
    f().ButtonSaveParents.UserClick();
    std::ifstream par("plot.par");
    double a, b, c, d;
    int count;
    par >> a >> b >> c >> d >> count;
    EXPECT_DOUBLE_EQ(a, st().XMin);
    ASSERT_EQ(count, st().Detection.ClusterCount);
    int near = 0;
    for (int i = 0; i < count; ++i) {
        double x, y;
        int one, zero;
        par >> x >> y >> one >> zero;
        // A cluster that holds no point keeps the centre (0, 0).
        if (x == 0 && y == 0) continue;
        EXPECT_LT(Nearest(kFour, x, y, x0, y0), 1.0);
        near += 1;
        EXPECT_EQ(one, 1);
        EXPECT_EQ(zero, 0);
    }
    EXPECT_EQ(near, 4);
    f().CheckBoxParentsFile.UserClick();
    EXPECT_TRUE(f().PanelSelectParentsFile.Visible());
    f().FileListBox3.Refresh();
    ASSERT_TRUE(f().FileListBox3.UserSelect("plot.par"));
    EXPECT_EQ(f().FileListBox3.Hint(), "plot.par");
    Run("plot.dat", 2, 4, 0, false);
    ASSERT_TRUE(script.log.empty()) << script.log[0].text;
    const auto again = Held(ClusterTable("plot.cls"));
    ASSERT_EQ(again.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(again[i].size, 10);
        EXPECT_NEAR(again[i].x, first[i].x, 1e-4);
        EXPECT_NEAR(again[i].y, first[i].y, 1e-4);
    }
    EXPECT_EQ(f().EditClNo.Text(), std::to_string(st().Detection.ClusterCount));
    EXPECT_EQ(f().EditRestPoints.Text(), "  0");
    EXPECT_NE(ReadAll("plot.cls").find(" clusters  slected from file plot.par\n"), std::string::npos);
}

TEST_F(ClusterDetectionTest, KnownParentsNumberClustersByParent) {
    // Parent 3 has the most points and seeds first; its points still count
    // for the third parent.
    WritePattern("three.dat", {{20, 20}, {80, 20}}, 5);
    {
        std::ofstream add("three.dat", std::ios::app);
        for (int i = 0; i < 12; ++i) add << 50 + (i % 3) * 0.4 << ' ' << 80 + (i / 3) * 0.3 << " 1 0\n";
    }
    // Fix the point count of the header (10 + 12).
    std::string text = ReadAll("three.dat");
    text.replace(text.find('\n') - 2, 2, "22");
    std::ofstream("three.dat") << text;
    std::ofstream("p.par") << "0 100 0 100 3\n20 20 1 0\n80 20 1 0\n50 80 1 0\n";
    f().CheckBoxParentsFile.UserClick();
    f().FileListBox3.Refresh();
    ASSERT_TRUE(f().FileListBox3.UserSelect("p.par"));
    Run("three.dat", 2, 3, 0, false);
    ASSERT_TRUE(script.log.empty()) << script.log[0].text;
    const auto rows = Held(ClusterTable("three.cls"));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].size, 5);
    EXPECT_EQ(rows[1].size, 5);
    EXPECT_EQ(rows[2].size, 12);
    EXPECT_DOUBLE_EQ(rows[2].x, 50);
}

// When no free parent has a free point within R, the parent of the
// iteration before serves once more with the ratio 0: each of its rejected
// candidates draws again and joins on a draw of 0, to the cluster of that
// parent; then step 1 ends. In the first iteration there is no such parent.
// The draws are counted by the generator's state after the run.
TEST_F(ClusterDetectionTest, KnownParentsLetThePreviousParentServeOnceMore) {
    WritePattern("one.dat", {{20, 20}}, 20);  // 20 points within R = 5 of (20, 20)
    std::ofstream("near.par") << "0 100 0 100 2\n20 20 1 0\n80 80 1 0\n";
    std::ofstream("far.par") << "0 100 0 100 1\n80 80 1 0\n";
    f().CheckBoxParentsFile.UserClick();
    f().FileListBox3.Refresh();

    // Without a parent near the points: no cluster, no draw.
    ASSERT_TRUE(f().FileListBox3.UserSelect("far.par"));
    st().Rand.seed = 1;
    Run("one.dat", 2, 2, 0);
    ASSERT_TRUE(script.log.empty()) << script.log[0].text;
    EXPECT_EQ(st().Rand.seed, 1u);
    EXPECT_EQ(f().EditClNo.Text(), "1");
    EXPECT_EQ(f().EditRestPoints.Text(), " 20");

    ASSERT_TRUE(f().FileListBox3.UserSelect("near.par"));
    // The draws of the two iterations as the rule makes them; with a seed
    // whose second draws let a point join, and one whose draws do not.
    const int given = [&] {
        Run("one.dat", 2, 2, 0);
        return st().Detection.ClusterSizeGiven[1];
    }();
    ASSERT_GT(given, 0);
    ASSERT_LT(given, 20) << "some candidates are rejected";
    struct Draws {
        int first = 0, again = 0;
        std::uint32_t seed = 0;
    };
    auto draws = [&](std::uint32_t seed) {
        Generator g{seed};
        Draws d;
        int rejected = 0;
        for (int i = 0; i < 20; ++i) {
            if (g.Draw(1000) <= 1000 * (static_cast<double>(given) / 20)) ++d.first;
            else ++rejected;
        }
        for (int i = 0; i < rejected; ++i) d.again += g.Draw(1000) == 0;
        d.seed = g.seed;
        return d;
    };
    std::uint32_t joining = 1;
    while (draws(joining).again == 0) ++joining;
    for (const std::uint32_t seed : {2u, joining}) {
        SCOPED_TRACE(seed);
        const Draws expected = draws(seed);
        st().Rand.seed = seed;
        script.log.clear();
        Run("one.dat", 2, 2, 0);
        ASSERT_TRUE(script.log.empty()) << script.log[0].text;
        EXPECT_EQ(st().Rand.seed, expected.seed) << "one draw per candidate in both iterations";
        // Step 1 formed one cluster of the points of both iterations (line 3);
        // step 2 adds the rest within 1.4 R.
        const int k = expected.first + expected.again;
        std::string line3 = "VerteilungClustergroesse 0-" + FormatInt(k, 5) + " ,";
        for (int s = 0; s <= k; ++s) line3 += FormatInt(s == k ? 1 : 0, 5) + " , ";
        EXPECT_NE(ReadAll("one.cls").find(line3 + "\n"), std::string::npos) << ReadAll("one.cls").substr(0, 300);
        EXPECT_EQ(f().EditClNo.Text(), "2");
        const auto rows = Held(ClusterTable("one.cls"));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].size, 20);
    }
}

// What a run hands to the window, caught at the hooks: four clusters of 10
// formed in step 1, the expected numbers of clusters of each size under the
// cluster process and CSR (Poisson terms scaled to M over sizes 1..K), the
// circles at the parents and every point coloured by its cluster.
TEST_F(ClusterDetectionTest, TheWindowGetsTheCurvesAndTheMapAsData) {
    WritePattern("four.dat", kFour, 10);
    ClusterSizeCurves sizes;
    ClusterNumberCurves numbers;
    CsrShareFit fit;
    std::vector<ClusterCircle> circles;
    double radius = 0;
    std::vector<ClusterPoint> points;
    app->engine.ShowClusterSizes = [&](TForm1&, const ClusterSizeCurves& c) { sizes = c; };
    app->engine.ShowClusterNumbers = [&](TForm1&, const ClusterNumberCurves& c) { numbers = c; };
    app->engine.ShowCsrShareFit = [&](TForm1&, const CsrShareFit& c) { fit = c; };
    app->engine.DrawClusterCircles = [&](TForm1&, const std::vector<ClusterCircle>& c, double r) {
        circles = c;
        radius = r;
    };
    app->engine.DrawClusterPoints = [&](TForm1&, const std::vector<ClusterPoint>& p) { points = p; };
    Run("four.dat", 2, 4, 0, false);
    ASSERT_TRUE(script.log.empty()) << script.log[0].text;

    ASSERT_EQ(sizes.largest, 10);
    EXPECT_EQ(sizes.highestCount, 4);
    EXPECT_FALSE(sizes.stepped);
    ASSERT_EQ(sizes.formed.size(), 11u);
    for (int s = 1; s <= 10; ++s) EXPECT_EQ(sizes.formed[s], s == 10 ? 4 : 0) << s;
    // R = 5 on 100 x 100 cells: CSR puts 3.14 * 25 * 40 / 10000 points within R.
    const auto poisson = [](int k, double lambda) { return std::exp(k * std::log(lambda) - std::lgamma(k + 1.0) - lambda); };
    double sum = 0;
    for (int k = 1; k <= 10; ++k) sum += poisson(k, 10);
    ASSERT_EQ(sizes.cluster.size(), 11u);
    ASSERT_EQ(sizes.csr.size(), 11u);
    for (int k = 1; k <= 10; ++k) {
        EXPECT_NEAR(sizes.cluster[k], 4 * poisson(k, 10) / sum, 1e-9) << k;
        EXPECT_NEAR(sizes.csr[k], 4 * poisson(k, 3.14 * 25 * 40 / 10000) / sum, 1e-12) << k;
    }

    // The sizes by cluster number are those of the cluster table; the dealt
    // sizes go to cluster M = 4.
    const auto rows = ClusterTable("four.cls");
    ASSERT_EQ(Held(rows).size(), 4u);
    ASSERT_EQ(numbers.detected.size(), rows.size() + 1);
    ASSERT_EQ(numbers.given.size(), 5u);
    for (const Row& r : rows) {
        EXPECT_EQ(numbers.detected[r.nr], r.size) << r.nr;
        if (r.nr <= 4) EXPECT_EQ(numbers.given[r.nr], r.given) << r.nr;
    }
    EXPECT_EQ(fit.expected.size(), 11u);
    EXPECT_NE(ReadAll("four.cls").find("where " + fit.share + " % of the points"), std::string::npos) << fit.share;

    EXPECT_EQ(radius, 5);
    ASSERT_EQ(circles.size(), 4u);
    for (const ClusterCircle& c : circles) EXPECT_LT(Nearest(kFour, c.x, c.y), 2.0) << c.x << " " << c.y;
    // Cluster c of the table's count takes the colour Trunc(11 c / count).
    ASSERT_EQ(points.size(), 40u);
    std::map<long long, int> colours, expected;
    for (const ClusterPoint& p : points) ++colours[p.colour];
    for (const Row& r : Held(rows)) expected[11 * r.nr / static_cast<long long>(rows.size())] += r.size;
    EXPECT_EQ(colours, expected);
}

// Settings and files a run cannot use: a message each, and no cluster file.
TEST_F(ClusterDetectionTest, UnusableSettingsAreRefusedWithAMessage) {
    WritePattern("four.dat", kFour, 10);
    std::ofstream("empty.dat") << "0 100 0 100 0\n";
    struct Case {
        const char* what;
        const char* file;
        int sigma, clusters, share;
        bool known;
        const char* parents;
        const char* message;
    } cases[] = {
        {"no points", "empty.dat", 2, 4, 0, false, "", "n must be at least 1"},
        {"a matrix map", "map.dat", 2, 4, 0, false, "",
         "Cluster detection needs a list of point coordinates (\"List with coordinates, no grid\"): a line xmin xmax "
         "ymin ymax n, then a line x y count1 count2 for each of the n points. Line 1 of \"map.dat\" holds 4 values, "
         "not the number of points: it is a map, not a list."},
        {"an ArcView grid, with parents", "map.asc", 2, 4, 0, true, "bad.par", "Line 1 of \"map.asc\" holds 2 values"},
        {"sigma 0", "four.dat", 0, 4, 0, false, "", "Sigma must be a whole number"},
        {"share 120", "four.dat", 2, 4, 120, false, "", "between 0 and 100"},
        {"share -5", "four.dat", 2, 4, -5, false, "", "between 0 and 100"},
        {"no clusters", "four.dat", 2, 0, 0, false, "", "between 1 and 1000000"},
        {"clusters beyond any list", "four.dat", 2, 2000000000, 0, false, "", "between 1 and 1000000"},
        {"no parents file", "four.dat", 2, 4, 0, true, "", "No parents file selected!"},
        {"missing parents file", "four.dat", 2, 4, 0, true, "gone.par", "gone.par"},
        {"malformed parents file", "four.dat", 2, 4, 0, true, "bad.par", "bad.par"},
    };
    std::ofstream("bad.par") << "0 100 0 100 2\n20 20 1 0\nxx 20 1 0\n";
    // The first cell of the map holds 7: read as a list it would be 7 points.
    std::ofstream("map.dat") << "1 3 1 4\n7 0 0 1\n0 7 0 0\n1 0 0 7\n";
    std::ofstream("map.asc") << "ncols 4\nnrows 3\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -1\n"
                                "7 0 0 1\n0 7 0 0\n1 0 0 7\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        script.log.clear();
        for (const char* cls : {"four.cls", "empty.cls", "map.cls"}) std::filesystem::remove(cls);
        st().Detection.KnownParentsFile = c.parents;
        f().CheckBoxParentsFile.SetChecked(c.known);
        Run(c.file, c.sigma, c.clusters, c.share);
        ASSERT_EQ(script.log.size(), 1u);
        EXPECT_NE(script.log[0].text.find(c.message), std::string::npos) << script.log[0].text;
        for (const char* cls : {"four.cls", "map.cls"}) EXPECT_FALSE(std::filesystem::exists(cls));
        EXPECT_FALSE(f().Progress.Visible());
    }
}

// Settings outside the lists as written: runs with defined results.
TEST_F(ClusterDetectionTest, MoreClustersThanPointsAndFarExtentsRun) {
    WritePattern("four.dat", kFour, 10);
    Run("four.dat", 2, 50, 0);
    ASSERT_TRUE(script.log.empty()) << script.log[0].text;
    const std::string text = ReadAll("four.cls");
    EXPECT_EQ(text.find("nan"), std::string::npos);
    EXPECT_EQ(f().EditRestPoints.Text(), "0");
    // A full CSR share: the cluster model has no weight, nothing is NaN.
    Run("four.dat", 2, 4, 100);
    ASSERT_TRUE(script.log.empty()) << script.log[0].text;
    EXPECT_EQ(ReadAll("four.cls").find("nan"), std::string::npos);
    ASSERT_FALSE(f().Series24.Points().empty());
    for (const ChartPoint& p : f().Series24.Points()) EXPECT_TRUE(std::isfinite(p.y));

    // XMin 1000: centres in the file and circles on the map at the clusters.
    WritePattern("far.dat", kFour, 10, 1000, 0);
    Run("far.dat", 2, 4, 0, false);
    ASSERT_TRUE(script.log.empty()) << script.log[0].text;
    const auto far = Held(ClusterTable("far.cls"));
    ASSERT_EQ(far.size(), 4u);
    for (const Row& r : far) EXPECT_LT(Nearest(kFour, r.x, r.y, 1000, 0), 1.0);
}

TEST_F(ClusterDetectionTest, ParentsFileLayout) {
    // Before any detection there is nothing to save, and no file is written.
    st().XMin = 0;
    st().XMax = 100;
    st().YMin = 0;
    st().YMax = 50;
    f().ButtonSaveParents.UserClick();
    EXPECT_EQ(MessageTexts(script), std::vector<std::string>{"There are no cluster centres to save: run the cluster detection (\"Calculate\") first."});
    EXPECT_FALSE(std::filesystem::exists(".par"));
    script.log.clear();
    WritePattern("four.dat", kFour, 10);
    Run("four.dat", 2, 4, 0, false);
    f().ButtonSaveParents.UserClick();
    const std::string text = ReadAll("four.par");
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, FormatReal(st().XMin, 5, 2) + "   " + FormatReal(st().XMax, 5, 2) + "  " +
                        FormatReal(st().YMin, 5, 2) + "   " + FormatReal(st().YMax, 5, 2) + "  " +
                        FormatInt(st().Detection.ClusterCount, 6));
    std::getline(lines, line);
    EXPECT_EQ(line.size(), 8u + 2 + 8 + 7);
    EXPECT_EQ(line.substr(18), "  1   0");
}

// The cell index counts what the pairwise loop counts: the same cluster
// file and the same map on random patterns.
TEST_F(ClusterDetectionTest, CellIndexMatchesPairwiseCount) {
    struct Case {
        int parents, per, csr, sigma, clusters, share;
        std::uint32_t seed;
    } cases[] = {{6, 15, 40, 3, 6, 10, 1}, {12, 8, 120, 2, 10, 30, 2}, {3, 30, 0, 5, 5, 0, 3}, {0, 0, 200, 4, 8, 50, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        const std::vector<Parent> ps = RandomParents(c.parents, c.seed);
        WritePattern("r.dat", ps, c.per, 0, 0, 200, c.csr, c.seed);
        std::string outputs[2];
        Bitmap maps[2];
        for (int literal = 0; literal < 2; ++literal) {
            UseLiteralNeighbourCountForTests(st(), literal == 1);
            st().Rand.seed = 99;
            f().OriginalMap.ClearPicture();
            f().OriginalMap.Canvas().pen.color = colors::Black;  // circles take the pen as it stands
            Run("r.dat", c.sigma, c.clusters, c.share);
            ASSERT_TRUE(script.log.empty()) << script.log[0].text;
            outputs[literal] = ReadAll("r.cls");
            maps[literal] = f().OriginalMap.Picture();
        }
        UseLiteralNeighbourCountForTests(st(), false);
        EXPECT_EQ(outputs[0], outputs[1]);
        int diff = 0;
        for (int y = 0; y < maps[0].Height(); ++y)
            for (int x = 0; x < maps[0].Width(); ++x) diff += !(maps[0].Pixel(x, y) == maps[1].Pixel(x, y));
        EXPECT_TRUE(maps[0] == maps[1]) << diff << " " << maps[0].Width() << "x" << maps[0].Height() << " " << maps[1].Width() << "x" << maps[1].Height();
    }
}

// With known parents the cell index seeds, counts and joins as the pairwise
// loops do: the same cluster file, map and panel on the same draws. Parents
// far off, on one cell, below -9999 (used from the start), more than the
// clusters asked for and fewer (clusters without a parent sit at (0, 0)).
TEST_F(ClusterDetectionTest, KnownParentsCellIndexMatchesThePairwiseLoops) {
    struct Case {
        int parents, per, csr, sigma, clusters, share;
        bool steer;
        std::uint32_t seed;
    } cases[] = {{8, 12, 60, 3, 8, 10, true, 11},  {15, 6, 150, 2, 10, 30, true, 12}, {5, 25, 0, 5, 9, 0, false, 13},
                 {10, 10, 80, 4, 14, 20, true, 14}, {0, 0, 120, 3, 4, 50, true, 15}, {3, 20, 100, 3, 12, 10, true, 16}};
    f().CheckBoxParentsFile.UserClick();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        const std::vector<Parent> ps = RandomParents(c.parents, c.seed);
        WritePattern("r.dat", ps, c.per, 0, 0, 200, c.csr, c.seed);
        std::ostringstream par;
        const int listed = c.parents + 4;
        par << "0 200 0 200 " << listed << "\n";
        for (const Parent& p : ps) par << p.x + 0.3 << " " << p.y - 0.2 << " 1 0\n";
        par << ps.empty() << " 1 1 0\n";                      // near a corner
        par << "-10000 50 1 0\n";                             // used from the start
        par << "5000 5000 1 0\n";                             // far from every point
        par << (ps.empty() ? 100.0 : ps[0].x) << " " << (ps.empty() ? 100.0 : ps[0].y) << " 1 0\n";  // a shared cell
        std::ofstream("r.par") << par.str();
        f().FileListBox3.Refresh();
        ASSERT_TRUE(f().FileListBox3.UserSelect("r.par"));
        std::string outputs[2], panel[2];
        Bitmap maps[2];
        for (int literal = 0; literal < 2; ++literal) {
            UseLiteralNeighbourCountForTests(st(), literal == 1);
            st().Rand.seed = 99;
            f().OriginalMap.ClearPicture();
            f().OriginalMap.Canvas().pen.color = colors::Black;
            Run("r.dat", c.sigma, c.clusters, c.share, c.steer);
            ASSERT_TRUE(script.log.empty()) << script.log[0].text;
            outputs[literal] = ReadAll("r.cls");
            maps[literal] = f().OriginalMap.Picture();
            panel[literal] = f().EditRestPoints.Text() + "|" + f().EditClNo.Text() + "|" + f().Edit11.Text() + "|" +
                             std::to_string(st().Rand.seed);
        }
        UseLiteralNeighbourCountForTests(st(), false);
        EXPECT_EQ(outputs[0], outputs[1]);
        EXPECT_TRUE(maps[0] == maps[1]);
        EXPECT_EQ(panel[0], panel[1]);
    }
}

// 20,000 points around 2,000 known parents (once 147 s, the first turn of
// the message loop after more than two minutes): seconds, with turns at
// least every 100 ms and the progress bar moving; Stop ends a run.
TEST_F(ClusterDetectionTest, TwentyThousandPointsAndTwoThousandParentsRunInSeconds) {
    Generator g{5};
    std::vector<Parent> ps;
    for (int i = 0; i < 2000; ++i) ps.push_back({5.0 + g.Draw(990), 5.0 + g.Draw(990)});
    WritePattern("big.dat", ps, 10, 0, 0, 1000, 0, 5);
    std::ostringstream par;
    par << "0 1000 0 1000 2000\n";
    for (const Parent& p : ps) par << p.x << " " << p.y << " 1 0\n";
    std::ofstream("big.par") << par.str();
    f().CheckBoxParentsFile.UserClick();
    f().FileListBox3.Refresh();
    ASSERT_TRUE(f().FileListBox3.UserSelect("big.par"));

    // Another data file chosen and "Save parents" pressed during the run
    // change neither its cluster file nor write a parents file.
    WritePattern("other.dat", kFour, 10);
    using Clock = std::chrono::steady_clock;
    std::vector<Clock::time_point> turns;  // while the run shows its bar
    std::vector<int> positions;
    script.onTurn = [&](int) {
        if (!f().Progress.Visible()) return;
        turns.push_back(Clock::now());
        positions.push_back(f().ProgressBar.Position());
        if (st().RunInProgress && st().DataFileName == "big.dat") {
            ASSERT_TRUE(f().FileListBox1.UserSelect("other.dat"));
            f().ButtonSaveParents.UserClick();
        }
    };
    const Clock::time_point start = Clock::now();
    Run("big.dat", 4, 2000, 0);
    const Clock::time_point end = Clock::now();
    script.onTurn = nullptr;
    ASSERT_TRUE(script.log.empty()) << script.log[0].text;
    EXPECT_LT(end - start, std::chrono::seconds(10));
    ASSERT_GE(turns.size(), 5u);
    ExpectTurnsEvery100ms(turns);
    // The bar from 1 to the 20,000 points takes a step for every point that
    // joins a cluster.
    EXPECT_EQ(f().ProgressBar.Max(), 20000);
    EXPECT_NE(std::count_if(positions.begin(), positions.end(), [](int p) { return p != 1; }), 0) << "the bar moves";
    const auto rows = Held(ClusterTable("big.cls"));
    EXPECT_GT(rows.size(), 1500u);
    EXPECT_EQ(st().DataFileName, "other.dat") << "chosen during the run";
    EXPECT_FALSE(std::filesystem::exists("other.cls"));
    EXPECT_EQ(ReadAll("big.par"), par.str());
    for (const char* file : {".par", "other.par"}) EXPECT_FALSE(std::filesystem::exists(file)) << file;

    int stopAt = 0;
    script.onTurn = [&](int) {
        if (++stopAt == 3) f().ButtonStop.UserClick();
    };
    std::filesystem::remove("big.cls");
    Run("big.dat", 4, 2000, 0);
    script.onTurn = nullptr;
    EXPECT_EQ(MessageTexts(script),
              std::vector<std::string>{"Stopped: the cluster detection is not complete; no cluster file was written."});
    EXPECT_FALSE(std::filesystem::exists("big.cls"));
    EXPECT_FALSE(f().Progress.Visible());
    EXPECT_FALSE(st().RunInProgress);
}

TEST(ClusterDealing, RunningSumsDealAndCarry) {
    // f[k] for k = 1..n (dealt from n down).
    struct Case {
        const char* what;
        std::vector<float> f;
        int n;
        std::vector<int> expect;  // slots 1..
    } cases[] = {
        {"exactly 1.0 deals nothing and carries on", {0, 0, 0, 0.5f, 1.0f}, 4, {3, 0, 0}},
        {"1.995 deals two and carries 0.995", {0, 0.1f, 0, 0, 1.995f, 0, 0, 0, 0, 0}, 9, {4, 4, 1}},
        {"total reached: later slots stay 0", {0, 5, 0, 0, 1.5f, 0}, 5, {4, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<int> got = DealSizes(c.f, c.n, c.expect.size() + 1);
        EXPECT_EQ(std::vector<int>(got.begin() + 1, got.end()), c.expect);
    }
}

// The mixture built from tables of ln k! equals the sum of the Poisson terms
// as written, term by term, bit for bit.
TEST(ClusterDealing, MixtureMatchesTheTermsAsWritten) {
    struct Case {
        int n, m, q, r;
        double area;
    } cases[] = {{40, 4, 0, 5, 10000}, {500, 20, 200, 5, 90000}, {3000, 7, 1000, 12, 1e6}, {2000, 1, 500, 2, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        const double meanC = (1000 - c.q) * 0.001 * c.n / c.m, meanR = c.q * 0.001 * 3.1415 * c.r * c.r * c.n / c.area;
        long double sc = 0, sr = 0;
        for (int k = 1; k <= c.n; ++k) {
            sc += k * PoissonProbability(k, meanC);
            sr += k * PoissonProbability(k, meanR);
        }
        const long double wc = sc > 0 ? (1000 - c.q) * 0.001L / sc : 0, wr = sr > 0 ? c.q * 0.001L / sr : 0;
        std::vector<float> want(c.n + 1, 0.0f);
        long double held = 0;
        for (int k = 1; k <= c.n; ++k) {
            want[k] = static_cast<float>(PoissonProbability(k, meanC) * wc + PoissonProbability(k, meanR) * wr);
            held += static_cast<long double>(k) * want[k];
        }
        for (int k = 1; k <= c.n; ++k) want[k] = static_cast<float>(want[k] * (c.n / held));
        const std::vector<float> got = MixtureSizes(c.n, c.m, c.q, c.r, c.area, 3.1415);
        EXPECT_EQ(got, want);
    }
}

}  // namespace
