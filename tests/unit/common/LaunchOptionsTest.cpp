/*
 * Checks how launch arguments, a dictionary of names to JSON values, are read as options. Names
 * are matched with their case, while the words that switch an option on are matched without it.
 * Automation mode depends on the names alone; reading an option as text or as a switch also needs
 * its value to be text.
 */
#include <gtest/gtest.h>

#include "common/LaunchOptions.h"

namespace qm {
namespace {

using nlohmann::json;

// The whole text has to match: surrounding spaces are not trimmed, and a longer word such as
// "truthy" doesn't count.
TEST(LaunchOptions, TruthyWordsInAnyCaseAndNothingElse) {
    struct Case {
        const char* text;
        bool truthy;
    } cases[] = {
        {"yes", true},  {"YES", true},   {"Yes", true},   {"1", true},   {"true", true},
        {"TRUE", true}, {"True", true},  {"y", false},    {"on", false}, {"0", false},
        {"no", false},  {" yes", false}, {"yes ", false}, {"", false},   {"truthy", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LaunchOptions::isTruthy(c.text), c.truthy) << '"' << c.text << '"';
    }
}

// One matching key is enough, whatever its value, so "ShellLog" set to "no" still turns the mode
// on.
TEST(LaunchOptions, AutomationModeIsAnyKeyStartingWithShell) {
    struct Case {
        LaunchOptions::Dictionary arguments;
        bool automation;
    } cases[] = {
        {{}, false},
        {{{"ShellXyz", "whatever"}}, true},
        {{{"Shell", ""}}, true},
        {{{"shellLog", "yes"}}, false},
        {{{"Other", "1"}, {"ShellLog", "no"}}, true},
        {{{"ShellQuit", 1}}, true},  // a value that is not text still counts for the mode
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LaunchOptions(c.arguments).automationMode(), c.automation)
            << json(c.arguments).dump();
    }
}

TEST(LaunchOptions, ValuesThatAreNotTextReadAsAbsent) {
    LaunchOptions options(
        LaunchOptions::Dictionary{{"ShellLog", true}, {"ShellQuit", 1}, {"ShellEval", "x"}});
    EXPECT_EQ(options.text("ShellLog"), std::nullopt);
    // The JSON value true is not the text "true", so it doesn't switch the option on.
    EXPECT_FALSE(options.truthy("ShellLog"));
    EXPECT_FALSE(options.truthy("ShellQuit"));
    EXPECT_EQ(options.text("ShellEval"), "x");
    EXPECT_EQ(options.text("ShellSnapshot"), std::nullopt);
    // Presence is separate from readability: the key is there although its number reads as no
    // text.
    EXPECT_TRUE(options.contains("ShellQuit"));
}

TEST(LaunchOptions, LowerCaseShellPrefixIsNotTheLogOption) {
    LaunchOptions options(LaunchOptions::Dictionary{{"shellLog", "yes"}});
    EXPECT_FALSE(options.truthy("ShellLog"));
    EXPECT_FALSE(options.automationMode());
}

}  // namespace
}  // namespace qm
