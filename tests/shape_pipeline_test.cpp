// Runs that move objects of real shape write, counted in parallel, what the
// simulations one after another write.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "engine/monte_carlo.h"
#include "model/app.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct ShapePipelineTest : TempDirTest {
    // Returns the content of every file in the run's folder by name, plus two entries of its own:
    // "count", the number of simulations, and "box", which exists only if a message appeared.
    std::map<std::string, std::string> Run(bool one, bool two, const char* model, bool save, MonteCarloRoad road,
                                           const char* threads) {
        // Counts over all calls, so each run gets an empty folder of its own and no file of an
        // earlier run is compared by mistake.
        static int runs = 0;
        const fs::path here = fs::current_path(), folder = here / ("run" + std::to_string(++runs));
        fs::create_directories(folder);
        // The program reads and writes in the current folder, so this must happen before it is
        // made. The old folder is put back at the end, or the next run's folder would be nested in
        // this one.
        fs::current_path(folder);
        fs::copy_file(fs::path(TESSAVO_EXAMPLES_DIR) / "shrub_patches.dat", "shrub_patches.dat");
        // Set before the program is made and removed after it is gone, so the thread count holds
        // for this run alone.
        setenv("TESSAVO_THREADS", threads, 1);
        std::map<std::string, std::string> files;
        {
            // The inner block destroys the program before the folder is read.
            HeadlessScript script;
            App app(MakeHeadlessHooks(script));
            SetMonteCarloRoad(app.st, road);
            TForm1& f = *app.Form1;
            f.FileListBox1.Refresh();
            // An EXPECT, because ASSERT returns without a value and cannot be used in a function
            // that returns the map.
            EXPECT_TRUE(f.FileListBox1.UserSelect("shrub_patches.dat"));
            f.CheckBoxConfidence.UserClick();
            f.EditAnzRep.UserType("9");
            if (one) f.CheckBoxSPat1Shape.UserClick();
            if (two) f.CheckBoxSPat2Shape.UserClick();
            f.RadioButtonTEC.UserClick();
            const std::string m = model;
            (m == "2random"     ? f.RadioButtonS2Random
             : m == "move"      ? f.RadioButtonSMove
             : m == "subsample" ? f.RadioButtonSSubSample
                                : f.RadioButtonS12Random)
                .UserClick();
            if (save) {
                f.CheckBoxSSaveNullModel.UserClick();
                f.EditSSaveNullModel.UserType("shrubs");
            }
            f.ButtonStart.UserClick();
            for (const auto& b : script.log) files["box"] += b.text + "\n";
            files["count"] = std::to_string(app.st.SimulationCount);
        }
        // The copied input file is collected too; it is the same in both runs.
        for (const auto& e : fs::directory_iterator(folder)) files[e.path().filename().string()] = ReadFile(e.path().string());
        unsetenv("TESSAVO_THREADS");
        fs::current_path(here);
        return files;
    }
};

TEST_F(ShapePipelineTest, ParallelRunsWriteWhatTheSequentialRoadWrites) {
    struct Case {
        bool one, two;
        const char* model;
        bool save = false;  // every realisation and its categories saved
    } cases[] = {{true, true, "12random"}, {true, true, "2random"},  {false, true, "2random"},
                 {true, false, "12random"}, {false, true, "12random"}, {true, true, "move"},
                 {true, true, "subsample"}, {true, true, "12random", true}, {true, true, "subsample", true}};
    for (const Case& c : cases) {
        const std::string what =
            std::string(c.one ? "1" : "") + (c.two ? "2" : "") + "shape " + c.model + (c.save ? ", saved" : "");
        // One sequential run per case is the reference for the two parallel runs below.
        const auto sequential = Run(c.one, c.two, c.model, c.save, MonteCarloRoad::Sequential, "1");
        // With nine simulations the last saved realisation carries the number 9.
        if (c.save) EXPECT_EQ(sequential.count("m_shrubs_9.dat"), 1u) << what << ": the categories of the last";
        // at() would throw without the entry, but the text after << is evaluated only when the
        // check fails, and then the entry exists.
        EXPECT_EQ(sequential.count("box"), 0u) << what << ": " << sequential.at("box");
        EXPECT_EQ(sequential.at("count"), "9") << what;
        // One thread tests the other road itself, four threads add the effect of work done at the
        // same time.
        for (const char* threads : {"1", "4"}) {
            const auto parallel = Run(c.one, c.two, c.model, c.save, MonteCarloRoad::Pipeline, threads);
            // Equal sizes, together with finding each sequential name below, mean that both runs
            // wrote the same set of files. A surplus file would otherwise go unnoticed.
            ASSERT_EQ(parallel.size(), sequential.size()) << what;
            for (const auto& [name, text] : sequential)
                EXPECT_TRUE(parallel.at(name) == text) << what << ", threads " << threads << ": " << name;
        }
    }
}

}  // namespace
