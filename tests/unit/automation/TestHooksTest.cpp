/*
 * Checks the automated run that launch options set off after the first finished load. Its steps
 * follow one another: print the loaded line, wait for the delay, evaluate the script, take the
 * snapshot and quit, leaving out those that were not asked for. The tests act as the web view by
 * calling the completions it stored, and as the clock by advancing the fake queue, then compare
 * the printed lines. A step that fails prints an error line and hands over to the next, so a run
 * that asked to quit still reaches its end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include "automation/TestHooks.h"
#include "unit/AppFixture.h"
#include "webhost/GameShell.h"

namespace qm {
namespace {

using namespace platform;
namespace fs = std::filesystem;

struct Automation : ::testing::Test {
    // The process id keeps test processes that run side by side out of each other's folder.
    fs::path folder = fs::temp_directory_path() / ("quillmere-hooks-" + std::to_string(getpid()));

    void SetUp() override { fs::create_directories(folder); }
    void TearDown() override { fs::remove_all(folder); }

    // Launches with the options, finishes the first load and lets the delay pass.
    std::unique_ptr<testing::LaunchedApp> run(LaunchOptions::Dictionary arguments) {
        auto app = std::make_unique<testing::LaunchedApp>(std::move(arguments));
        // The address has to be set before the load is reported, because the loaded line prints
        // it.
        app->webView().currentURL = "game://app/index.html";
        app->delegate->shell()->didFinishNavigation();
        // The queue has not been advanced yet: the delay is still pending, and a test has to call
        // advance before it can expect a script or a snapshot.
        return app;
    }
};

// Each completion is called by hand, which shows that the next step waits for it: there is no
// snapshot request until the script has answered.
TEST_F(Automation, AFullRunReportsEachStepInOrder) {
    std::string png = (folder / "shot.png").string();
    auto app = run({{"ShellEval", "return 1 + 1"},
                    {"ShellSnapshot", png},
                    {"ShellQuit", "YES"},
                    {"ShellDelay", "0.5"}});
    auto& view = app->webView();
    EXPECT_EQ(app->platform.fakeQueue.delays, std::vector<double>{0.5});
    app->platform.fakeQueue.advance(0.5);
    ASSERT_EQ(view.asyncCalls.size(), 1u);
    EXPECT_EQ(view.asyncCalls[0].script, "return 1 + 1");
    EXPECT_TRUE(view.snapshots.empty());  // strictly one step after another
    view.asyncCalls[0].completion(ScriptResult::value("2", "2"));
    ASSERT_EQ(view.snapshots.size(), 1u);
    // The image's bytes go to the file unchanged, so two bytes are enough to recognise them when
    // the file is read back.
    view.snapshots[0](std::make_shared<fake::FakeImage>(std::vector<std::uint8_t>{0x89, 'P'}),
                      std::nullopt);
    EXPECT_EQ(app->platform.fakeOutput.lines,
              (std::vector<std::string>{"shell: loaded game://app/index.html", "shell: eval 2",
                                        "shell: snapshot " + png, "shell: quitting"}));
    EXPECT_TRUE(app->platform.fakeApplication.terminated);
    std::ifstream written(png, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "\x89P");
}

// Without a script, a snapshot or a true ShellQuit, not even the loaded line is printed. A
// ShellEvalFile that gives no script does not fall back to ShellEval either. The odd paths guard
// against a hang: opening a FIFO to read waits for a writer, and /dev/zero has no end, so neither
// can be read like an ordinary file.
TEST_F(Automation, NothingToDoLeavesNoTrace) {
    ::mkfifo((folder / "fifo").c_str(), 0600);
    // A script file that can't be read as text means no script, whatever stands at the path.
    for (auto arguments : std::vector<LaunchOptions::Dictionary>{
             {{"ShellDelay", "0"}},
             {{"ShellQuit", "no"}, {"ShellLog", "yes"}},
             {{"ShellEval", "return 1"}, {"ShellEvalFile", (folder / "missing.js").string()}},
             {{"ShellEvalFile", folder.string()}},
             {{"ShellEvalFile", (folder / "fifo").string()}},
             {{"ShellEvalFile", "/dev/zero"}}}) {
        auto app = run(arguments);
        EXPECT_TRUE(app->platform.fakeOutput.lines.empty());
        // No delay is queued either, as there is no step for it to lead to.
        EXPECT_EQ(app->platform.fakeQueue.pending(), 0u);
    }
}

// ShellEvalFile wins over ShellEval when both are given, and the file's text is passed on as it
// stands.
TEST_F(Automation, TheScriptFileReplacesTheScript) {
    std::ofstream(folder / "script.js") << "return 'from file';";
    auto app = run({{"ShellEval", "return 1"},
                    {"ShellEvalFile", (folder / "script.js").string()},
                    {"ShellDelay", "0"}});
    app->platform.fakeQueue.advance(0);
    ASSERT_EQ(app->webView().asyncCalls.size(), 1u);
    EXPECT_EQ(app->webView().asyncCalls[0].script, "return 'from file';");

    // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 cannot continue one, so the file is not text.
    // That again means no script at all, and "return 1" is not run in its place.
    std::ofstream(folder / "binary.js", std::ios::binary) << "\xc3\x28";
    auto notText = run({{"ShellEval", "return 1"},
                        {"ShellEvalFile", (folder / "binary.js").string()},
                        {"ShellDelay", "0"}});
    EXPECT_TRUE(notText->platform.fakeOutput.lines.empty());
}

TEST(AutomationEval, ValuesPrintAsSortedCompactJson) {
    struct Case {
        ScriptResult result;
        std::string line;
    } cases[] = {
        {ScriptResult::value("2", "2"), "eval 2"},
        {ScriptResult::value("null", "null"), "eval null"},
        {ScriptResult::value(R"({"b":1,"a":[true,"x/y"]})", "[object Object]"),
         R"(eval {"a":[true,"x\/y"],"b":1})"},
        {ScriptResult::value("\"line\\nbreak\"", "line\nbreak"), R"(eval "line\nbreak")"},
        {ScriptResult::value("0.30000000000000004", "0.30000000000000004"),
         "eval 0.30000000000000004"},
        {ScriptResult::undefined(), "eval undefined"},
        // Values JSON cannot hold fall back to their text form, kept on one line.
        {ScriptResult::value(std::nullopt, "function f() {\n}"), R"(eval function f() {\u000a})"},
        {ScriptResult::value("\"a\xe2\x80\xa8\xc2\x85\x7f\"", "?"),
         R"(eval "a\u2028\u0085\u007f")"},
        {ScriptResult::value(R"("\ud800")", "?"), "eval ?"},
        {ScriptResult::error("Error: boom\nshell: quitting"),
         R"(eval error Error: boom\u000ashell: quitting)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TestHooks::evalLine(c.result), c.line);
    }
}

// Hexadecimal, exponents and a plus sign are accepted: 0x1p1 is 1 times 2 to the power 1, so 2.
// Unlike plain strtod, a blank in front is refused, as is anything left over at the end. Text that
// is refused, infinity and NaN give the default of 3 seconds, while a negative number becomes 0.
TEST(AutomationDelay, ReadLikeStrtodOverTheWholeText) {
    struct Case {
        // nullopt leaves the option out. The number 1 in the last case is not text, so it counts
        // as no delay given and yields 3.
        std::optional<nlohmann::json> value;
        double seconds;
    } cases[] = {
        {std::nullopt, 3.0}, {"0.5", 0.5},  {"2", 2.0},   {"1e-1", 0.1},
        {"0x1p1", 2.0},      {"+1.5", 1.5}, {" 1", 3.0},  {"1 ", 3.0},
        {"1s", 3.0},         {"", 3.0},     {"abc", 3.0}, {"1,5", 3.0},
        {"-2", 0.0},         {"inf", 3.0},  {"nan", 3.0}, {1, 3.0},
    };
    for (const Case& c : cases) {
        LaunchOptions::Dictionary arguments;
        if (c.value) {
            arguments["ShellDelay"] = *c.value;
        }
        EXPECT_DOUBLE_EQ(TestHooks::delay(LaunchOptions(arguments)), c.seconds)
            << (c.value ? c.value->dump() : "absent");
    }
}

// Both steps fail here, the script with an error and the snapshot because its folder does not
// exist. A file that cannot be written is reported in the same words as a missing image.
TEST_F(Automation, FailedStepsPrintOneLineAndTheRunGoesOn) {
    std::string missingFolder = (folder / "no" / "such" / "shot.png").string();
    auto app = run({{"ShellEval", "throw 1"},
                    {"ShellSnapshot", missingFolder},
                    {"ShellQuit", "true"},
                    {"ShellDelay", "0"}});
    app->platform.fakeQueue.advance(0);
    app->webView().asyncCalls[0].completion(ScriptResult::error("1"));
    app->webView().snapshots[0](std::make_shared<fake::FakeImage>(std::vector<std::uint8_t>{1}),
                                std::nullopt);
    EXPECT_EQ(
        app->platform.fakeOutput.lines,
        (std::vector<std::string>{"shell: loaded game://app/index.html", "shell: eval error 1",
                                  "shell: snapshot error no image", "shell: quitting"}));
    EXPECT_TRUE(app->platform.fakeApplication.terminated);
}

// The capture's own message is printed when there is one, with its line break escaped. Without
// one, a missing image and an image that yields no bytes, as in the third case, read the same.
TEST_F(Automation, SnapshotErrorsPreferTheCapturesOwnError) {
    std::string png = (folder / "shot.png").string();
    struct Case {
        std::shared_ptr<Image> image;
        std::optional<std::string> error;
        std::string line;
    } cases[] = {
        {nullptr, "capture\nfailed", R"(shell: snapshot error capture\u000afailed)"},
        {nullptr, std::nullopt, "shell: snapshot error no image"},
        {std::make_shared<fake::FakeImage>(std::nullopt), std::nullopt,
         "shell: snapshot error no image"},
    };
    for (const Case& c : cases) {
        auto app = run({{"ShellSnapshot", png}, {"ShellDelay", "0"}});
        app->platform.fakeQueue.advance(0);
        app->webView().snapshots.at(0)(c.image, c.error);
        EXPECT_EQ(app->platform.fakeOutput.lines.back(), c.line);
        // No ShellQuit was given, so the application stays open after the last step.
        EXPECT_FALSE(app->platform.fakeApplication.terminated);
    }
}

// The app is made here and not with run(), which would set an address. Without ShellDelay, the
// default wait of 3 seconds is queued.
TEST_F(Automation, WithoutAnAddressTheLoadedLineSaysSo) {
    auto app =
        std::make_unique<testing::LaunchedApp>(LaunchOptions::Dictionary{{"ShellQuit", "1"}});
    app->delegate->shell()->didFinishNavigation();
    EXPECT_EQ(app->platform.fakeOutput.lines, std::vector<std::string>{"shell: loaded ?"});
    EXPECT_EQ(app->platform.fakeQueue.delays, std::vector<double>{3.0});
}

// A script whose promise never settles would keep a run that wants to quit from ending. Two events
// release it, the time limit or another finished navigation, and each has its own error line.
// Whichever comes first closes the step for good.
TEST_F(Automation, AnUnansweredScriptEndsInOneErrorLineAndTheRunGoesOn) {
    const std::vector<std::string> expected = {"shell: loaded game://app/index.html",
                                               "shell: eval error no answer within 60 seconds",
                                               "shell: quitting"};
    const std::vector<std::string> navigated = {
        "shell: loaded game://app/index.html",
        "shell: eval error the page navigated before the script answered", "shell: quitting"};
    struct Case {
        bool navigate;
        std::vector<std::string> lines;
    };
    for (const Case& c : {Case{false, expected}, Case{true, navigated}}) {
        auto app = run({{"ShellEval", "await new Promise(() => {})"},
                        {"ShellQuit", "yes"},
                        {"ShellDelay", "0"}});
        auto& queue = app->platform.fakeQueue;
        queue.advance(0);
        ASSERT_EQ(app->webView().asyncCalls.size(), 1u);
        if (c.navigate) {
            // run() has already reported the first load, so this one counts as the page moving on,
            // which takes the waiting script with it.
            app->delegate->shell()->didFinishNavigation();
        } else {
            // One second before the limit, only the loaded line is there; the last second brings
            // the error.
            queue.advance(TestHooks::evalTimeLimit - 1);
            EXPECT_EQ(app->platform.fakeOutput.lines.size(), 1u);
            queue.advance(1);
        }
        // A late answer, a later navigation or the time running out too print nothing more.
        app->webView().asyncCalls[0].completion(ScriptResult::value("1", "1"));
        app->delegate->shell()->didFinishNavigation();
        queue.advance(TestHooks::evalTimeLimit);
        EXPECT_EQ(app->platform.fakeOutput.lines, c.lines);
        EXPECT_TRUE(app->platform.fakeApplication.terminated);
    }
}

// The limit applies only to a run that is going to quit. Here ten times that span passes without
// an error line, and the late answer is still printed as a normal result.
TEST_F(Automation, WithoutQuitTheScriptMayTakeAsLongAsItLikes) {
    auto app = run({{"ShellEval", "return 1"}, {"ShellDelay", "0"}});
    app->platform.fakeQueue.advance(0);
    app->platform.fakeQueue.advance(10 * TestHooks::evalTimeLimit);
    app->webView().asyncCalls.at(0).completion(ScriptResult::value("1", "1"));
    EXPECT_EQ(app->platform.fakeOutput.lines,
              (std::vector<std::string>{"shell: loaded game://app/index.html", "shell: eval 1"}));
}

}  // namespace
}  // namespace qm
