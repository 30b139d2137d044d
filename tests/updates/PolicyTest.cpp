// What the shell decides about updates, through the fake platform: which runs ask and check on
// their own, what a dialog says, and when the new build starts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/ApplicationFolder.h"
#include "fake/FakePlatform.h"
#include "updates/UpdateEngineFramework.h"
#include "updates/UpdatePrompts.h"
#include "updates/UpdateSilentInterface.h"

namespace qm::updates {
namespace {

using platform::TerminateReply;

// Remembers what was drawn; the offer's answer is kept so a test can give it.
class RecordingWindows final : public UpdateWindows {
  public:
    void presentOffer(const UpdateOffer& offer, std::function<void(UpdateChoice)>) override {
        drawn.push_back("offer " + offer.displayVersion);
    }
    void closeOffer() override { drawn.push_back("close offer"); }
    void presentProgress(const UpdateOffer&, std::function<void()>) override {
        drawn.push_back("progress");
    }
    // Drawn as received/total, so 5 of 10 bytes is recorded as "5/10".
    void setProgress(std::uint64_t received, std::uint64_t total) override {
        drawn.push_back(std::to_string(received) + "/" + std::to_string(total));
    }
    void setInstalling() override { drawn.push_back("installing"); }
    void closeProgress() override { drawn.push_back("close progress"); }
    // Calls of every kind go into one list in the order they came, so a test can compare the whole
    // sequence and not just what was called.
    std::vector<std::string> drawn;
};

// Gives one fixed answer to the question whether the application may quit: Cancel stands for a
// quit that is held back, Now for one that goes through. The other callbacks have nothing to do
// here.
class QuitAnswer final : public platform::ApplicationDelegate {
  public:
    explicit QuitAnswer(TerminateReply reply) : reply(reply) {}
    void applicationWillFinishLaunching() override {}
    void applicationDidFinishLaunching() override {}
    bool applicationShouldTerminateAfterLastWindowClosed() override { return true; }
    TerminateReply applicationShouldTerminate() override { return reply; }
    void applicationWillTerminate() override {}
    void applicationShouldHandleReopen() override {}
    TerminateReply reply;
};

// Joins an UpdateFrontEnd to the fake platform. The front end holds pointers into `platform` and
// lambdas that capture `this`, so a Rig must not be copied or moved, and must outlive the
// frameworks built from it.
struct Rig {
    Rig() {
        platform.fakeBundle.info.values = {{"Name", "Example Game"},
                                           {"ApplicationId", "com.example.Game"},
                                           {"DisplayVersion", "1.0"},
                                           {"BuildVersion", "1.0.0.3"},
                                           {"UpdateFeedURL", "https://games.example.com/feed.json"},
                                           {"UpdatePublicKey", "c2lnbmluZy1rZXk="}};
        // The queue is a member of the fake platform, not a heap object of its own. The empty
        // deleter keeps the shared_ptr from deleting it when the last copy goes.
        frontEnd.mainQueue =
            std::shared_ptr<platform::MainQueue>(&platform.fakeQueue, [](platform::MainQueue*) {});
        frontEnd.application = &platform.fakeApplication;
        frontEnd.alerts = &platform.fakeAlerts;
        // Hands out the same recorder on each call, so whatever an interface draws can be read
        // from `windows`.
        frontEnd.makeWindows = [this] { return windows; };
        // Records the start and launches nothing. `started` grows with each call, while
        // `startedWith` keeps only the arguments of the latest one.
        frontEnd.startAfterQuit = [this](const std::string& executable,
                                         const std::vector<std::string>& arguments,
                                         const std::function<void()>&) {
            started.push_back(executable);
            startedWith = arguments;
        };
        frontEnd.userCacheFolder = "/home/player/.cache";
        frontEnd.userStateFolder = "/home/player/.local/state";
    }

    // Declared first and so destroyed last: the front end below points into it.
    fake::FakePlatform platform;
    std::shared_ptr<RecordingWindows> windows = std::make_shared<RecordingWindows>();
    UpdateFrontEnd frontEnd;
    std::vector<std::string> started;
    std::vector<std::string> startedWith;
};

TEST(UpdatePolicy, OnlyARunSomeoneSitsAtIsAskedAndChecksOnItsOwn) {
    Rig rig;
    UpdateEngineFramework framework(rig.platform.fakeBundle, rig.frontEnd);
    UpdateOffer offer{"Example Game", "1.1", "1.1.0.4", "1.0", "", 10};

    // The first value says whether someone sits at the run, the second holds the command line
    // arguments. This run is unattended, so automatic checks must be off.
    platform::UpdaterOptions automation{false, {}};
    EXPECT_FALSE(framework.config(automation.interactive).automaticChecks);
    // This interface answers within the offerUpdate call itself, so `answers` can be compared at
    // once. RemindLater neither installs the build nor turns it down for good.
    auto silent = framework.userInterface(automation);
    std::vector<UpdateChoice> answers;
    silent->offerUpdate(offer, [&](UpdateChoice choice) { answers.push_back(choice); });
    EXPECT_EQ(answers, std::vector<UpdateChoice>{UpdateChoice::RemindLater});
    // Nobody is there to close a dialog, so an error must raise no alert and draw no window.
    silent->showError("the feed couldn't be read");
    EXPECT_TRUE(rig.platform.fakeAlerts.shown.empty());
    EXPECT_TRUE(rig.windows->drawn.empty());

    platform::UpdaterOptions player{true, {"--flag"}};
    EXPECT_TRUE(framework.config(player.interactive).automaticChecks);
    // For a player the same offer is drawn, and the answer waits for them.
    auto prompts = framework.userInterface(player);
    prompts->offerUpdate(offer, [&](UpdateChoice choice) { answers.push_back(choice); });
    EXPECT_EQ(rig.windows->drawn, std::vector<std::string>{"offer 1.1"});
    // Both interfaces write to the same vector, so the one entry is the silent run's RemindLater.
    // A second would mean the prompts had answered without the player.
    EXPECT_EQ(answers.size(), 1u) << "the player answers, not the policy";
}

TEST(UpdatePolicy, TheEngineIsConfiguredFromInfoAndTheUsersFolders) {
    Rig rig;
    UpdateEngineFramework framework(rig.platform.fakeBundle, rig.frontEnd);
    UpdateEngineConfig config = framework.config(true);
    EXPECT_EQ(config.applicationName, "Example Game");
    EXPECT_EQ(config.applicationId, "com.example.Game");
    EXPECT_EQ(config.displayVersion, "1.0");
    EXPECT_EQ(config.buildVersion, "1.0.0.3");
    EXPECT_EQ(config.feedURL, "https://games.example.com/feed.json");
    EXPECT_EQ(config.publicKey, "c2lnbmluZy1rZXk=");
    // Asked of ApplicationFolder and not spelled out, so the test holds whatever the name is. The
    // cache gets a further "/updates" below it; the state sits in the folder directly.
    std::string folder(ApplicationFolder::userFolderName());
    EXPECT_EQ(config.cacheFolder, "/home/player/.cache/" + folder + "/updates");
    EXPECT_EQ(config.stateFolder, "/home/player/.local/state/" + folder);
    // The fake's resources are nowhere on disk, so there is no folder to replace.
    EXPECT_TRUE(config.applicationFolder.empty());
}

TEST(UpdatePolicy, TheNewBuildStartsOnlyAfterAQuitThatWentThrough) {
    Rig rig;
    UpdateEngineFramework framework(rig.platform.fakeBundle, rig.frontEnd);
    // The arguments are given here, once, and must reach the new build's start, although relaunch
    // itself takes only the path.
    auto prompts = framework.userInterface({true, {"--web-folder", "x"}});

    // The page holds the quit back and the player keeps the match.
    auto keep = std::make_shared<QuitAnswer>(TerminateReply::Cancel);
    rig.platform.fakeApplication.setDelegate(keep);
    prompts->relaunch("/opt/game/bin/game");
    // Tells the prompts that the quit they asked for won't happen, so the start that waited on it
    // has to be dropped.
    rig.platform.fakeApplication.terminationCancelled();
    EXPECT_TRUE(rig.started.empty());
    EXPECT_FALSE(rig.platform.fakeApplication.terminated);

    auto quit = std::make_shared<QuitAnswer>(TerminateReply::Now);
    rig.platform.fakeApplication.setDelegate(quit);
    prompts->relaunch("/opt/game/bin/game");
    // One entry after two relaunch calls: the start from the cancelled quit was not kept back to
    // run with this one.
    EXPECT_EQ(rig.started, std::vector<std::string>{"/opt/game/bin/game"});
    EXPECT_EQ(rig.startedWith, (std::vector<std::string>{"--web-folder", "x"}));
}

TEST(UpdatePolicy, ProgressAndResultsGoToTheWindowsAndAlerts) {
    Rig rig;
    {
        // The inner block ends the life of the prompts before the recordings are read, so anything
        // their destructor draws is part of the expected list.
        UpdatePrompts prompts(rig.windows, rig.platform.fakeAlerts, rig.platform.fakeApplication,
                              [](const std::string&) {});
        UpdateOffer offer{"Example Game", "1.1", "1.1.0.4", "1.0", "", 10};
        prompts.showDownloadStarted(offer, [] {});
        prompts.showDownloadProgress(5, 10);
        prompts.showInstalling();
        prompts.dismissProgress();
        prompts.showUpToDate("Example Game", "1.0");
    }
    // No offer was presented here, yet "close offer" is expected at the end: the windows have to
    // accept a close with nothing open.
    EXPECT_EQ(rig.windows->drawn, (std::vector<std::string>{"progress", "5/10", "installing",
                                                            "close progress", "close offer"}));
    ASSERT_EQ(rig.platform.fakeAlerts.shown.size(), 1u);
    const platform::Alert& alert = rig.platform.fakeAlerts.shown[0].alert;
    EXPECT_EQ(alert.messageText, "You\u2019re up to date!");
    EXPECT_EQ(alert.informativeText, "Example Game 1.0 is currently the newest version available.");
    // A null sheet window means the alert stands by itself and isn't attached to another window.
    EXPECT_EQ(rig.platform.fakeAlerts.shown[0].sheetWindow, nullptr);

    // The wording comes from static functions, so it can be checked without windows or a platform.
    // The question names both versions, the offered 1.1 and the player's 1.0.
    UpdateOffer offer{"Example Game", "1.1", "1.1.0.4", "1.0", "", 10};
    EXPECT_EQ(UpdatePrompts::offerHeading(offer), "A new version of Example Game is available!");
    EXPECT_EQ(UpdatePrompts::offerQuestion(offer),
              "Example Game 1.1 is now available \u2014 you have 1.0. Would you like to install "
              "it now?");
}

TEST(UpdatePolicy, AnErrorIsShownAsASentence) {
    struct Case {
        std::string description;
        std::string shown;
    };
    // Two edits make the sentence: the first letter is raised, and a full stop is added unless one
    // is there. "the download was cut off." therefore changes only its T. In UTF-8 "é" takes two
    // bytes, neither of them ASCII, so it stays as it is. An empty description must stay empty and
    // not become a lone full stop.
    for (const Case& c : std::vector<Case>{
             {"the feed's signature doesn't match", "The feed's signature doesn't match."},
             {"the download was cut off.", "The download was cut off."},
             {"écrit", "écrit."},  // only an ASCII first letter is raised
             {"", ""},
         }) {
        // Builds the alert without showing it, so no platform is needed.
        platform::Alert alert = UpdatePrompts::errorAlert(c.description);
        EXPECT_EQ(alert.messageText, "Update Error!");
        EXPECT_EQ(alert.informativeText, c.shown) << c.description;
        EXPECT_EQ(alert.style, platform::AlertStyle::Critical);
    }
}

}  // namespace
}  // namespace qm::updates
