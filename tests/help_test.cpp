/*
 * Checks the help window through the fixture's app and form: the size, title and text of its
 * pages, and which page a help button brings up. One group of tests sets pages with
 * SetHelpWindowPage; the others click buttons on the form and read back Visible and Page from the
 * same app.HelpWindow. Because that window keeps its last page and visibility between clicks, a
 * test hides it first where it must prove that a click showed it. The fixed button table and the
 * mode-dependent test between them reach pages 1 to 27.
 */
#include <cstring>

#include "model/help_window.h"
#include "window_fixture.h"

using HelpTest = WindowTest;

TEST_F(HelpTest, PageSizes) {
    struct Case {
        int page, width, height;
    };
    const Case cases[] = {{1, 582, 400},  {3, 582, 400},  {13, 582, 400}, {14, 567, 348}, {15, 582, 400},
                          {17, 567, 200}, {20, 582, 400}, {21, 567, 240}, {22, 567, 209}, {23, 567, 283},
                          {24, 567, 189}, {25, 567, 170}, {26, 567, 177}, {27, 582, 400}};
    THelpWindow& w = *app.HelpWindow;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        SetHelpWindowPage(app, c.page);
        EXPECT_EQ(w.Width(), c.width);
        EXPECT_EQ(w.Height(), c.height);
        EXPECT_EQ(w.Page(), c.page);
        const std::string text = HelpPageText(c.page);
        // An ASSERT rather than an EXPECT, because calling front() on an empty list in the next
        // check would be undefined.
        ASSERT_FALSE(w.MemoHelp.Lines().empty());
        EXPECT_EQ(w.MemoHelp.Lines().front(), text.substr(0, text.find('\n')));  // the page's title line
        // The memo must fill the window exactly, so it has to be resized with each page: going
        // from page 13 to 14 shrinks both from 582 x 400 to 567 x 348.
        EXPECT_EQ(w.MemoHelp.GetBounds(), (Bounds{0, 0, c.width, c.height}));
    }
}

TEST_F(HelpTest, EveryPageHasText) {
    for (int page = 1; page <= 27; ++page) {
        SCOPED_TRACE(page);
        EXPECT_GT(std::strlen(HelpPageText(page)), 100u);
    }
    // Just outside 1 to 27 the text is an empty string and not a null pointer, which EXPECT_STREQ
    // would tell apart from "".
    EXPECT_STREQ(HelpPageText(0), "");
    EXPECT_STREQ(HelpPageText(28), "");
}

// Each "?" button brings the window up at its page.
TEST_F(HelpTest, ButtonsOpenTheirPages) {
    struct Case {
        Button* button;
        int page;
    };
    const Case cases[] = {
        {&form.ButtonHelpGridList, 1},       {&form.ButtonHelpMatrix, 2},        {&form.ButtonHelpModus, 3},
        {&form.ButtonHelpHQuorbel, 3},       {&form.ButtonAutocorrelation, 7},   {&form.ButtonHelpHomR, 12},
        {&form.ButtonHelpHomogeneityTest, 13}, {&form.ButtonHelpRepeatHom, 14}, {&form.ButtonHelpListNoGrid, 15},
        {&form.ButtonHelpHomP, 16},          {&form.ButtonHelpDataModus, 17},    {&form.ButtonHelpCodes, 18},
        {&form.ButtonHelpS12Random, 19},     {&form.ButtonHelpM12random, 19},    {&form.ButtonHelpH12Random, 19},
        {&form.ButtonHelpS2Random, 20},      {&form.ButtonHelpM2Random, 20},     {&form.ButtonHelpH2Random, 20},
        {&form.ButtonHelpSSubsample, 21},    {&form.ButtonHelpMSubSample, 21},   {&form.ButtonHelpHSubsample, 21},
        {&form.ButtonHelpMMove, 22},         {&form.ButtonHelpSOnePoint, 23},    {&form.ButtonHelpSOnePattern, 23},
        {&form.ButtonHelpMOnePoint, 23},     {&form.ButtonHelpMOnePattern, 23},  {&form.ButtonHelpHOnePoint, 23},
        {&form.Button17, 23},                {&form.ButtonHelpSHeterogeneity, 24}, {&form.ButtonHelpMHeterogeneity, 24},
        {&form.ButtonHelpHHeterogeneity, 24}, {&form.ButtonHelpSaveMap, 25},     {&form.ButtonHelpCellSize, 26},
        {&form.Button3, 27},                 {&form.ButtonCombineReplicates, 27},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button->Name());
        // Neighbouring rows often share a page, such as the three buttons for 19, so the page
        // number alone would still match if a button did nothing. Hiding the window first makes
        // Visible prove that this click worked.
        app.HelpWindow->Hide();
        c.button->Click();
        EXPECT_TRUE(app.HelpWindow->Visible());
        EXPECT_EQ(app.HelpWindow->Page(), c.page);
    }
    // Called as a method instead of through a button. The loop left page 27 behind, so a 6 can
    // only come from this call.
    form.ButtonSaveMapArcClick();
    EXPECT_EQ(app.HelpWindow->Page(), 6);
}

TEST_F(HelpTest, MethodPagesDependOnMode) {
    struct Case {
        const char* mode;
        bool ring;
        int vbPage, ripleyPage, pointPatternPage;
    };
    // Each row sets the mode and the ring or circle choice together, and the expected pages belong
    // to that pair: "pp" with ring gives 8, 9 and 10, "map" with circle gives 4, 5 and 11.
    const Case cases[] = {{"pp", true, 8, 9, 10}, {"map", false, 4, 5, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        st.AnalysisMode = c.mode;
        SetQuietly(c.ring ? form.RadioButtonRing : form.RadioButtonCircle, true);
        form.ButtonHelpVB.Click();
        EXPECT_EQ(app.HelpWindow->Page(), c.vbPage);
        form.ButtonHelpRipley.Click();
        EXPECT_EQ(app.HelpWindow->Page(), c.ripleyPage);
        form.ButtonHelpPointPattern.Click();
        EXPECT_EQ(app.HelpWindow->Page(), c.pointPatternPage);
    }
}

// In the homogeneity test the ring help has no page of its own: the window
// comes up as it was, with the size and text of the page shown before.
TEST_F(HelpTest, RingHelpInHomogeneityModeKeepsPreviousPage) {
    // Page 23 is a good marker because its height of 283 occurs for no other page in PageSizes, so
    // a switch to one of those would show in the size as well as in the number.
    SetHelpWindowPage(app, 23);
    app.HelpWindow->Hide();
    st.AnalysisMode = "hom";
    form.ButtonHelpVB.Click();
    EXPECT_TRUE(app.HelpWindow->Visible());
    EXPECT_EQ(app.HelpWindow->Page(), 23);
    EXPECT_EQ(app.HelpWindow->Width(), 567);
    EXPECT_EQ(app.HelpWindow->Height(), 283);
}
