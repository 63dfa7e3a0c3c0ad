#pragma once
// The whole program, headless, in a fresh temporary working directory.
#include <memory>

#include "temp_dir.h"
#include "ui/app.h"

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

    HeadlessScript script;
    std::unique_ptr<App> app;
};
