#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/errors.h"
#include "model/number_entry.h"
#include "window_fixture.h"

namespace {

struct NumberCase {
    std::string text;
    std::optional<int> asInt;       // nullopt: conversion error
    std::optional<double> asFloat;  // nullopt: conversion error
};

template <class F>
auto Convert(F f, const std::string& text) -> std::optional<decltype(f(text))> {
    try {
        return f(text);
    } catch (const ConversionError&) {
        return std::nullopt;
    }
}

}  // namespace

TEST(NumberEntry, TextsToNumbers) {
    const NumberCase cases[] = {
        {"", 0, 0.0},
        {"1,5", std::nullopt, 1.5},
        {"-0.25", std::nullopt, -0.25},
        {"1e-3", std::nullopt, std::nullopt},  // no separator: the whole text must be an integer
        {"abc", std::nullopt, std::nullopt},
        {"  7", std::nullopt, 7.0},            // TextToInt does not trim, TextToFloat does
        {" 12 ", std::nullopt, 12.0},
        {"2,05", std::nullopt, 2.05},
        {"-1.5", std::nullopt, -1.5},
        {"-0,5", std::nullopt, -0.5},          // the sign applies to the fraction too
        {"0.025", std::nullopt, 0.025},
        {"0,025", std::nullopt, 0.025},
        {"1.00", std::nullopt, 1.0},
        {"3", 3, 3.0},
        {"-2", -2, -2.0},
        {"+4", 4, 4.0},
        {"5.", std::nullopt, 5.0},             // empty fraction
        {",75", std::nullopt, 0.75},           // empty integer part
        {"   ", std::nullopt, 0.0},            // blanks only: empty after trimming
        {"1.5.3", std::nullopt, std::nullopt},
        {"1.-5", std::nullopt, std::nullopt},  // no sign inside the fraction
        {"2147483647", 2147483647, 2147483647.0},
        {"2147483648", std::nullopt, std::nullopt},
        {"-2147483648", -2147483647 - 1, -2147483648.0},
        {"0.3333333333", std::nullopt, 0.3333333333},  // fraction digits beyond a 32-bit integer
        {"0.0000000000000000005", std::nullopt, 5e-19},  // significant after the 18th fraction digit
        {"-0,00000000000000000000000125", std::nullopt, -1.25e-24},
        {"0.12345678901234567890123", std::nullopt, 0.12345678901234567890123},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE("text '" + c.text + "'");
        EXPECT_EQ(Convert(TextToInt, c.text), c.asInt);
        const std::optional<double> f = Convert(TextToFloat, c.text);
        ASSERT_EQ(f.has_value(), c.asFloat.has_value());
        if (f) EXPECT_DOUBLE_EQ(*f, *c.asFloat);
    }
}

TEST(NumberEntry, ErrorNamesTextAndExpectation) {
    try {
        TextToInt(" 12 ");
        FAIL();
    } catch (const ConversionError& e) {
        EXPECT_STREQ(e.what(), "' 12 ' is not an integer value.");
    }
    try {
        TextToFloat("1,2x");
        FAIL();
    } catch (const ConversionError& e) {
        EXPECT_STREQ(e.what(), "'1,2x' is not a number.");
    }
}

TEST(NumberEntry, RemoveDoubleSpacesAndIdentity) {
    EXPECT_EQ(RemoveDoubleSpaces("a  b   c d"), "a b c d");
    EXPECT_EQ(RemoveDoubleSpaces("   x  "), " x ");
    EXPECT_EQ(RemoveDoubleSpaces("no runs"), "no runs");
    EXPECT_EQ(IdentityDouble(-0.125), -0.125);
}

// A bad field read inside a user action ends the action with one message box
// and leaves the window usable.
using NumberEntryWindowTest = WindowTest;

TEST_F(NumberEntryWindowTest, BadFieldInUserActionGivesOneMessage) {
    form.EditRingWidth.UserType("abc");
    form.RadioButtonCircle.UserClick();  // re-reads the settings
    ASSERT_EQ(script.log.size(), 1u);
    EXPECT_EQ(script.log[0].caption, " ERROR ");
    EXPECT_EQ(script.log[0].text, "'abc' in the field \"ring width\" is not an integer value.");
    EXPECT_EQ(st.MethodName, "Ripley");  // what was read before the bad field stays
    EXPECT_EQ(form.HandlerDepth(), 0);

    form.EditRingWidth.UserType("2");
    form.RadioButtonRing.UserClick();
    EXPECT_EQ(script.log.size(), 1u);
    EXPECT_EQ(st.RingWidth, 2);
    EXPECT_EQ(st.MethodName, "V-B");
}

// The message names the field by the label the user sees beside or above it.
TEST_F(NumberEntryWindowTest, MessageNamesTheFieldByItsLabel) {
    form.CheckBoxConfidence.UserClick();
    const struct {
        Edit* field;
        const char* text;
        const char* message;
    } cases[] = {
        {&form.EditRingWidth, "abc", "'abc' in the field \"ring width\" is not an integer value."},
        {&form.EditAnzRep, "19x", "'19x' in the field \"Number of simulations\" is not an integer value."},
        {&form.Editpat21, "one", "'one' in the field \"Pattern 2\" is not an integer value."},
    };
    for (const auto& c : cases) {
        script.log.clear();
        const std::string before = c.field->Text();
        c.field->UserType(c.text);
        form.ButtonStart.UserClick();
        ASSERT_EQ(script.log.size(), 1u) << c.field->Name();
        EXPECT_EQ(script.log[0].text, c.message);
        c.field->UserType(before);
    }
    // A text that no field holds keeps the plain message.
    EXPECT_EQ(form.ConversionMessage("zz", "a number"), "'zz' is not a number.");
}
