// "Spatial autocorrelation" through the window model: the run, its result
// file and the mended faults of the road.
#include <optional>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "support/threads_setting.h"
#include "correlation_oracle.h"
#include "data/result_file.h"
#include "grid/permutation_correlation.h"
#include "support/app_test.h"
#include "support/turn_gaps.h"

namespace {

namespace fs = std::filesystem;

// Runs the autocorrelation analysis by operating the window's controls and compares what is drawn,
// kept in the state and written to disk. Prepare picks the file, its format and the envelope
// option; Start then does the run, and Boxes and Lines turn messages and result text into
// comparable lists. Prepare must come before the press of Start, since it also empties the message
// log. The expected curves come from the oracle, fed with the observed data of the same run.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// The table rows of a "corr" result file (from line 12 on): without an
// evaluated permutation no envelope values and every mark "r"; otherwise
// envelopes with the lower one below the upper.
void ExpectRowsMatchEnvelopes(const std::vector<std::string>& res, int radMax, int evaluated) {
    ASSERT_EQ(res.size(), 11u + radMax + 1);
    for (int r = 0; r <= radMax; ++r) {
        SCOPED_TRACE(res[11 + r]);
        std::istringstream row(res[11 + r]);
        int k = -1;
        std::string mark1, mark2;
        double uni, e1, e2, bi, e3, e4;
        ASSERT_TRUE(row >> k >> mark1 >> mark2 >> uni >> e1 >> e2 >> bi >> e3 >> e4);
        EXPECT_EQ(k, r);
        if (evaluated == 0) {
            EXPECT_EQ(mark1 + mark2, "rr");
            EXPECT_EQ(std::vector<double>({e1, e2, e3, e4}), std::vector<double>(4, 0.0));
        } else {
            EXPECT_LE(e1, e2);
            EXPECT_LE(e3, e4);
        }
    }
}

struct CorrelationRunTest : AppTest {
    // Chooses a data file of this folder, "List" or "Matrix", and the mode.
    void Prepare(const std::string& file, bool list, bool envelopes) {
        // The list must be read again first, because tests write data files after the window has
        // been created.
        f().FileListBox1.Refresh();
        // A failed ASSERT leaves only Prepare; the calling test carries on with whatever was
        // selected before.
        ASSERT_TRUE(f().FileListBox1.UserSelect(file));
        (list ? f().RadioButtonList : f().RadioButtonMatrix).UserClick();
        f().RadioButtonAutocorrelation.UserClick();
        // A click toggles the box, so it is clicked only when its state differs from the wanted
        // one.
        if (f().CheckBoxConfidence.Checked() != envelopes) f().CheckBoxConfidence.UserClick();
        script.log.clear();
    }
    std::vector<std::string> Boxes() const {
        std::vector<std::string> t;
        for (const auto& b : script.log) t.push_back(b.caption + "|" + b.text);
        return t;
    }
};

TEST_F(CorrelationRunTest, ARunDrawsTheCorrelogramsWithEnvelopesAndWritesItsResultFile) {
    ChooseExample("soil_cover.dat");
    WriteFile("VB_soil_cover.res", "a replicate's result\n");
    Prepare("soil_cover.dat", true, true);
    f().ButtonStart.UserClick();
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];

    const int R = st().RadMax;
    EXPECT_EQ(R, 15);
    EXPECT_EQ(st().PermutationsEvaluated, 19);
    // The observed correlograms, recomputed literally from the data file's values.
    State check;
    check.GridNX = st().GridNX, check.GridNY = st().GridNY, check.RadMax = R;
    check.CellData = st().CellDataObserved;
    oracle::SpatialCorrelation(check);
    ASSERT_EQ(f().Series1.Count(), R + 1);
    ASSERT_EQ(f().LineSeries1.Count(), R + 1);
    for (int r = 0; r <= R; ++r) {
        EXPECT_EQ(f().Series1.Points()[r].y, r == 0 ? 1.0 : check.Stat11[r]) << r;
        EXPECT_EQ(f().LineSeries1.Points()[r].y, check.Stat12[r]) << r;
        EXPECT_LE(st().EnvelopeArray1[r], st().EnvelopeArray2[r]) << r;
        EXPECT_EQ(f().Series5.Points()[r].y, st().EnvelopeArray2[r]);
        EXPECT_EQ(f().Series8.Points()[r].y, st().EnvelopeArray3[r]);
    }
    EXPECT_GT(st().ResultUni[1], st().EnvelopeArray2[1]) << "moisture is autocorrelated at short range";
    // The data, not the last permutation, stay for the maps and "Save map".
    EXPECT_EQ(st().CellData[1][1][1], 0.558);
    EXPECT_EQ(st().CellData, st().CellDataObserved);

    const std::vector<std::string> res = Lines(ReadFile("corr_soil_cover.res"));
    ASSERT_EQ(res.size(), 11u + R + 1);
    EXPECT_EQ(res[0], "Spatial autocorrelation analysis of file soil_cover.dat");
    EXPECT_EQ(res[1], "  19 replicates for confidence limits  ");
    EXPECT_EQ(res[2], "Test Model= permutation  ");
    EXPECT_EQ(res[11].substr(0, 10), "     0 r r");
    EXPECT_EQ(res[12].substr(0, 10), "     1 + +");
    EXPECT_EQ(ReadFile("VB_soil_cover.res"), "a replicate's result\n") << "not overwritten";
    EXPECT_EQ(ReadFile("ctemp.dat"), "");
    EXPECT_TRUE(f().ButtonSaveResultsPP.Visible());

    // The same data without confidence limits: no permutation, no envelopes,
    // although the count of the run before is still set.
    f().CheckBoxConfidence.UserClick();
    f().ButtonStart.UserClick();
    EXPECT_EQ(st().SimulationCount, 19);
    const std::vector<std::string> plain = Lines(ReadFile("corr_soil_cover.res"));
    ASSERT_GT(plain.size(), 1u);
    EXPECT_EQ(plain[1], "   0 replicates for confidence limits  ");
    ExpectRowsMatchEnvelopes(plain, R, 0);
    EXPECT_EQ(f().Series5.Count(), 0);
}

// Each row: what the window or the file held, and what the run must do.
TEST_F(CorrelationRunTest, MendedFaultsOfTheRoad) {
    ChooseExample("soil_cover.dat");
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string h2;  // the replicates line of the result file
        int evaluated;
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {"a ticked cluster-process button does not replace the permutation",
         [&] {
             for (RadioButton* b : {&f().RadioButtonHCluster, &f().RadioButtonMCluster, &f().RadioButtonCluster1}) {
                 auto handler = b->OnClick;
                 b->OnClick = nullptr;
                 b->SetChecked(true);
                 b->OnClick = handler;
             }
         },
         "  19 replicates for confidence limits  ", 19, {}},
        {"Stop during the third permutation: three are evaluated and stated",
         [&] {
             script.onTurn = [&](int) {
                 if (f().Memo4.Visible() && f().Memo4.Lines() == std::vector<std::string>{"3"}) {
                     EXPECT_EQ(f().ProgressBar2.Position(), 3);  // the bar follows the permutations
                     EXPECT_EQ(f().ProgressBar2.Max(), 19);
                     f().ButtonStop.UserClick();
                 }
             };
         },
         "   3 replicates for confidence limits  ", 3, {}},
        {"a first variable above 0 nowhere gives no permutation and a message",
         [&] {
             std::ostringstream s;
             s << "1 4 1 3 12\n";
             for (int x = 1; x <= 4; ++x)
                 for (int y = 1; y <= 3; ++y) s << x << " " << y << " " << -x * y << " " << x + y * y << "\n";
             WriteFile("soil_cover.dat", s.str());
         },
         "   0 replicates for confidence limits  ", 0,
         {"   Error!   |The first variable is above 0 in no cell, so a permutation would exchange no values and "
          "every envelope would be the observed curve. No confidence limits were computed."}},
        {"Close before the first permutation: none is run, the result file is complete",
         [&] {
             fs::copy_file(fs::path(TESSAVO_EXAMPLES_DIR) / "soil_cover.dat", "soil_cover.dat",
                           fs::copy_options::overwrite_existing);
             // At the first turn after the analysis of the data (a slow
             // build may give turns within it).
             script.onTurn = [&](int) {
                 if (!st().CloseRequested && !f().Progress.Visible()) f().ButtonClose.UserClick();
             };
         },
         "   0 replicates for confidence limits  ", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prepare("soil_cover.dat", true, true);
        c.arrange();
        f().ButtonStart.UserClick();
        script.onTurn = nullptr;
        EXPECT_EQ(Boxes(), c.boxes);
        EXPECT_EQ(st().NullModel, "permutation");
        EXPECT_EQ(st().PermutationsEvaluated, c.evaluated);
        const std::vector<std::string> res = Lines(ReadFile("corr_soil_cover.res"));
        ASSERT_GT(res.size(), 3u);
        EXPECT_EQ(res[1], c.h2);
        // "Save results" afterwards states the same number.
        st().ResultBaseName = "saved";
        WriteResultFile(st(), ResultFileMode::ResultTable);
        EXPECT_EQ(Lines(ReadFile("saved.res"))[1], c.h2);
        ExpectRowsMatchEnvelopes(res, st().RadMax, c.evaluated);
        ExpectRowsMatchEnvelopes(Lines(ReadFile("saved.res")), st().RadMax, c.evaluated);
        EXPECT_EQ(res[2], "Test Model= permutation  ");
        EXPECT_EQ(f().Series5.Count(), c.evaluated > 0 ? st().RadMax + 1 : 0) << "envelopes drawn";
        EXPECT_EQ(st().SimulationCount, 19) << "the setting is kept";
    }
}

// Matrix files: cells outside the study area (-1) are cells without data,
// and the header of a ".dat" matrix or an ".asc" grid is not read as a list.
TEST_F(CorrelationRunTest, MatrixFilesMarkCellsOutsideAsNoData) {
    struct Case {
        const char* file;
        std::string text;
    };
    const Case cases[] = {
        // Read as a list header, the first value of the data would be n = 5.
        {"field.dat", "1 3 1 4\n5 -1 2.5 3\n1 2 -1 4\n7 8 9 -1\n"},
        {"field.asc",
         "ncols 4\nnrows 3\nxllcorner 0\nyllcorner 0\ncellsize 1\nNODATA_value -1\n5 -1 2.5 3\n1 2 -1 4\n7 8 9 -1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        WriteFile(c.file, c.text);
        Prepare(c.file, false, false);
        f().ButtonStart.UserClick();
        EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
        EXPECT_EQ(st().GridNX, 3);
        EXPECT_EQ(st().GridNY, 4);
        EXPECT_EQ(st().StudyArea, 9);
        EXPECT_EQ(st().CellData[0][1][2], -9999);
        EXPECT_EQ(st().DataMin, 1);
        EXPECT_EQ(st().AreaMode, "all") << "no study area taken from a misread header";
        EXPECT_EQ(st().DataMax, 9);
        const std::vector<std::string> res = Lines(ReadFile("corr_field.res"));
        ASSERT_GT(res.size(), 1u);
        EXPECT_EQ(res[1], "   0 replicates for confidence limits  ") << "no permutation without confidence limits";
        ExpectRowsMatchEnvelopes(res, st().RadMax, 0);
        EXPECT_EQ(f().Series5.Count(), 0) << "no envelopes without confidence limits";
    }
}

TEST_F(CorrelationRunTest, AFolderThatCannotBeWrittenGivesTheFileErrorMessage) {
    ChooseExample("soil_cover.dat");
    struct Case {
        const char* name;
        bool needsNonRoot;
        std::function<void()> arrange, undo;
    };
    // Both cases need ctemp.dat to be absent beforehand: a read-only folder stops new files but
    // not writing to an existing one, and a folder cannot be created where a file has that name.
    const Case cases[] = {
        {"read-only folder", true, [&] { fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec); },
         [&] { fs::permissions(dir_, fs::perms::owner_all); }},
        {"the work file is a folder", false, [] { fs::create_directory("ctemp.dat"); },
         [] { fs::remove("ctemp.dat"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsNonRoot && ::geteuid() == 0) continue;  // root writes into any folder
        Prepare("soil_cover.dat", true, false);
        c.arrange();
        f().ButtonStart.UserClick();
        // Undone before the checks, because a failed ASSERT leaves the test at once and would keep
        // the folder read-only.
        c.undo();
        ASSERT_EQ(script.log.size(), 1u);
        EXPECT_EQ(script.log[0].caption, " ERROR ");
        // rfind from position 0 tests only the beginning, so the message may end in any further
        // detail.
        EXPECT_EQ(script.log[0].text.rfind("File \"ctemp.dat\": cannot be written", 0), 0u) << script.log[0].text;
        EXPECT_FALSE(fs::exists("corr_soil_cover.res"));
        EXPECT_FALSE(st().RunInProgress);
    }
}

// 300 x 300 cells and rmax 420 (the far corners lie 422.8 apart): seconds
// of work. The message loop gets its turns within the analysis, Stop ends
// it there, and so does Stop within a permutation, which then does not count.
TEST_F(CorrelationRunTest, LongAnalysesGiveTurnsAndHearStop) {
    auto grid = [&](const char* name, int n) {
        std::ostringstream s;
        s << "1 " << n << " 1 " << n << " " << n * n << "\n";
        for (int x = 1; x <= n; ++x)
            for (int y = 1; y <= n; ++y) s << x << " " << y << " " << (x * 7 + y * 3) % 10 + 1 << " " << (x * y) % 13 << "\n";
        WriteFile(name, s.str());
    };
    grid("wide.dat", 300);
    auto rmax = [&](int r) {
        f().ButtonRadMax.UserClick();
        f().EditRadmax.SetText(std::to_string(r));
        f().RadMaxOK.UserClick();
    };
    Prepare("wide.dat", true, false);
    rmax(420);
    using Clock = std::chrono::steady_clock;
    std::vector<Clock::time_point> turns;
    script.onTurn = [&](int) {
        turns.push_back(Clock::now());
        if (turns.size() == 4) f().ButtonStop.UserClick();
    };
    f().ButtonStart.UserClick();
    script.onTurn = nullptr;
    ASSERT_EQ(turns.size(), 4u);
    ExpectTurnsEvery100ms(turns);
    EXPECT_EQ(st().RadMax, 420);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"   Error!   |Stopped: the spatial correlation is not complete; no "
                                                "correlogram and no result file were written."});
    EXPECT_EQ(ReadFile("ctemp.dat"), "");
    EXPECT_FALSE(fs::exists("corr_wide.res"));
    EXPECT_FALSE(f().Progress.Visible());

    // Permutations of 120 x 120 cells at rmax 100, every class summed
    // literally on one core: Stop within the second.
    std::optional<ThreadsSetting> oneCore(std::in_place, "1");
    SetPermutationRoad(st(), PermutationRoad::Direct);
    grid("mid.dat", 120);
    Prepare("mid.dat", true, true);
    rmax(100);
    int inSecond = 0;
    script.onTurn = [&](int) {
        if (f().Memo4.Visible() && f().Memo4.Lines() == std::vector<std::string>{"2"} && f().Progress.Visible() &&
            ++inSecond == 2)
            f().ButtonStop.UserClick();
    };
    f().ButtonStart.UserClick();
    script.onTurn = nullptr;
    SetPermutationRoad(st(), PermutationRoad::Auto);
    oneCore.reset();
    EXPECT_EQ(inSecond, 2) << "turns within the evaluation of a permutation";
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    EXPECT_EQ(st().PermutationsEvaluated, 1);
    EXPECT_EQ(Lines(ReadFile("corr_mid.res"))[1], "   1 replicates for confidence limits  ");
}

}  // namespace
