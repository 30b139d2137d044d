/*
 * Checks how program arguments become a request, a set of launch options and the choices a start
 * depends on. Each test parses a list with CommandLine::parse, then reads the result directly or
 * hands it to Launcher: answerWithoutRunning covers help, version and mistakes, while run goes
 * through a whole start. The bundle, graphics, updates and application that Launcher works on are
 * fakes. A test fills in their values before the call and afterwards reads what they recorded.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include "app/Launcher.h"
#include "common/ApplicationFolder.h"
#include "common/Diagnostics.h"
#include "fake/FakePlatform.h"

namespace qm {
namespace {

using Request = CommandLine::Request;
using platform::InstancePolicy;

// A name with one dash takes the next argument as its value, whatever that looks like: "-1" and
// "--help" are plain text here. The second -ShellLog replaces the first. "stray", the lone "-"
// with its "z", and -Trailing, which has nothing after it, leave no entry.
TEST(CommandLine, LaunchOptionPairsAreTextAndTheProgramsOwnOptionsAreNot) {
    auto line = CommandLine::parse({"stray", "-ShellEval", "return 1", "-ShellDelay", "-1",
                                    "--inspector", "-ShellLog", "no", "-ShellLog", "yes",
                                    "-ShellEvalFile", "--help", "-", "z", "-Trailing"});
    LaunchOptions::Dictionary expected{{"ShellEval", "return 1"},
                                       {"ShellDelay", "-1"},
                                       {"ShellLog", "yes"},
                                       {"ShellEvalFile", "--help"}};
    EXPECT_EQ(line.launchOptions, expected);
    // "--help" was a value above, so it asked for nothing.
    EXPECT_EQ(line.request, Request::Run);
    EXPECT_TRUE(line.inspector);
    // The raw list stays whole, including the entries that set nothing, so a relaunch can repeat
    // the command line as it was given.
    EXPECT_EQ(line.arguments.size(), 15u);
}

// The request and the error are separate results. Help overrides the unknown option, yet the error
// text for '--bogus' is still filled in, so a caller has to go by the request and not by whether
// the error is empty. A folder may follow as its own argument or after "=", and "=" with nothing
// behind it counts as missing.
TEST(CommandLine, WhatEachArgumentListAsksFor) {
    struct Case {
        std::vector<std::string> arguments;
        Request request;
        std::string error;
    } cases[] = {
        {{}, Request::Run, ""},
        {{"--help"}, Request::Help, ""},
        {{"--version", "-ShellQuit", "yes"}, Request::Version, ""},
        // Help wins over everything, as in every program that has it.
        {{"--bogus", "--version", "--help"}, Request::Help, "unknown option '--bogus'"},
        {{"--web-folder", "/src/game", "--watch"}, Request::Run, ""},
        {{"--web-folder=/src/game"}, Request::Run, ""},
        {{"--bogus"}, Request::UsageError, "unknown option '--bogus'"},
        {{"--web-folder"}, Request::UsageError, "option '--web-folder' needs a folder"},
        {{"--web-folder="}, Request::UsageError, "option '--web-folder' needs a folder"},
        {{"--watch"},
         Request::UsageError,
         "option '--watch' watches the folder of '--web-folder', which is missing"},
    };
    for (const Case& c : cases) {
        auto line = CommandLine::parse(c.arguments);
        EXPECT_EQ(line.request, c.request) << ::testing::PrintToString(c.arguments);
        EXPECT_EQ(line.error, c.error) << ::testing::PrintToString(c.arguments);
    }
    // The table compares only the request and the error, so the value taken from the "=" form is
    // checked separately.
    EXPECT_EQ(CommandLine::parse({"--web-folder=/src/game"}).webFolder, "/src/game");
}

// A result from answerWithoutRunning means the process prints it and ends with its status; no
// result means the application has to start. The last argument is the program name that the usage
// line and the hint print.
TEST(CommandLine, HelpVersionAndMistakesAreAnsweredWithoutStarting) {
    fake::FakeBundle bundle;
    // The two values are joined as display version, then build in brackets: "0.1.0" and "7" give
    // "0.1.0 (7)".
    bundle.info.values = {{"DisplayVersion", "0.1.0"}, {"BuildVersion", "7"}};
    auto version = Launcher::answerWithoutRunning(CommandLine::parse({"--version"}), bundle, "q");
    ASSERT_TRUE(version);
    EXPECT_EQ(version->status, 0);
    EXPECT_EQ(version->standardOutput, "0.1.0 (7)\n");

    auto help = Launcher::answerWithoutRunning(CommandLine::parse({"--help"}), bundle, "q");
    ASSERT_TRUE(help);
    EXPECT_EQ(help->status, 0);
    EXPECT_TRUE(help->standardOutput.starts_with("Usage: q "));
    EXPECT_TRUE(help->standardError.empty());

    auto mistake = Launcher::answerWithoutRunning(CommandLine::parse({"--wach"}), bundle, "q");
    ASSERT_TRUE(mistake);
    EXPECT_EQ(mistake->status, CommandLine::exitUsage);
    // The expected text goes through Diagnostics::line too, so the test keeps holding if the form
    // of a diagnostic changes.
    EXPECT_EQ(mistake->standardError,
              Diagnostics::line("unknown option '--wach'") + "Try 'q --help'.\n");
    EXPECT_TRUE(mistake->standardOutput.empty());

    // A launch option on its own asks for a normal run, so there is nothing to answer.
    EXPECT_FALSE(
        Launcher::answerWithoutRunning(CommandLine::parse({"-ShellQuit", "yes"}), bundle, "q"));
}

// --help speaks for the game it is: its own line, and the manual page of its own command.
TEST(CommandLine, HelpSaysWhatTheGameIs) {
    fake::FakeBundle bundle;
    // The summary is stored without a full stop; help adds it and puts a blank line on either
    // side.
    bundle.gameListing.values = {{"Summary", "Chess against a patient engine"}};
    auto help = Launcher::answerWithoutRunning(CommandLine::parse({"--help"}), bundle, "q");
    ASSERT_TRUE(help);
    EXPECT_NE(help->standardOutput.find("\n\nChess against a patient engine.\n\n"),
              std::string::npos);
    EXPECT_EQ(help->standardOutput.find("card game"), std::string::npos);
    // The manual page is named after ApplicationFolder::programName(), not after the "q" passed in
    // for the usage line.
    EXPECT_NE(help->standardOutput.find("manual page " +
                                        std::string(ApplicationFolder::programName()) + "(1) "),
              std::string::npos);

    // A listing that can't be read leaves the line out rather than printing an empty one.
    bundle.gameListing.values = nlohmann::json::object();
    help = Launcher::answerWithoutRunning(CommandLine::parse({"--help"}), bundle, "q");
    ASSERT_TRUE(help);
    // Three line breaks in a row would be the gap left by an empty summary. The next check shows
    // the usage followed by the options after a single blank line.
    EXPECT_EQ(help->standardOutput.find("\n\n\n"), std::string::npos);
    EXPECT_NE(help->standardOutput.find("--version\n\nOptions for the game's developers:"),
              std::string::npos);
}

// What counts is that a launch option is present, not its value: "-ShellQuit no" stands alone just
// as "yes" would. An argument that sets nothing, like "stray", leaves the launch a player's.
// --replace is stronger than both and wins even beside a launch option.
TEST(CommandLine, OnlyAPlayersLaunchJoinsTheRunningInstance) {
    struct Case {
        std::vector<std::string> arguments;
        InstancePolicy policy;
    } cases[] = {
        {{}, InstancePolicy::JoinRunning},
        {{"stray"}, InstancePolicy::JoinRunning},
        // Parallel automation runs and a developer's session each keep a window of their own.
        {{"-ShellQuit", "no"}, InstancePolicy::StandAlone},
        {{"--web-folder", "/src/game"}, InstancePolicy::StandAlone},
        {{"--inspector"}, InstancePolicy::StandAlone},
        // The relaunch after an update takes over from the build that is still ending.
        {{"--replace"}, InstancePolicy::ReplaceRunning},
        {{"--replace", "-ShellQuit", "yes"}, InstancePolicy::ReplaceRunning},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Launcher::instancePolicy(CommandLine::parse(c.arguments)), c.policy)
            << ::testing::PrintToString(c.arguments);
    }
}

// --replace is added at the end, but not a second time, so a relaunch of a relaunch does not grow
// the list.
TEST(CommandLine, TheRelaunchKeepsTheArgumentsAndTakesOver) {
    EXPECT_EQ(CommandLine::parse({"-ShellLog", "yes"}).relaunchArguments(),
              (std::vector<std::string>{"-ShellLog", "yes", "--replace"}));
    EXPECT_EQ(CommandLine::parse({"--replace"}).relaunchArguments(),
              std::vector<std::string>{"--replace"});
}

// "software" and "hardware" decide whatever the graphics report. "auto" and an unknown word follow
// the report, and a report without an answer (nullopt) does not count as a missing GPU.
TEST(CommandLine, WithoutAGpuThePageAndTheWindowsAreDrawnWithoutGL) {
    struct Case {
        std::string setting;
        std::optional<bool> hardware;
        bool software;
    } cases[] = {
        {"", true, false},          {"", false, true},      {"", std::nullopt, false},
        {"auto", false, true},      {"bogus", false, true}, {"software", true, true},
        {"hardware", false, false},
    };
    for (const Case& c : cases) {
        fake::FakeGraphics graphics;
        graphics.hardware = c.hardware;
        EXPECT_EQ(Launcher::softwareRendering(c.setting, graphics), c.software) << c.setting;
    }

    // The table tests the decision alone; this run shows that Launcher also passes it on to the
    // graphics.
    fake::FakePlatform platform;
    platform.fakeGraphics.hardware = false;
    Launcher::run(platform, CommandLine::parse({}));
    EXPECT_TRUE(platform.fakeGraphics.software);
}

TEST(CommandLine, RunningSettlesAnUnfinishedInstallBeforeTheApplicationRuns) {
    fake::FakePlatform platform;
    platform.fakeUpdates.settleLines = {"Build 2 did not load its page at its first start"};
    Launcher::run(platform, CommandLine::parse({"-ShellLog", "1"}));
    // A rollback starts the old build with the same options, taking over from this run.
    EXPECT_EQ(platform.fakeUpdates.settledWith,
              (std::vector<std::vector<std::string>>{{"-ShellLog", "1", "--replace"}}));
    EXPECT_EQ(platform.fakeLog.lines, platform.fakeUpdates.settleLines);
    // The fake application never launches: as a second launch that joined a running copy.
    EXPECT_EQ(platform.fakeUpdates.handOvers, 1);
}

// With no arguments the policy is JoinRunning, and the id comes from the bundle's ApplicationId.
// Both are recorded by the fake when it is run, and its status 0 becomes the launcher's own.
TEST(CommandLine, RunningHandsTheIdAndThePolicyToTheApplication) {
    fake::FakePlatform platform;
    platform.fakeBundle.info.values = {{"ApplicationId", "app.quillmere.Quillmere"}};
    EXPECT_EQ(Launcher::run(platform, CommandLine::parse({})), 0);
    EXPECT_EQ(platform.fakeApplication.ranWithId, "app.quillmere.Quillmere");
    EXPECT_EQ(platform.fakeApplication.ranWithPolicy, InstancePolicy::JoinRunning);
}

}  // namespace
}  // namespace qm
