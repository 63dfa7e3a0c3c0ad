// The click cascade of the window model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/errors.h"

namespace {

// Two panels give two separate radio groups, R1 to R3 and S1, each starting with its first radio
// checked. The panels are declared before their radios because members are built in order of
// declaration and each radio is handed its parent's address.
struct CascadeForm : Form {
    explicit CascadeForm(Hooks& h) : Form("Test", "Test", h) {}
    Panel P1{*this, this, "P1", "", 0};
    RadioButton R1{*this, &P1, "R1", "one", kChecked};
    RadioButton R2{*this, &P1, "R2", "two", 0};
    RadioButton R3{*this, &P1, "R3", "three", 0};
    Panel P2{*this, this, "P2", "", 0};
    RadioButton S1{*this, &P2, "S1", "other group", kChecked};
    CheckBox C1{*this, this, "C1", "box", 0};
    CheckBox C2{*this, this, "C2", "box 2", 0};
    TrackBar T1{*this, this, "T1", "", 0};
    Edit E1{*this, this, "E1", "", 0};
    Button B1{*this, this, "B1", "go", 0};
};

// The order of the members matters: the hooks are made from the script and the form from the
// hooks, so each must exist before the next and outlive it.
struct CascadeTest : ::testing::Test {
    HeadlessScript script;
    Hooks hooks = MakeHeadlessHooks(script);
    CascadeForm f{hooks};
    std::vector<std::string> fired;
    void SetUp() override {
        // Each control reports under its own name: a plain name in `fired` is a click, one ending
        // in ":change" an OnChange. The name is captured by value because `n` ends with each round
        // of the loop.
        for (Control* c : f.AllControls()) {
            const std::string n = c->Name();
            c->OnClick = [this, n] { fired.push_back(n); };
            c->OnChange = [this, n] { fired.push_back(n + ":change"); };
        }
    }
};

TEST_F(CascadeTest, SetAndClickFireOnChangeOnly) {
    struct Case {
        const char* what;
        std::function<void(CascadeForm&)> act;
        std::vector<std::string> fired;
    };
    // The cases run in order on one form, and each starts from the state the last one left. "check
    // it again" fires nothing because the case before it checked C1. Checking R2 lists only "R2":
    // R1 loses its mark without a click.
    const std::vector<Case> cases = {
        {"check a box", [](CascadeForm& f) { f.C1.SetChecked(true); }, {"C1"}},
        {"check it again", [](CascadeForm& f) { f.C1.SetChecked(true); }, {}},
        {"uncheck a box fires too", [](CascadeForm& f) { f.C1.SetChecked(false); }, {"C1"}},
        {"user toggles a box", [](CascadeForm& f) { f.C1.UserClick(); }, {"C1"}},
        {"check a radio", [](CascadeForm& f) { f.R2.SetChecked(true); }, {"R2"}},
        {"check the checked radio", [](CascadeForm& f) { f.R2.SetChecked(true); }, {}},
        {"user clicks the checked radio", [](CascadeForm& f) { f.R2.UserClick(); }, {}},
        {"user clicks another radio", [](CascadeForm& f) { f.R3.UserClick(); }, {"R3"}},
        {"uncheck a radio fires nothing", [](CascadeForm& f) { f.R3.SetChecked(false); }, {}},
        {"track bar moves", [](CascadeForm& f) { f.T1.SetPosition(500); }, {"T1:change"}},
        {"track bar to same place", [](CascadeForm& f) { f.T1.SetPosition(500); }, {}},
        {"text, caption, visibility, geometry fire nothing",
         [](CascadeForm& f) {
             f.E1.SetText("x");
             f.B1.SetCaption("y");
             f.C2.SetVisible(false);
             f.R1.SetBounds(1, 2, 3, 4);
             f.C2.SetHint("h");
         },
         {}},
        {"button click", [](CascadeForm& f) { f.B1.UserClick(); }, {"B1"}},
    };
    for (const Case& c : cases) {
        // Only the record is emptied between cases; the controls keep their state, so moving or
        // removing a case changes what later ones expect.
        fired.clear();
        c.act(f);
        EXPECT_EQ(fired, c.fired) << c.what;
    }
}

TEST_F(CascadeTest, RadioExclusivityIsPerParent) {
    f.R2.SetChecked(true);
    EXPECT_FALSE(f.R1.Checked());
    EXPECT_TRUE(f.R2.Checked());
    EXPECT_FALSE(f.R3.Checked());
    EXPECT_TRUE(f.S1.Checked()) << "a radio of another panel is not touched";
    // Unchecking from code picks no replacement, so code that reads a group must cope with no
    // radio being checked.
    f.R2.SetChecked(false);
    EXPECT_FALSE(f.R1.Checked() || f.R2.Checked() || f.R3.Checked()) << "a group may have none checked";
}

TEST_F(CascadeTest, ReentrantHandlersTerminate) {
    // Each box's handler sets the other: the cascade stops because only changes fire.
    int runs = 0;
    // Checking C1 is run 1 and sets C2, which is run 2. That sets C1 to the value it already has,
    // which is no change, so the count stays at 2.
    f.C1.OnClick = [&] { ++runs; f.C2.SetChecked(f.C1.Checked()); };
    f.C2.OnClick = [&] { ++runs; f.C1.SetChecked(f.C2.Checked()); };
    f.C1.SetChecked(true);
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(f.C2.Checked());
    // A radio handler that checks a sibling which checks back.
    f.R3.SetChecked(true);
    // R3 took the mark from R1, so checking R1 below is a real change and fires. Its handler
    // checks R2 before returning, which leaves R2 as the checked one; R1 loses its mark silently
    // and the count is 2.
    runs = 0;
    f.R1.OnClick = [&] { ++runs; f.R2.SetChecked(true); };
    f.R2.OnClick = [&] { ++runs; };
    f.R1.SetChecked(true);
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(f.R2.Checked());
}

TEST_F(CascadeTest, RunawayCascadeIsStopped) {
    // Each call flips the box, so there is a change every time and the rule that only changes fire
    // cannot end it. A limit in the controls has to, and the call from code lets the exception
    // reach the test.
    f.C1.OnClick = [&] { f.C1.SetChecked(!f.C1.Checked()); };
    EXPECT_THROW(f.C1.SetChecked(true), std::logic_error);
}

TEST_F(CascadeTest, FailureInUserActionBecomesOneMessageBox) {
    f.B1.OnClick = [&] {
        f.C1.SetChecked(true);
        throw ConversionError("abc", "an integer value");
    };
    // Replaces the recorder from SetUp, so that the check made by B1 has no effect besides the box
    // itself.
    f.C1.OnClick = [] {};
    f.B1.UserClick();
    // An ASSERT, because the next lines index the first entry and must not run on an empty log.
    ASSERT_EQ(script.log.size(), 1u);
    EXPECT_EQ(script.log[0].caption, " ERROR ");
    EXPECT_NE(script.log[0].text.find("'abc'"), std::string::npos);
    EXPECT_NE(script.log[0].text.find("integer"), std::string::npos);
    EXPECT_TRUE(f.C1.Checked()) << "what ran before the failure stays";
    f.B1.UserClick();
    EXPECT_EQ(script.log.size(), 2u) << "the window keeps working after a failure";
}

TEST_F(CascadeTest, ShowingNeedsEveryAncestor) {
    EXPECT_TRUE(f.R1.Showing() == false) << "a form starts hidden";
    f.Show();
    EXPECT_TRUE(f.R1.Showing());
    // Hiding the panel changes only Showing() of its children, not their own Visible() flags, so
    // showing it again needs no work on each child.
    f.P1.Hide();
    EXPECT_FALSE(f.R1.Showing());
    EXPECT_TRUE(f.R1.Visible()) << "the own flag is kept";
    EXPECT_TRUE(f.R1.Checked()) << "hidden controls keep their state";
}

// Steps taken at once land where as many single steps land, past the end
// of the range too, and change the window once.
TEST(ProgressBarTest, StepsAtOnceAreSingleSteps) {
    HeadlessScript script;
    Hooks hooks = MakeHeadlessHooks(script);
    Form form("Test", "Test", hooks);
    ProgressBar one{form, &form, "One", "", 0}, many{form, &form, "Many", "", 0};
    // The rows end short of the maximum, on it and past it: from 6 in steps of 2, 12 steps reach
    // 30 exactly and the 13th passes it. Others take an empty range, a step of 0, no steps at all
    // and a start beyond the maximum.
    const struct {
        int min, max, step, position;
        long long times;
    } cases[] = {{0, 10, 1, 0, 7}, {0, 10, 1, 0, 10}, {0, 10, 1, 0, 11}, {0, 3, 1, 2, 25},
                 {5, 9, 2, 6, 13}, {0, 0, 1, 0, 4},   {0, 10, 1, 4, 0},   {5, 30, 2, 6, 12},
                 {5, 30, 2, 6, 13}, {0, 10, 0, 3, 50}, {0, 10, 1, 12, 3}};
    for (const auto& c : cases) {
        for (ProgressBar* b : {&one, &many}) {
            b->SetRange(c.min, c.max);
            b->SetStep(c.step);
            b->SetPosition(c.position);
        }
        for (long long i = 0; i < c.times; ++i) one.StepIt();
        // Read after the single steps of the other bar, which sits on the same form and would
        // otherwise be counted too.
        const std::uint64_t before = form.WindowRevision();
        many.StepIt(c.times);
        EXPECT_EQ(many.Position(), one.Position()) << c.min << ".." << c.max << " " << c.times;
        // One call counts as one change even where the position cannot move, as with a step of 0
        // taken 50 times; a call with 0 steps counts as none.
        EXPECT_EQ(form.WindowRevision() - before, c.times > 0 ? 1u : 0u);
    }
}

TEST(FileListBoxTest, MasksAreCaseInsensitiveAndSplitOnSemicolons) {
    struct Case {
        const char* name;
        const char* mask;
        bool match;
    };
    // A mask must fit the name to its end, so "a.rep.bak" fails "*.rep". Blanks after a semicolon
    // are ignored, and "*.*" also takes a name without a dot.
    const Case cases[] = {
        {"trees.dat", "*.DAT; *.ASC; ", true}, {"Trees.ASC", "*.dat;*.asc", true},
        {"trees.txt", "*.dat;*.asc", false},   {"a.rep", "*.rep", true},
        {"a.rep.bak", "*.rep", false},         {"anything", "*.*", true},
        {"anything", "", true},                {"x.pa1", "*.pa1", true},
    };
    for (const Case& c : cases) EXPECT_EQ(MatchesMask(c.name, c.mask), c.match) << c.name << " " << c.mask;
}

TEST(FileListBoxTest, ListsTheDirectoryAndFiresOnUserChoice) {
    HeadlessScript script;
    Hooks hooks = MakeHeadlessHooks(script);
    // A fixed listing stands in for the directory. It is unsorted and of mixed case, so the next
    // check shows that Refresh filters by the mask, sorts and keeps the spelling.
    hooks.ListFiles = [](const std::string&) { return std::vector<std::string>{"b.asc", "a.DAT", "c.txt"}; };
    Form form("F", "F", hooks);
    FileListBox list(form, &form, "L", "*.dat;*.asc", 0);
    int changes = 0;
    list.OnChange = [&] { ++changes; };
    list.Refresh();
    EXPECT_EQ(list.Items(), (std::vector<std::string>{"a.DAT", "b.asc"}));
    EXPECT_EQ(list.FileName(), "");
    list.SetItemIndex(1);
    EXPECT_EQ(changes, 0) << "a choice from code fires nothing";
    EXPECT_TRUE(list.UserSelect("a.DAT"));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(list.FileName(), "a.DAT");
}

}  // namespace
