#pragma once
// The whole program, headless, in a fresh temporary working directory.
#include <filesystem>
#include <memory>
#include <string>

#include "temp_dir.h"
#include "model/app.h"

class AppTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        app = std::make_unique<App>(MakeHeadlessHooks(script));
    }
    void TearDown() override {
        app.reset();
        TempDirTest::TearDown();
    }
    TForm1& f() { return *app->Form1; }
    State& st() { return app->st; }
    const State& st() const { return app->st; }

    // Copies an example data file here and chooses it in the data file list.
    void ChooseExample(const std::string& name) {
        std::filesystem::copy_file(std::filesystem::path(TESSAVO_EXAMPLES_DIR) / name, name);
        f().FileListBox1.Refresh();
        ASSERT_TRUE(f().FileListBox1.UserSelect(name));
    }

    HeadlessScript script;
    std::unique_ptr<App> app;
};
