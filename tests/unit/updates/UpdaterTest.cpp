/*
 * Tests when the Updater starts the update framework, when its menu item is shown and enabled, and
 * what it logs. Updates::make puts feed settings into the fake bundle, builds an Updater from
 * launch arguments and asks it for its menu item; a test then calls start and looks at the fake
 * controller and the log. The last two tests go through a launched app instead, to see which
 * options the framework is made with and that the launch itself starts the updater.
 */
#include <gtest/gtest.h>

#include "menus/MenuItem.h"
#include "unit/AppFixture.h"
#include "updates/Updater.h"

namespace qm {
namespace {

using nlohmann::json;

struct Updates : ::testing::Test {
    fake::FakePlatform platform;
    std::shared_ptr<Updater> updater;
    std::shared_ptr<menus::MenuItem> item;

    // Replaces the updater and the item but leaves earlier controllers and log lines in the
    // platform, so a test that makes several must clear those itself.
    void make(LaunchOptions::Dictionary arguments, json info) {
        platform.fakeBundle.info.values = std::move(info);
        updater = std::make_shared<Updater>(
            platform, std::make_shared<const LaunchOptions>(std::move(arguments)));
        item = updater->makeCheckForUpdatesItem();
    }
    const std::vector<std::string>& logged() { return platform.fakeLog.lines; }
    // The newest controller, or null when none was made, which is how the tests see that nothing
    // was started.
    fake::FakeUpdaterController* controller() {
        return platform.fakeUpdates.controllers.empty()
                   ? nullptr
                   : platform.fakeUpdates.controllers.back().get();
    }
};

const json feed = {{"UpdateFeedURL", "https://updates.example/feed.json"},
                   {"UpdatePublicKey", "AAAA"}};

TEST_F(Updates, WithoutAFeedNothingStartsAndTheItemIsHidden) {
    const std::string noFeed = "This build has no update feed, so it won't check for updates";
    // Both values must be non-empty texts: a missing key, an empty one, a number or a null all
    // count as having no feed.
    for (json info : {json::object(), json{{"UpdateFeedURL", "https://x"}},
                      json{{"UpdateFeedURL", "https://x"}, {"UpdatePublicKey", ""}},
                      json{{"UpdateFeedURL", 5}, {"UpdatePublicKey", "AAAA"}},
                      json{{"UpdateFeedURL", "https://x"}, {"UpdatePublicKey", nullptr}}}) {
        platform.fakeLog.lines.clear();
        make({}, info);
        updater->start();
        EXPECT_TRUE(item->isHidden()) << info.dump();
        EXPECT_EQ(logged(), std::vector<std::string>{noFeed}) << info.dump();
        EXPECT_EQ(controller(), nullptr);
        EXPECT_FALSE(updater->validateMenuItem(*item));
    }
}

TEST_F(Updates, ANormalLaunchWithAFeedStartsWithoutCheckingAtOnce) {
    make({}, feed);
    EXPECT_FALSE(item->isHidden());
    // The item shows before the start but stays disabled, as there is no controller yet to ask.
    EXPECT_FALSE(updater->validateMenuItem(*item));
    updater->start();
    ASSERT_NE(controller(), nullptr);
    EXPECT_EQ(controller()->starts, 1);
    EXPECT_EQ(controller()->backgroundChecks, 0);
    EXPECT_TRUE(logged().empty());
    EXPECT_TRUE(updater->validateMenuItem(*item));
    // After the start the item follows the controller's canCheck at each validation, not a value
    // kept from the start.
    controller()->canCheck = false;
    EXPECT_FALSE(updater->validateMenuItem(*item));

    item->activate();
    EXPECT_EQ(controller()->userChecks, 1);
}

// The presence of ShellCheckForUpdates decides, so "no", "0" and an empty value still ask for a
// check. Another automation argument alone keeps the updater from starting, and silently: the feed
// is there, so no line is due.
TEST_F(Updates, AutomationChecksOnlyWhenAskedWhateverTheValue) {
    make({{"ShellEval", "1"}}, feed);
    updater->start();
    EXPECT_EQ(controller(), nullptr);
    EXPECT_TRUE(logged().empty());
    EXPECT_FALSE(item->isHidden());
    EXPECT_FALSE(updater->validateMenuItem(*item));
    updater->checkForUpdates();  // nothing to ask

    for (const char* value : {"no", "0", ""}) {
        make({{"ShellCheckForUpdates", value}}, feed);
        EXPECT_TRUE(updater->checkNow());
        updater->start();
        ASSERT_NE(controller(), nullptr) << value;
        EXPECT_EQ(controller()->backgroundChecks, 1) << value;
    }
    // Asked to check but without a feed: the line, and nothing starts.
    platform.fakeUpdates.controllers.clear();
    platform.fakeLog.lines.clear();
    make({{"ShellCheckForUpdates", "1"}}, json::object());
    updater->start();
    EXPECT_EQ(controller(), nullptr);
    EXPECT_EQ(logged().size(), 1u);
}

// The controller exists even though its start failed, so the updater has to remember the failure:
// it reports that it isn't running, disables the item and passes no check on. The item stays
// visible, because the build does have a feed.
TEST_F(Updates, AFrameworkThatCannotStartIsLoggedAndLeftOut) {
    platform.fakeUpdates.startError = "no engine: 100% sure";
    make({}, feed);
    updater->start();
    EXPECT_EQ(logged(), std::vector<std::string>{
                            "Couldn't start checking for updates: no engine: 100% sure"});
    EXPECT_FALSE(updater->isRunning());
    EXPECT_FALSE(updater->validateMenuItem(*item));
    EXPECT_FALSE(item->isHidden());
    updater->checkForUpdates();
    EXPECT_EQ(controller()->userChecks, 0);
}

TEST_F(Updates, EachEventWritesItsLineLiterally) {
    make({}, feed);
    // The percent signs would be changed or read as arguments if a line were ever used as a format
    // string.
    platform::UpdateItem item{"2.0 %s%n", "57%d"};
    updater->didFindValidUpdate(item);
    updater->didNotFindUpdate();
    updater->didDownloadUpdate(item);
    updater->willInstallUpdate(item);
    updater->didAbortWithError("the feed's signature does not match (%x)");
    EXPECT_EQ(logged(), (std::vector<std::string>{
                            "Update found: 2.0 %s%n (build 57%d)",
                            "No update",
                            "Update downloaded: build 57%d",
                            "Installing build 57%d",
                            "Update stopped: the feed's signature does not match (%x)",
                        }));
}

TEST_F(Updates, TheItemHearsWhenCheckingBecomesPossible) {
    make({}, feed);
    int changes = 0;
    // Added before the start, so the count covers both calls below.
    item->addObserver([&](menus::MenuItem&) { ++changes; });
    updater->start();
    updater->canCheckForUpdatesChanged();
    EXPECT_EQ(changes, 2);
}

TEST(UpdaterAtLaunch, TheFrameworkHearsWhetherToAskAnyoneAndHowToRelaunch) {
    for (bool automation : {false, true}) {
        CommandLine line =
            CommandLine::parse(automation ? std::vector<std::string>{"-ShellCheckForUpdates", "1"}
                                          : std::vector<std::string>{"stray"});
        testing::LaunchedApp app(line);
        // The launch has already run without a feed and made no controller. The feed is set only
        // now, so the single entry in madeWith comes from the start on the next line.
        app.platform.fakeBundle.info.values = feed;
        app.delegate->updater()->start();
        ASSERT_EQ(app.platform.fakeUpdates.madeWith.size(), 1u);
        const auto& options = app.platform.fakeUpdates.madeWith[0];
        EXPECT_EQ(options.interactive, !automation);
        // A relaunch repeats the original arguments, even a stray one, and adds --replace at the
        // end.
        auto expected = line.arguments;
        expected.push_back("--replace");
        EXPECT_EQ(options.relaunchArguments, expected);
    }
}

// One log line in all: a second start during the launch would have written the same line again.
TEST(UpdaterAtLaunch, StartsLastAndOnlyOnce) {
    testing::LaunchedApp app;
    ASSERT_TRUE(app.delegate->updater());
    EXPECT_EQ(
        app.platform.fakeLog.lines,
        std::vector<std::string>{"This build has no update feed, so it won't check for updates"});
}

}  // namespace
}  // namespace qm
