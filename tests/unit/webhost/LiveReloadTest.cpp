/*
 * Drives folder watching with a fake watcher and a fake queue, so that time moves only when a test
 * advances it. A reported change leads to a reload only after the folder has been quiet for
 * quietSeconds. The last test follows the same path from the command line to the web view.
 */
#include "webhost/LiveReload.h"

#include <gtest/gtest.h>

#include "fake/FakePlatform.h"
#include "unit/AppFixture.h"
#include "unit/ScratchFolder.h"

namespace qm {
namespace {

struct Watching : ::testing::Test {
    fake::FakePlatform platform;
    int reloads = 0;
    // Declared after what it uses, so it is destroyed before the platform and the counter its
    // callback reaches.
    std::shared_ptr<LiveReload> live = LiveReload::start(
        platform.fakeFolderWatcher, platform.fakeQueue, "/src/game", [this] { ++reloads; });

    void change() { platform.fakeFolderWatcher.change("/src/game"); }
};

TEST_F(Watching, OneBurstOfSavesGivesOneReloadOnceTheFolderIsQuiet) {
    ASSERT_TRUE(live);
    // Ten steps of a third span over three quiet periods, so a wait not restarted by each change
    // would have fired.
    for (int i = 0; i < 10; ++i) {
        change();
        platform.fakeQueue.advance(LiveReload::quietSeconds / 3);
    }
    EXPECT_EQ(reloads, 0) << "nothing while the saves go on";
    platform.fakeQueue.advance(LiveReload::quietSeconds);
    EXPECT_EQ(reloads, 1);

    // A later save is a burst of its own.
    change();
    platform.fakeQueue.advance(LiveReload::quietSeconds);
    EXPECT_EQ(reloads, 2);
}

TEST_F(Watching, NothingHappensOnceItIsGoneOrWhenTheFolderCantBeWatched) {
    change();
    // Dropped with a change still pending, whose reload must not run.
    live.reset();
    platform.fakeQueue.advance(1);
    change();
    platform.fakeQueue.advance(1);
    EXPECT_EQ(reloads, 0);

    platform.fakeFolderWatcher.refuses = true;
    EXPECT_EQ(LiveReload::start(platform.fakeFolderWatcher, platform.fakeQueue, "/x", [] {}),
              nullptr);
}

TEST(DeveloperSession, WatchingTheWebFolderReloadsThePage) {
    testing::ScratchFolder web;
    web.write("index.html", "<!doctype html>");
    CommandLine line = CommandLine::parse({"--web-folder", web.path(), "--watch"});
    testing::LaunchedApp app(line);
    app.platform.fakeFolderWatcher.change(web.path());
    app.platform.fakeQueue.advance(LiveReload::quietSeconds);
    EXPECT_EQ(app.webView().reloads, 1);
}

}  // namespace
}  // namespace qm
