// After an install: the kept old tree, the recorded pending install, the proof at the new
// build's first start and the rollback when it fails.
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "support/EngineRig.h"
#include "support/TestArchive.h"
#include "support/TreeSnapshot.h"
#include "updates/engine/InstallProof.h"
#include "updates/engine/StagedBuild.h"
#include "updates/engine/UpdateState.h"

namespace qm::updates::test {
namespace {

namespace fs = std::filesystem;
using Outcome = InstallProof::Outcome;

class Proof : public EngineRig {
  protected:
    // Installs build 2 as the old program would, and lets that program go.
    void install() {
        offer("2", TestArchive::build("2", applicationId).bytes());
        user_->choice = UpdateChoice::Install;
        ASSERT_EQ(runCycle().back(), "installing 2");
        engine_.reset();
        user_->relaunched.clear();
        ASSERT_EQ(StagedBuild::buildIn(app_), "2");
        kept_ = state().pending->staging + "/tree";
    }

    // A start of the program whose info.json says `build`.
    std::unique_ptr<InstallProof> start(const std::string& build, Outcome expected) {
        // Works on a copy, so config_ goes on describing build 1 for engine cycles that run later
        // in the test.
        UpdateEngineConfig config = config_;
        config.buildVersion = build;
        auto proof = std::make_unique<InstallProof>(
            config, [this](const std::string& line) { lines_.push_back(line); });
        // Settling is the first thing a launch does. The proof is handed back so the caller
        // decides when that launch ends; ignoring the result ends it at once.
        EXPECT_EQ(proof->settle(now_), expected);
        return proof;
    }

    UpdateState state() const { return UpdateState::load(UpdateState::pathIn(state_)); }
    // Where the install kept the old tree.
    std::string kept() const { return kept_; }

    std::string kept_;

    // Read once per test, so the recorded start time can be compared exactly and later moments
    // written as now_ + 5 or now_ + 90.
    std::int64_t now_ = std::time(nullptr);
    std::vector<std::string> lines_;
};

TEST_F(Proof, AnInstallKeepsTheOldTreeAndRecordsThatTheNewBuildMustProveItself) {
    install();
    EXPECT_EQ(StagedBuild::buildIn(kept()), "1");
    auto pending = state().pending;
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->build, "2");
    EXPECT_EQ(pending->previousBuild, "1");
    // Zero means that no start has begun to prove the build yet.
    EXPECT_EQ(pending->startedAt, 0);

    auto proof = start("2", Outcome::Proving);
    // The start time is now on disk and `proof` is still alive, so the next start finds a prover
    // at work and gets Normal. Once the prover is gone the same start is a rollback, as the test
    // after this one shows.
    EXPECT_EQ(state().pending->startedAt, now_);
    // Another start meanwhile (a second launch) leaves the decision to the one proving.
    start("2", Outcome::Normal);
    // A start that only handed over to a running copy proved nothing either way.
    proof->handedOver();
    EXPECT_EQ(state().pending->startedAt, 0);
    // The right side runs before the old proof is replaced, so handedOver() itself has to give up
    // the claim; otherwise this start would find a prover still at work.
    proof = start("2", Outcome::Proving);
    // Five seconds is within the window of 60, so the load counts: the pending record is cleared
    // and the old tree removed.
    proof->pageLoaded(now_ + 5);
    EXPECT_FALSE(state().pending);
    EXPECT_EQ(state().lastInstall->result, "proven");
    EXPECT_FALSE(fs::exists(kept()));
    EXPECT_EQ(StagedBuild::buildIn(app_), "2");
    const std::string starts =
        "Build 2 starts for the first time and has 60 seconds to load its page";
    // Two starting lines for the two starts that were Proving. The second launch in between logs
    // nothing.
    EXPECT_EQ(lines_, (std::vector<std::string>{starts, starts,
                                                "Build 2 loaded its page, so build 1 is removed"}));
    // Proven: later starts are plain ones.
    start("2", Outcome::Normal);
}

TEST_F(Proof, ANewBuildThatNeverLoadsItsPageIsRolledBackAndNeverOfferedAgain) {
    struct Case {
        const char* name;
        bool timedOut;  // still running when the window passed, rather than dead
    } cases[] = {{"died before its first load", false}, {"timed out", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // lines_ belongs to this class and not to the rig, so TearDown() and SetUp() leave it as
        // it was.
        lines_.clear();
        install();
        {
            // The inner block ends this launch before the next start. While the proof lived, that
            // start would be Normal and not a rollback.
            auto proof = start("2", Outcome::Proving);
            if (c.timedOut) {
                proof->timedOut();
                proof->pageLoaded(now_ + 90);  // too late: changes nothing
            }
        }
        // The program starting is still build 2, but by the time settle() returns the folder holds
        // build 1 again.
        start("2", Outcome::RolledBack);
        EXPECT_EQ(StagedBuild::buildIn(app_), "1");
        EXPECT_EQ(snapshotTree(app_)["share/quillmere/web/index.html"].find("build 2"),
                  std::string::npos);
        EXPECT_FALSE(fs::exists(kept()));
        // The full list of names shows that neither the rejected build nor a staging folder stays
        // behind.
        EXPECT_EQ(namesIn(root_),
                  (std::map<std::string, bool>{{"app", true}, {"cache", true}, {"state", true}}));
        UpdateState after = state();
        EXPECT_FALSE(after.pending);
        EXPECT_EQ(after.badBuilds, std::vector<std::string>{"2"});
        EXPECT_EQ(after.lastInstall->result, "rolled back");
        EXPECT_EQ(lines_.back(),
                  "Build 1 is back in place of build 2, which won't be offered again");
        start("1", Outcome::Normal);

        // The same feed again: build 2 is not offered, even when asked for.
        engine();
        // The user's choice is still Install, so an offer would lead to a second install of the
        // same bad build. "none" shows that the build is dropped before the user is asked.
        EXPECT_EQ(runCycle(), std::vector<std::string>{"none"});
    }
}

TEST_F(Proof, ABadBuildIsNotOfferedUnderAnotherSpellingOfItsVersion) {
    struct Case {
        const char* offered;
        bool offeredAgain;
    } cases[] = {{"2", false},       {"2.0", false},  {"02", false},
                 {"2.0.0.0", false}, {"2.0.1", true}, {"20", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offered);
        TearDown();
        SetUp();
        ASSERT_TRUE(UpdateState::update(UpdateState::pathIn(state_),
                                        [](UpdateState& s) { s.markBad("2"); }));
        offer(c.offered, TestArchive::build(c.offered, applicationId).bytes());
        auto events = runCycle();
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events[0] != "none", c.offeredAgain) << events[0];
    }
}

// Runs a shell command as another user (nobody), as someone sharing the machine would.
int asAnotherUser(const std::string& command) {
    std::string line = "setpriv --reuid=65534 --regid=65534 --clear-groups sh -c '" + command + "'";
    return std::system(line.c_str());
}

TEST_F(Proof, ATreeAnotherUserPlantsBesideTheApplicationIsNeverSwappedIn) {
    if (::geteuid() != 0 || asAnotherUser("true") != 0) {
        GTEST_SKIP() << "acting as a second user takes root and setpriv";
    }
    // The application's parent is the player's, sticky and open to everyone, like /tmp; another
    // user plants a build of their own under the names an install uses.
    fs::permissions(root_, fs::perms::all | fs::perms::sticky_bit);
    const std::string planted = root_ + "/.app.previous";
    ASSERT_EQ(
        asAnotherUser("cp -r " + app_ + " " + planted + " && echo planted > " + planted +
                      "/share/quillmere/web/index.html && mkdir " + root_ + "/.app.update-AAAAAA"),
        0);
    auto build1 = snapshotTree(app_);
    auto plantedTree = snapshotTree(planted);

    install();
    // The old tree is kept where the other user can't reach it.
    EXPECT_EQ(StagedBuild::buildIn(kept()), "1");
    EXPECT_NE(asAnotherUser("ls " + kept() + " >/dev/null 2>&1 || touch " +
                            fs::path(kept()).parent_path().string() + "/x 2>/dev/null"),
              0);
    start("2", Outcome::Proving);  // and dies before its page loads
    start("2", Outcome::RolledBack);
    EXPECT_EQ(snapshotTree(app_), build1) << "the kept build 1 is back, not the planted tree";
    EXPECT_EQ(snapshotTree(planted), plantedTree);

    // Someone's folder under the recorded name itself is no tree this install kept.
    TearDown();
    SetUp();
    fs::permissions(root_, fs::perms::all | fs::perms::sticky_bit);
    ASSERT_EQ(asAnotherUser("cp -r " + app_ + " " + root_ + "/copy"), 0);  // a build 1
    install();
    std::string staging = fs::path(kept()).parent_path().string();
    fs::rename(staging, root_ + "/moved");
    ASSERT_EQ(asAnotherUser("mkdir -m 700 " + staging + " && mv " + root_ + "/copy " + kept() +
                            " && echo planted > " + kept() + "/share/quillmere/web/index.html"),
              0);
    start("2", Outcome::Normal);
    EXPECT_EQ(StagedBuild::buildIn(app_), "2");
    EXPECT_EQ(snapshotTree(app_)["share/quillmere/web/index.html"].find("planted"),
              std::string::npos);
    EXPECT_EQ(lines_.back(), "Build 2 is installed, and build 1 is no longer there to go back to");
    fs::remove_all(root_ + "/moved");
}

TEST_F(Proof, EveryPlaceAnInstallCanStopLeavesOneWholeBuildForTheNextStart) {
    // What disk looks like when the install (or the rollback) stopped at a step, and what the
    // next start makes of it.
    struct Case {
        const char* name;
        std::function<void()> stopHere;
        std::string startingBuild;
        Outcome outcome;
        std::string buildAfter;
        std::string result;
    } cases[] = {
        {"recorded, not yet exchanged",
         [this] {
             ASSERT_TRUE(UpdateState::update(UpdateState::pathIn(state_), [&](UpdateState& s) {
                 s.pending = UpdateState::PendingInstall{"2", "1", root_ + "/.app.update-abcdef"};
             }));
         },
         "1", Outcome::Normal, "1", "interrupted"},
        {"exchanged, not yet flushed", [this] { install(); }, "2", Outcome::Proving, "2", ""},
        {"a watched first start cut short, build 1 put back by hand",
         [this] {
             install();
             ASSERT_TRUE(UpdateState::update(UpdateState::pathIn(state_), [&](UpdateState& s) {
                 s.pending->launchedAt = now_;
             }));
             fs::rename(app_, root_ + "/failed");
             fs::rename(kept(), app_);
         },
         "1", Outcome::Normal, "1", "rolled back"},
        {"rollback exchanged, its state not yet written",
         [this] {
             install();
             start("2", Outcome::Proving);
             fs::rename(app_, root_ + "/swapping");
             fs::rename(kept(), app_);
             fs::rename(root_ + "/swapping", kept());
         },
         "1", Outcome::Normal, "1", "rolled back"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.stopHere();
        auto proof = start(c.startingBuild, c.outcome);
        EXPECT_EQ(StagedBuild::buildIn(app_), c.buildAfter);
        if (c.result.empty()) {
            EXPECT_TRUE(state().pending);
            EXPECT_EQ(StagedBuild::buildIn(kept()), "1") << "kept for a rollback";
        } else {
            EXPECT_FALSE(state().pending);
            EXPECT_EQ(state().lastInstall->result, c.result);
        }
        EXPECT_TRUE(fs::exists(app_ + "/bin/quillmere"));
    }
}

TEST_F(Proof, SomethingPutIntoTheFolderDuringTheDownloadStopsTheSwap) {
    std::string archive = TestArchive::build("2", applicationId).bytes();
    offer("2", archive);
    user_->choice = UpdateChoice::Install;
    // Puts the file in place between the download and the swap, too late for the check made before
    // downloading. Only a second check just before the swap can see it.
    delegate_->onDownloaded = [this] { std::ofstream(app_ + "/bin/other-tool") << "#!/bin/sh\n"; };
    auto before = snapshotTree(app_);
    auto events = runCycle();
    // The offer, the finished download and the error. With two events the refusal would have come
    // before the download, and the second check would go untested.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(user_->errors.size(), 1u);
    EXPECT_NE(user_->errors[0].find("now holds more than this application (bin/other-tool)"),
              std::string::npos)
        << user_->errors[0];
    EXPECT_EQ(StagedBuild::buildIn(app_), "1");
    EXPECT_FALSE(state().pending);
    // Removing the staging folder and the download may end after the last event, so the folder is
    // polled.
    EXPECT_TRUE(eventually([&] {
        return namesIn(root_) ==
               std::map<std::string, bool>{{"app", true}, {"cache", true}, {"state", true}};
    }));
}

}  // namespace
}  // namespace qm::updates::test
