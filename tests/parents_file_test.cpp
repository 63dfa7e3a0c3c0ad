// Parents files read back by the detection with known parents: a parent too
// far from the points for a cell of their grid is refused at its line, and
// the last detection stays as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/app_test.h"

namespace {

struct ParentsFileTest : AppTest {
    void SetUp() override {
        AppTest::SetUp();
        // Three points near (512.5, 20) and three near (80.5, 80).
        WriteFile("pts.dat", "0 1000 0 100 6\n512.2 20 1 0\n512.5 20.5 1 0\n512.8 20 1 0\n80 80 1 0\n"
                             "80.5 80 1 0\n81 80.5 1 0\n");
        f().FileListBox1.Refresh();
        ASSERT_TRUE(f().FileListBox1.UserSelect("pts.dat"));
        f().Edit10.SetText("2");
        f().EditNoClusters.SetText("2");
        f().EditPRandomP.SetText("0");
        f().CheckBox2.SetChecked(false);
        f().CheckBoxParentsFile.UserClick();
    }
    void Detect(const std::string& parents) {
        WriteFile("p.par", parents);
        f().FileListBox3.Refresh();
        ASSERT_TRUE(f().FileListBox3.UserSelect("p.par"));
        script.log.clear();
        f().ButtonClusterDetection.UserClick();
    }
};

TEST_F(ParentsFileTest, ParentsBeyondTheReachOfTheGridAreRefused) {
    Detect("0 1000 0 100 2\n512 20 1 0\n80 80 1 0\n");
    ASSERT_TRUE(script.log.empty()) << script.log[0].text;
    ASSERT_EQ(st().Detection.ClusterCount, 2);
    EXPECT_EQ(st().Detection.ClusterSizeAssigned[1], 3);
    const float centre = st().Detection.ClusterCentreX[1];
    std::filesystem::remove("pts.cls");

    struct Case {
        const char *parents, *says;
    };
    // 4294967808 is 2^32 + 512: its cell wrapped to the cell of x = 512, so
    // it took the three points there.
    for (const Case& c : {
             Case{"0 1000 0 100 2\n4294967808 20 1 0\n80 80 1 0\n", "line 2: parent 1 at (4294967808, 20)"},
             Case{"0 1000 0 100 2\n512 20 1 0\n80 -1e300 1 0\n", "line 3: parent 2 at (80, -1e+300)"},
             Case{"0 1000 0 100 1\n-1000000001 50 1 0\n", "line 2: parent 1 at (-1000000001, 50)"},
         }) {
        SCOPED_TRACE(c.parents);
        Detect(c.parents);
        ASSERT_EQ(script.log.size(), 1u);
        EXPECT_NE(script.log[0].text.find(std::string("File \"p.par\", ") + c.says +
                                          " lies more than 1000000000 beyond the extent of the points in \"pts.dat\""),
                  std::string::npos)
            << script.log[0].text;
        EXPECT_FALSE(std::filesystem::exists("pts.cls"));
        EXPECT_EQ(st().Detection.ClusterCount, 2) << "the last detection stays";
        EXPECT_EQ(st().Detection.ClusterCentreX[1], centre);
    }

    // A parent far away but within reach is read and takes no point.
    Detect("0 1000 0 100 2\n999999999 20 1 0\n80 80 1 0\n");
    ASSERT_TRUE(script.log.empty()) << script.log[0].text;
    EXPECT_EQ(st().Detection.ClusterSizeAssigned[1], 0);
    EXPECT_EQ(st().Detection.ClusterSizeAssigned[2], 3);
}

}  // namespace
