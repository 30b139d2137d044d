// Transfers against the local HTTPS server: https only, bounded in size and time.
#include <chrono>
#include <filesystem>

#include "support/EngineRig.h"
#include "support/TestArchive.h"
#include "support/TreeSnapshot.h"
#include "updates/engine/HttpsTransfer.h"
#include "updates/engine/UpdateState.h"

namespace qm::updates::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Adds nothing to the shared fixture, but gives these tests a suite name of their own to be
// filtered by.
class Transport : public EngineRig {};

// Follows one good update from the feed to the swapped folder, then looks at what it leaves on
// disk: the new tree, the kept old tree, the recorded install and an empty cache.
TEST_F(Transport, AGoodUpdateIsFoundDownloadedAndInstalled) {
    std::string archive = TestArchive::build("2", applicationId).bytes();
    offer("2", archive);
    user_->choice = UpdateChoice::Install;

    EXPECT_EQ(runCycle(),
              (std::vector<std::string>{"found v2 (build 2)", "downloaded 2", "installing 2"}));
    EXPECT_EQ(user_->relaunched, app_ + "/bin/quillmere");
    // The last report must have received equal to total, both the archive's full size, so progress
    // doesn't stop short of the end.
    EXPECT_EQ(user_->lastProgress, std::make_pair(archive.size(), archive.size()));
    EXPECT_TRUE(user_->installingShown);
    EXPECT_FALSE(user_->progressShown) << "the progress dialog is dismissed";
    EXPECT_TRUE(user_->errors.empty());

    auto tree = snapshotTree(app_);
    EXPECT_NE(tree["share/quillmere/info.json"].find("\"BuildVersion\": \"2\""), std::string::npos);
    EXPECT_NE(tree["share/quillmere/web/index.html"].find("build 2"), std::string::npos);
    // The snapshot writes a symbolic link as its octal mode and its target. 120777 is a link with
    // mode 777, so the archive's link was unpacked as a link and not as a copy of index.html.
    EXPECT_EQ(tree["share/quillmere/web/start.html"], "120777 -> index.html");
    // Unpacking must keep the execute bit, or the relaunch couldn't run the new program.
    EXPECT_NE(fs::status(app_ + "/bin/quillmere").permissions() & fs::perms::owner_exec,
              fs::perms::none);
    // The download is gone; the old tree is kept in the install's own folder, which only this
    // user can enter, until the new build has started.
    auto pending = UpdateState::load(UpdateState::pathIn(state_)).pending;
    // An ASSERT, because `pending->staging` is read in the checks below.
    ASSERT_TRUE(pending);
    // The install chooses the staging folder's name, so it is read from the recorded state. The
    // folder sits beside the application, where the two trees can change places by a rename within
    // one file system.
    EXPECT_EQ(namesIn(root_),
              (std::map<std::string, bool>{{fs::path(pending->staging).filename(), true},
                                           {"app", true},
                                           {"cache", true},
                                           {"state", true}}));
    // Compared for equality with owner_all (0700), so a single bit for the group or for others
    // fails it.
    EXPECT_EQ(fs::status(pending->staging).permissions(), fs::perms::owner_all);
    EXPECT_NE(snapshotTree(pending->staging + "/tree")["share/quillmere/info.json"].find("\"1\""),
              std::string::npos);
    EXPECT_TRUE(namesIn(cache_).empty());
    // Installed: this process only waits to be replaced.
    EXPECT_FALSE(engine().canCheckForUpdates());
}

TEST_F(Transport, RefusedAndInsecureAddressesEndInOneError) {
    struct Case {
        const char* name;
        std::string feedURL;
        const char* reason;
    } cases[] = {
        {"refused connection",
         "https://127.0.0.1:" + std::to_string(TestServer::closedPort()) + "/feed.json",
         "couldn't connect"},
        {"redirect to http",
         server_->url("redirect?to=http://127.0.0.1:" + std::to_string(server_->port()) +
                      "/feed.json"),
         "to an address that does not use https"},
        {"missing file", server_->url("nothing-here.json"), "the server answered 404"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        config_.feedURL = c.feedURL;
        auto events = runCycle();
        // A single event means the cycle ended at the feed: no build was found, so nothing was
        // offered.
        ASSERT_EQ(events.size(), 1u);
        EXPECT_NE(events[0].find(c.reason), std::string::npos) << events[0];
    }
}

// The address is refused in two places, by the engine when it starts and by HttpsTransfer::fetch
// itself, so code that calls fetch directly is held to https as well.
TEST_F(Transport, AnHttpFeedAddressIsRefusedBeforeAnythingStarts) {
    config_.feedURL = "http://127.0.0.1:" + std::to_string(server_->port()) + "/feed.json";
    // Built here and not through the fixture's cycle, because the test needs the error that
    // startUpdater returns.
    UpdateEngine updater(config_, main_, user_, delegate_);
    auto error = updater.startUpdater();
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("does not use https"), std::string::npos);
    EXPECT_FALSE(updater.canCheckForUpdates());

    std::string body;
    TransferLimits limits;
    limits.maxBytes = 1024;
    // The callback would take whatever arrived, so the empty body below shows that not one byte
    // was handed over.
    auto fetched =
        HttpsTransfer::fetch(config_.feedURL, limits, [&](const char* bytes, std::size_t size) {
            body.append(bytes, size);
            return true;
        });
    EXPECT_FALSE(fetched);
    EXPECT_TRUE(body.empty());
}

TEST_F(Transport, EndlessAndStalledFeedsAreCutOff) {
    for (const char* path : {"endless", "stall"}) {
        SCOPED_TRACE(path);
        TearDown();
        SetUp();
        config_.feedURL = server_->url(path);
        auto started = Clock::now();
        auto events = runCycle();
        ASSERT_EQ(events.size(), 1u);
        // Searching backwards from position 0 can match only at the start, so this tests for the
        // prefix "error: ".
        EXPECT_EQ(events[0].rfind("error: ", 0), 0u);
        // Checked once runCycle has returned: the engine's own limits have to end the transfer,
        // and this only bounds how long they may take.
        EXPECT_LT(Clock::now() - started, std::chrono::seconds(30));
    }
}

TEST_F(Transport, EndlessStalledAndWrongArchivesAreRefusedAndChangeNothing) {
    std::string archive = TestArchive::build("2", applicationId).bytes();
    struct Case {
        const char* name;
        // A function and not a ready value, so that it runs inside the loop after SetUp, and an
        // archive put up by serve() belongs to the round that fetches it.
        std::function<nlohmann::json()> item;
        const char* reason;
    } cases[] = {
        {"endless", [&] { return item("2", server_->url("endless"), archive); }, "larger than the"},
        {"stalled", [&] { return item("2", server_->url("stall"), archive); }, "stalled"},
        {"hash mismatch",
         [&] {
             auto entry = item("2", serve(archive), archive);
             // Sixty-four hex digits is the right length for a SHA-256, so the entry is well
             // formed and fails only when compared with the downloaded bytes.
             entry["sha256"] = std::string(64, '0');
             return entry;
         },
         "does not match the feed's SHA-256"},
        {"shorter than signed",
         [&] {
             auto entry = item("2", serve(archive), archive);
             // The feed promises ten bytes more than the server has, so the transfer ends early
             // and is refused for its length.
             entry["size"] = archive.size() + 10;
             return entry;
         },
         "ended after"},
        {"redirect to http",
         [&] {
             return item("2",
                         server_->url("redirect?to=http://127.0.0.1:" +
                                      std::to_string(server_->port()) + "/x"),
                         archive);
         },
         "does not use https"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        auto before = snapshotTree(app_);
        // The entry is altered before it is published. The "found v2 (build 2)" event below shows
        // that the feed itself was accepted, so each refusal comes from the archive's transfer or
        // its checks.
        publish(payload({c.item()}));
        user_->choice = UpdateChoice::Install;
        auto started = Clock::now();
        auto events = runCycle();
        EXPECT_LT(Clock::now() - started, std::chrono::seconds(30));
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0], "found v2 (build 2)");
        EXPECT_NE(events[1].find(c.reason), std::string::npos) << events[1];
        EXPECT_EQ(user_->errors.size(), 1u) << "the user chose to install, so sees why not";
        EXPECT_EQ(snapshotTree(app_), before);
        // The three names are app, cache and state. Polled, since the staging folder may go a
        // little after the cycle ends.
        EXPECT_TRUE(eventually([&] { return namesIn(root_).size() == 3; }));
        EXPECT_TRUE(namesIn(cache_).empty());
    }
}

TEST_F(Transport, CancellingTheDownloadIsLoggedButNotShown) {
    std::string archive = TestArchive::build("2", applicationId).bytes();
    // The stalling address keeps the download open, so the cancel meets a transfer that can't have
    // finished first.
    publish(payload({item("2", server_->url("stall"), archive)}));
    user_->choice = UpdateChoice::Install;
    user_->cancelDownload = true;
    auto before = snapshotTree(app_);
    auto events = runCycle();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1], "error: the download was cancelled");
    // Unlike a refused archive, which shows one error, a cancel is the user's own choice and is
    // only logged.
    EXPECT_TRUE(user_->errors.empty());
    EXPECT_EQ(snapshotTree(app_), before);
}

}  // namespace
}  // namespace qm::updates::test
