/*
 * Builds a new App per test; script, app, then form and st keep this order because each
 * initialiser uses an earlier member.
 */
#pragma once
// A headless program for the window tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/app.h"
#include "support/quiet_controls.h"

struct WindowTest : ::testing::Test {
    HeadlessScript script;
    App app{MakeHeadlessHooks(script)};
    TForm1& form = *app.Form1;
    State& st = app.st;

    std::vector<std::string> MessageTexts() const { return ::MessageTexts(script); }
};
