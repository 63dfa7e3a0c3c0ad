// The null-model panel keeps its model and options a valid combination.
#include "window_fixture.h"

namespace {

// Clicks through the controls of the null-model panel and checks that each click leaves a
// combination the models allow. The tests act on the form as a user would, then read the boxes,
// the visible panels, the logged messages and the settings in st. Refused options show up in three
// ways: the box is cleared again, the setting in st stays off, and in some cases a message is
// logged. Steps within a test build on the controls left by earlier steps, so their order matters.
struct NullModelHandlersTest : WindowTest {
    void Confidence(const std::string& dataMode) {
        st.DataMode = dataMode;
        // Unticked first, so that the click that follows ticks the box whatever an earlier step
        // left behind.
        form.CheckBoxConfidence.SetChecked(false);
        form.CheckBoxConfidence.UserClick();
    }
};

TEST_F(NullModelHandlersTest, ConfidenceLimitsShowTheTabOfTheDataMode) {
    struct Case {
        const char* mode;
        Control* tab;
    };
    for (const Case& c : {Case{"standard", &form.PanelNMStandard}, Case{"multiple", &form.PanelNMMultiple}}) {
        Confidence(c.mode);
        EXPECT_TRUE(form.PanelNullModel.Showing()) << c.mode;
        // Exactly one of the three tabs may be visible; the habitat tab must stay hidden in both
        // modes.
        for (Control* tab : {static_cast<Control*>(&form.PanelNMStandard), static_cast<Control*>(&form.PanelNMMultiple),
                             static_cast<Control*>(&form.PanelNMHabitat)})
            EXPECT_EQ(tab->Visible(), tab == c.tab) << c.mode << " " << tab->Name();
    }
    // Opened by hand to show that switching the confidence limits off closes this panel too. The
    // box is still ticked from the last pass of the loop, so the next click clears it.
    form.PanelHardCore.Show();
    form.CheckBoxConfidence.UserClick();
    EXPECT_FALSE(form.PanelNullModel.Visible());
    EXPECT_FALSE(form.PanelHardCore.Visible());
    EXPECT_TRUE(script.log.empty());
}

TEST_F(NullModelHandlersTest, OnePointBoxes) {
    Confidence("standard");
    // The box starts ticked in this mode, so the click below is an attempt to clear it, which the
    // handler undoes.
    ASSERT_TRUE(form.CheckBoxSOnePoint.Checked());
    form.CheckBoxSOnePoint.UserClick();  // coded maps keep one point per cell
    EXPECT_TRUE(form.CheckBoxSOnePoint.Checked());
    EXPECT_TRUE(st.OnePointPerCell);

    // Per pattern implies per cell; outside coded maps both are refused, once.
    Confidence("multiple");
    // A value other than 0 beforehand, so that the 0 expected below must have been written by the
    // handler.
    st.MessageResult = 1;
    // One click asks for two options, yet only one message may appear and both boxes must end up
    // cleared.
    form.CheckBoxMOnePointP.UserClick();
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{
                                  "Only one point per cell\" is not valid here, use hard core null model instead"});
    EXPECT_FALSE(form.CheckBoxMOnePoint.Checked());
    EXPECT_FALSE(form.CheckBoxMOnePointP.Checked());
    EXPECT_FALSE(st.OnePointPerCell);
    EXPECT_FALSE(st.OnePointPerPattern);
    EXPECT_EQ(st.MessageResult, 0);

    // The toroidal shift refuses it with its own message and keeps the answer.
    script.log.clear();
    form.RadioButtonMMove.UserClick();
    form.CheckBoxMOnePoint.UserClick();
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"This option is not valid for this null model"});
    EXPECT_FALSE(form.CheckBoxMOnePoint.Checked());
    // Unlike the refusal above, which resets the result to 0, this one leaves the answer given to
    // the message box.
    EXPECT_EQ(st.MessageResult, IDOK);
}

TEST_F(NullModelHandlersTest, NinetyNineAndNineHundredNinetyNineExcludeEachOther) {
    form.CheckBox999sim.UserClick();
    EXPECT_EQ(form.EditAnzRep.Text(), "999");
    // Ticking one box clears the other and writes its own count into the edit field.
    form.CheckBox99sim.UserClick();
    EXPECT_FALSE(form.CheckBox999sim.Checked());
    EXPECT_EQ(form.EditAnzRep.Text(), "99");
    form.CheckBox999sim.UserClick();
    EXPECT_FALSE(form.CheckBox99sim.Checked());
    EXPECT_EQ(form.EditAnzRep.Text(), "999");
    // A count that belongs to neither box, so that any rewriting of the field by the next click
    // would be noticed.
    form.EditAnzRep.UserType("19");
    form.CheckBox999sim.UserClick();  // clearing changes nothing
    EXPECT_EQ(form.EditAnzRep.Text(), "19");
}

TEST_F(NullModelHandlersTest, ModelsRefuseTheOptionsTheyExclude) {
    // Hard core with random labelling: cleared without a message.
    form.RadioButtonSSubSample.UserClick();
    // The click ticks the box and its handler clears it again at once, before the hard-core panel
    // can stay open.
    form.CheckBoxSHardCore.UserClick();
    EXPECT_FALSE(form.CheckBoxSHardCore.Checked());
    EXPECT_FALSE(form.PanelHardCore.Visible());
    EXPECT_TRUE(script.log.empty());

    // Heterogeneous Poisson with the toroidal shift.
    form.RadioButtonMMove.UserClick();
    form.CheckBoxMHeterogeneity.UserClick();
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"This option is not valid for this null model"});
    EXPECT_FALSE(form.CheckBoxMHeterogeneity.Checked());
    EXPECT_FALSE(st.HeteroRequested);

    // Random labelling needs both patterns with real shapes (whose own
    // handlers, not built, would refuse the boxes).
    script.log.clear();
    // Selects another model first, because random labelling is still chosen from the first step
    // and has to be chosen afresh.
    form.RadioButtonS12Random.UserClick();
    form.CheckBoxSPat1Shape.OnClick = form.CheckBoxSPat2Shape.OnClick = nullptr;
    // Only pattern 1 gets a real shape. Choosing random labelling then reports the missing one and
    // ticks the box of pattern 2 itself.
    SetQuietly(form.CheckBoxSPat1Shape, true);
    form.RadioButtonSSubSample.UserClick();
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{" Both pattern need to have real shapes "});
    EXPECT_TRUE(form.CheckBoxSPat2Shape.Checked());
    EXPECT_EQ(st.ShapeEdgeCorrection, "none");
}

TEST_F(NullModelHandlersTest, HeterogeneousPoissonAsksForItsSettings) {
    form.RadioButtonM12Random.UserClick();
    form.CheckBoxMHeterogeneity.UserClick();
    ASSERT_EQ(script.log.size(), 1u);
    EXPECT_EQ(script.log[0].caption, "  ");
    EXPECT_TRUE(st.HeteroRequested);
    EXPECT_TRUE(form.PanelHom.Visible());
    EXPECT_EQ(form.EditHomConf.Text(), "0");
    // Stands for a choice made in the settings panel; unticking the option must clear it along
    // with the request.
    st.HomPattern1 = true;
    form.CheckBoxMHeterogeneity.UserClick();
    EXPECT_FALSE(st.HeteroRequested);
    EXPECT_FALSE(st.HomPattern1);
    EXPECT_FALSE(form.PanelHom.Visible());
}

TEST_F(NullModelHandlersTest, HardCorePanel) {
    form.CheckBoxMHardCore.UserClick();
    EXPECT_TRUE(form.PanelHardCore.Visible());
    // The hard-core boxes of the tabs share one panel, so ticking this one clears the other while
    // the panel stays open.
    form.CheckBoxSHardCore.UserClick();  // another tab's box takes over
    EXPECT_TRUE(form.CheckBoxSHardCore.Checked());
    EXPECT_FALSE(form.CheckBoxMHardCore.Checked());
    EXPECT_TRUE(form.PanelHardCore.Visible());

    form.CheckBoxHardCore1.UserClick();
    form.CheckBoxHardCore2.UserClick();
    // The exponent between the patterns is offered once both patterns have a hard core.
    EXPECT_TRUE(form.EditExponentHardCore21.Visible());
    // A decimal comma is accepted: "2,5" has to arrive as 2.5.
    form.EditRadiusHardCore1.UserType("2,5");
    form.EditExponentHardCore1.UserType("1");
    form.EditRadiusHardCore2.UserType("x");
    form.ButtonHardCore.UserClick();
    ASSERT_EQ(script.log.size(), 1u) << "a number that is not one says so";
    // The panel stays open after the bad number so that the entry can be corrected; the fields
    // already filled in keep their text.
    EXPECT_TRUE(form.PanelHardCore.Visible());
    form.EditRadiusHardCore2.UserType("3");
    form.EditExponentHardCore2.UserType("2");
    form.EditExponentHardCore21.UserType("0.5");
    form.ButtonHardCore.UserClick();
    // 12 means that both patterns have a hard core, as both boxes are ticked.
    EXPECT_EQ(st.HardCoreMode, 12);
    EXPECT_DOUBLE_EQ(st.HardCoreRadius1, 2.5);
    // Comes from the field whose name ends in 21.
    EXPECT_DOUBLE_EQ(st.HardCoreExponent12, 0.5);
    EXPECT_FALSE(form.PanelHardCore.Visible());

    // Accepting the values closed the panel, so it is opened again to test the close button.
    // Closing also withdraws the option: the box is cleared and the mode falls from 12 to 0.
    form.PanelHardCore.Show();
    form.Button26.UserClick();  // close
    EXPECT_FALSE(form.PanelHardCore.Visible());
    EXPECT_FALSE(form.CheckBoxSHardCore.Checked());
    EXPECT_EQ(st.HardCoreMode, 0);
}

}  // namespace
