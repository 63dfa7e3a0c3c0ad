#pragma once
// A headless program for the window tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/app.h"

struct WindowTest : ::testing::Test {
    HeadlessScript script;
    App app{MakeHeadlessHooks(script)};
    TForm1& form = *app.Form1;
    State& st = app.st;

    // Sets a check box or radio button without running its click handler, to
    // arrange a window state without the cascades of other features.
    template <class Box>
    static void SetQuietly(Box& box, bool checked) {
        auto handler = box.OnClick;
        box.OnClick = nullptr;
        box.SetChecked(checked);
        box.OnClick = handler;
    }

    std::vector<std::string> MessageTexts() const {
        std::vector<std::string> texts;
        for (const auto& b : script.log) texts.push_back(b.text);
        return texts;
    }
};
