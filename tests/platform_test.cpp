/*
 * Builds the application with headless hooks and checks the start button's caption.
 */
#include <gtest/gtest.h>

#include "ui/app.h"

TEST(Startup, AppBuilds) {
    HeadlessScript script;
    App app(MakeHeadlessHooks(script));
    EXPECT_EQ(app.Form1->ButtonStart.Caption(), "Calculate Index");
}
