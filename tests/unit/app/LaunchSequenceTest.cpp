/*
 * Follows the application delegate from launch to the first finished page load and a little
 * beyond. LaunchedApp starts the delegate on a fake platform, and the tests read back the window,
 * web view, output and update calls recorded there. No real page loads: a test calls
 * didFinishNavigation on the shell to report one. Launch options split the sequence in two, with a
 * player's window centred and presented, and an automation window shown beyond the screens without
 * taking the focus.
 */
#include <gtest/gtest.h>

#include "unit/AppFixture.h"
#include "webhost/GameShell.h"

namespace qm {
namespace {

using namespace platform;

// The web view is already the window's content but stays hidden until the first load finishes, so
// only the window's background shows in the meantime. One load has been requested at this point
// and none has finished.
TEST(LaunchSequence, BuildsTheWindowAroundTheHiddenWebViewAndLoadsTheStartPage) {
    testing::LaunchedApp app;
    fake::FakeWindow& window = app.window();
    EXPECT_EQ(window.contentRect, (Rect{{0, 0}, {1024, 768}}));
    EXPECT_EQ(window.styleMask, StyleMaskTitled | StyleMaskClosable | StyleMaskMiniaturizable);
    EXPECT_EQ(window.title, "Quillmere");
    ASSERT_TRUE(window.background);
    // The components are 75, 79 and 85 divided by 255.
    EXPECT_DOUBLE_EQ(window.background->red, 0.29411764705882354);
    EXPECT_DOUBLE_EQ(window.background->green, 0.30980392156862746);
    EXPECT_DOUBLE_EQ(window.background->blue, 0.3333333333333333);
    EXPECT_DOUBLE_EQ(window.background->alpha, 1.0);
    EXPECT_EQ(window.content, app.platform.lastWebView);
    // The window refers to its delegate weakly, so somebody else has to keep the delegate alive.
    EXPECT_EQ(window.delegate.lock(), app.delegate);

    EXPECT_TRUE(app.webView().hidden);
    ASSERT_EQ(app.webView().loads.size(), 1u);
    EXPECT_EQ(app.webView().loads[0].url, "game://app/index.html");
    EXPECT_EQ(app.webView().loads[0].timeoutInterval, 60);
    EXPECT_FALSE(app.delegate->shell()->loaded());
    EXPECT_FALSE(app.delegate->shell()->logPage());
}

// Without a "Window" entry the page is 1024 by 768 and fixed. A fixed window gets no minimum at
// all. A resizable one fills a missing minimum from the page size: only MinimumWidth 480 is given,
// so the height 640 comes from the page and the minimum is 480 by 640.
TEST(LaunchSequence, TheGameFolderSetsTheWindow) {
    auto line = testing::LaunchedApp::withOptions({});
    struct Case {
        const char* name;
        nlohmann::json info;
        Size page;
        bool resizable;
        std::optional<Size> minimum;
    } cases[] = {
        {"the card game's", nlohmann::json::object(), {1024, 768}, false, std::nullopt},
        {"a fixed window of its own",
         {{"Window", {{"Width", 800}, {"Height", 600}}}},
         {800, 600},
         false,
         std::nullopt},
        {"a resizable one",
         {{"Window",
           {{"Width", 960}, {"Height", 640}, {"Resizable", true}, {"MinimumWidth", 480}}}},
         {960, 640},
         true,
         Size{480, 640}},
    };
    for (const Case& c : cases) {
        // The window is built during launch, so the settings go in through the constructor and
        // each case launches anew.
        testing::LaunchedApp app(line, c.info);
        EXPECT_EQ(app.window().contentRect, (Rect{{0, 0}, c.page})) << c.name;
        EXPECT_EQ((app.window().styleMask & StyleMaskResizable) != 0, c.resizable) << c.name;
        EXPECT_EQ(app.window().contentMinSize, c.minimum) << c.name;
    }
}

// The usable area is 1366 by 740. The page height 900 shrinks to 740, and the minimum height 800
// has to follow it down to 740, since a minimum above the window's own size could not be kept. The
// width 1200 fits and is centred at (1366 - 1200) / 2 = 83.
TEST(LaunchSequence, OnASmallScreenTheWindowFitsAndAResizableOneCanStillShrinkToIt) {
    fake::FakePlatform platform;
    platform.fakeScreens.list = {{{{0, 0}, {1366, 768}}, {{0, 0}, {1366, 740}}}};
    platform.fakeScreens.mouse = {100, 100};
    platform.fakeBundle.info.values = {{"Window",
                                        {{"Width", 1200},
                                         {"Height", 900},
                                         {"Resizable", true},
                                         {"MinimumWidth", 800},
                                         {"MinimumHeight", 800}}}};
    // The delegate is started by hand because the screens must be in place before launch reads
    // them. The two launch calls come in the order the platform makes them.
    auto delegate = std::make_shared<AppDelegate>(platform, testing::LaunchedApp::withOptions({}));
    platform.fakeApplication.setDelegate(delegate);
    delegate->applicationWillFinishLaunching();
    delegate->applicationDidFinishLaunching();
    fake::FakeWindow& window = *platform.lastWindow;
    EXPECT_EQ(window.contentRect.size, (Size{1200, 740}));
    EXPECT_EQ(window.contentMinSize, (Size{800, 740}));
    EXPECT_EQ(window.currentFrame.origin, (Point{83, 0}));

    // Automation keeps its place beyond the screens and the page's own size.
    fake::FakePlatform automated;
    automated.fakeScreens = platform.fakeScreens;
    automated.fakeBundle.info.values = platform.fakeBundle.info.values;
    auto hooked = std::make_shared<AppDelegate>(
        automated, testing::LaunchedApp::withOptions({{"ShellQuit", "1"}}));
    automated.fakeApplication.setDelegate(hooked);
    hooked->applicationWillFinishLaunching();
    hooked->applicationDidFinishLaunching();
    EXPECT_EQ(automated.lastWindow->contentRect.size, (Size{1200, 900}));
    // The right edge at 1366 plus 2000 gives 3366. The page keeps its full 1200 by 900, so a small
    // screen does not change what automation sees.
    EXPECT_EQ(automated.lastWindow->currentFrame.origin, (Point{3366, 0}));
}

TEST(LaunchSequence, NormalLaunchCentresOnThePointerScreenAndTakesTheFocus) {
    testing::LaunchedApp app;
    EXPECT_FALSE(app.platform.fakeApplication.prohibited);
    EXPECT_TRUE(app.window().presented);
    EXPECT_EQ(app.window().centerCalls, 1);  // no screens on the fake: the platform centres
}

// Two readings of one option: its presence alone selects automation, while page logging looks at
// the value, so "no" gives automation without logging.
TEST(LaunchSequence, AnyShellOptionMeansAutomation) {
    // Even a "ShellLog" that reads as false turns automation mode on.
    testing::LaunchedApp app(testing::Options{{"ShellLog", "no"}});
    EXPECT_TRUE(app.platform.fakeApplication.prohibited);
    EXPECT_TRUE(app.window().shown);
    EXPECT_FALSE(app.window().presented);
    // Without screens the right edge counts as 0, which leaves the bare offset of 2000.
    EXPECT_EQ(app.window().currentFrame.origin, (Point{2000, 0}));
    EXPECT_FALSE(app.delegate->shell()->logPage());
}

// The value is read without regard to case, as "true" and "TRUE" show.
TEST(LaunchSequence, TruthyShellLogTurnsPageLoggingOn) {
    for (const char* value : {"yes", "1", "true", "TRUE", "Yes"}) {
        testing::LaunchedApp app(testing::Options{{"ShellLog", value}});
        EXPECT_TRUE(app.delegate->shell()->logPage()) << value;
    }
}

// The second call stands for a later navigation, which must not start the options' work again.
TEST(LaunchSequence, TheFirstFinishedLoadRunsTheAutomationOnce) {
    testing::LaunchedApp app(testing::Options{{"ShellQuit", "1"}, {"ShellDelay", "0"}});
    app.webView().currentURL = "game://app/index.html";
    auto shell = app.delegate->shell();
    shell->didFinishNavigation();
    shell->didFinishNavigation();
    // The quit is still waiting in the queue, even with a delay of 0, because the test does not
    // advance it. That is why no quitting line follows.
    EXPECT_EQ(app.platform.fakeOutput.lines,
              std::vector<std::string>{"shell: loaded game://app/index.html"});
    EXPECT_FALSE(app.webView().hidden);
}

// The update code counts a new build as started once its page has loaded, so a later navigation
// must not report it again. No hand-over happens, as this copy did launch.
TEST(LaunchSequence, TheFirstFinishedLoadIsTheNewBuildsProofOfStarting) {
    testing::LaunchedApp app;
    app.webView().currentURL = "game://app/index.html";
    EXPECT_EQ(app.platform.fakeUpdates.pageLoads, 0);
    auto shell = app.delegate->shell();
    shell->didFinishNavigation();
    shell->didFinishNavigation();
    EXPECT_EQ(app.platform.fakeUpdates.pageLoads, 1);
    EXPECT_EQ(app.platform.fakeUpdates.handOvers, 0);
}

TEST(LaunchSequence, LaunchingAgainBringsTheWindowToTheFront) {
    testing::LaunchedApp player;
    // Launching has already presented the window, so the flag is cleared to show that the reopen
    // call sets it again.
    player.window().presented = false;
    player.delegate->applicationShouldHandleReopen();
    EXPECT_TRUE(player.window().presented);

    // An automation run stays in the background whatever happens.
    testing::LaunchedApp automation(testing::Options{{"ShellQuit", "yes"}});
    automation.delegate->applicationShouldHandleReopen();
    EXPECT_FALSE(automation.window().presented);
}

TEST(LaunchSequence, TheLastWindowClosingEndsTheApplication) {
    testing::LaunchedApp app;
    EXPECT_TRUE(app.delegate->applicationShouldTerminateAfterLastWindowClosed());
}

}  // namespace
}  // namespace qm

namespace qm {
namespace {

// The missing folder is noticed before the web view and the window are made, so launch ends with
// cannotStart set and a terminate call. The platform's pointers are checked directly, as there is
// no window or view to refer to.
TEST(LaunchSequence, WithoutGameFilesNothingIsMadeAndTheRunEndsAsACannotStart) {
    CommandLine line;
    line.webFolder = "/nonexistent/game/web";
    testing::LaunchedApp app(line);
    EXPECT_TRUE(app.delegate->cannotStart());
    EXPECT_TRUE(app.platform.fakeApplication.terminated);
    EXPECT_EQ(app.platform.lastWebView, nullptr);
    EXPECT_EQ(app.platform.lastWindow, nullptr);
}

}  // namespace
}  // namespace qm
