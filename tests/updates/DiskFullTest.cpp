// A full or failing disk at any step of an install: the old build stays whole, nothing is left
// beside it or half-written, and the error says why. The failures come from stand-ins for the
// C library's write, fsync and rename, so the engine's own code meets them.
#include <cerrno>
#include <ctime>
#include <filesystem>

#include "support/DiskFault.h"
#include "support/EngineRig.h"
#include "support/TestArchive.h"
#include "support/TreeSnapshot.h"
#include "updates/engine/InstallProof.h"
#include "updates/engine/StagedBuild.h"
#include "updates/engine/UpdateState.h"

namespace qm::updates::test {
namespace {

namespace fs = std::filesystem;
using Call = DiskFault::Call;
using Outcome = InstallProof::Outcome;

class DiskFull : public EngineRig {
  protected:
    UpdateState state() const { return UpdateState::load(UpdateState::pathIn(state_)); }
    std::string statePath() const { return UpdateState::pathIn(state_); }

    // Nothing but the state file and the lock: no temporary file of a write that failed.
    bool stateFolderClean() const {
        for (const auto& [name, isFolder] : namesIn(state_)) {
            if (name != "update-state.json" && name != "update.lock") {
                return false;
            }
        }
        return true;
    }

    std::unique_ptr<InstallProof> start(const std::string& build, Outcome expected) {
        UpdateEngineConfig config = config_;
        config.buildVersion = build;
        auto proof = std::make_unique<InstallProof>(
            config, [this](const std::string& line) { lines_.push_back(line); });
        EXPECT_EQ(proof->settle(now_), expected);
        return proof;
    }

    void install() {
        offer("2", TestArchive::build("2", applicationId).bytes());
        user_->choice = UpdateChoice::Install;
        ASSERT_EQ(runCycle().back(), "installing 2");
        engine_.reset();
    }

    std::string inRig(std::string text) const {
        for (const auto& [name, folder] : {std::pair{"{root}", root_}, std::pair{"{cache}", cache_},
                                           std::pair{"{state}", state_}}) {
            for (auto at = text.find(name); at != std::string::npos; at = text.find(name)) {
                text.replace(at, std::string_view(name).size(), folder);
            }
        }
        return text;
    }

    std::int64_t now_ = std::time(nullptr);
    std::vector<std::string> lines_;
};

TEST_F(DiskFull, AWriteFlushOrRenameThatFailsAtAnyStepStopsTheInstallWithTheOldBuildWhole) {
    struct Case {
        const char* step;
        Call call;
        // Part of the path the call fails on, and of the error the player sees; {root},
        // {cache} and {state} stand for this row's folders.
        std::string where;
        int error;
        int allowed;  // calls on that path that still go through
        std::string reason;
        bool beforeEvent;  // ends the cycle with the error, not with "installing"
    } cases[] = {
        {"download, a write", Call::Write, "{cache}/", ENOSPC, 0, "not enough space on {cache}",
         true},
        {"download, the flush", Call::Fsync, "{cache}/", EIO, 0, "Input/output error", true},
        {"download, keeping it", Call::Rename, ".archive", ENOSPC, 0, "not enough space on {cache}",
         true},
        {"unpacking, a write", Call::Write, "/.app.update-", ENOSPC, 0,
         "not enough space on {root}/.app.update-", true},
        {"unpacking, a later write", Call::Write, "/.app.update-", EIO, 2, "Input/output error",
         true},
        {"flushing a file", Call::Fsync, "/.app.update-", EIO, 0, "Input/output error", true},
        {"flushing a folder", Call::Fsync, "/.app.update-", ENOSPC, 3, "not enough space on", true},
        {"the state file, a write", Call::Write, "/update-state.json", ENOSPC, 0,
         "not enough space on {state}", true},
        {"the state file, its flush", Call::Fsync, "/update-state.json", EIO, 0,
         "Input/output error", true},
        {"the state file, its rename", Call::Rename, "/update-state.json", ENOSPC, 0,
         "not enough space on {state}", true},
        {"the exchange", Call::Exchange, "{root}/app", EIO, 0, "Input/output error", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        TearDown();
        SetUp();
        offer("2", TestArchive::build("2", applicationId).bytes());
        user_->choice = UpdateChoice::Install;
        auto before = snapshotTree(app_);
        std::string where = inRig(c.where);
        std::string reason = inRig(c.reason);
        std::vector<std::string> events;
        {
            DiskFault fault(c.call, where, c.error, c.allowed);
            events = runCycle();
        }
        ASSERT_FALSE(events.empty());
        if (c.beforeEvent) {
            EXPECT_EQ(events.back().rfind("error: ", 0), 0u) << events.back();
            EXPECT_NE(events.back().find(reason), std::string::npos) << events.back();
        } else {
            EXPECT_EQ(events.back(), "installing 2");
        }
        ASSERT_EQ(user_->errors.size(), 1u);
        EXPECT_NE(user_->errors[0].find(reason), std::string::npos) << user_->errors[0];
        EXPECT_TRUE(user_->relaunched.empty());

        EXPECT_EQ(snapshotTree(app_), before);
        EXPECT_FALSE(state().pending);
        EXPECT_TRUE(stateFolderClean()) << "a half-written state file was left";
        EXPECT_TRUE(eventually([&] {
            return namesIn(root_) == std::map<std::string, bool>{{"app", true},
                                                                 {"cache", true},
                                                                 {"state", true}} &&
                   namesIn(cache_).empty();
        })) << "left beside the application folder or in the cache";
        // The old build starts as ever.
        start("1", Outcome::Normal);
    }
}

TEST_F(DiskFull, AProofStepWhoseRecordFailsIsNeverToldAsDoneAndLosesNoBuild) {
    // The first start can't record that it began: it proves nothing, so a death now can't
    // look like a first start again; the next start tries once more.
    install();
    {
        DiskFault fault(Call::Write, "/update-state.json", ENOSPC);
        start("2", Outcome::Normal);
    }
    EXPECT_EQ(state().pending->startedAt, 0);
    std::string staging = state().pending->staging;
    EXPECT_EQ(StagedBuild::buildIn(staging + "/tree"), "1");
    EXPECT_NE(lines_.back().find("Couldn't record the first start of build 2: couldn't write " +
                                 statePath() + ": not enough space on " + state_),
              std::string::npos)
        << lines_.back();

    // The page loads but the disk is full: the old tree goes, which frees what the record
    // needs, and the record is written then.
    auto proof = start("2", Outcome::Proving);
    {
        DiskFault fault(Call::Write, "/update-state.json", ENOSPC);
        proof->pageLoaded(now_ + 5);
        EXPECT_EQ(lines_.back(),
                  "Build 2 loaded its page, so build 1 is removed, but that couldn't be recorded: "
                  "couldn't write " +
                      statePath() + ": not enough space on " + state_);
    }
    EXPECT_FALSE(fs::exists(staging));
    // Unrecorded, the next start finds nothing to go back to and keeps build 2.
    start("2", Outcome::Normal);
    EXPECT_FALSE(state().pending);
    EXPECT_EQ(state().lastInstall->result, "installed");
    EXPECT_EQ(StagedBuild::buildIn(app_), "2");
    EXPECT_TRUE(stateFolderClean());
}

TEST_F(DiskFull, ARollbackWhoseRecordFailsStillPutsTheOldBuildBackAndTheNextStartRecordsIt) {
    install();
    start("2", Outcome::Proving);  // and dies before its page loads
    {
        DiskFault fault(Call::Rename, "/update-state.json", ENOSPC);
        start("2", Outcome::RolledBack);
        EXPECT_EQ(lines_.back(),
                  "Build 1 is back in place of build 2, but that couldn't be recorded: couldn't "
                  "write " +
                      statePath() + ": not enough space on " + state_);
        EXPECT_EQ(StagedBuild::buildIn(app_), "1");
        // The next start, on a disk still full, says so and stays with build 1.
        start("1", Outcome::Normal);
        EXPECT_NE(lines_.back().find("Couldn't record how the install of build 2 ended"),
                  std::string::npos)
            << lines_.back();
    }
    start("1", Outcome::Normal);
    EXPECT_EQ(lines_.back(), "Build 1 is back in place of build 2, which won't be offered again");
    EXPECT_FALSE(state().pending);
    EXPECT_EQ(state().badBuilds, std::vector<std::string>{"2"});
    EXPECT_TRUE(stateFolderClean());
}

TEST_F(DiskFull, TheOtherProofRecordsSayWhenTheyFailAndChangeNothing) {
    install();
    std::string staging = state().pending->staging;
    // A start that only handed over: unrecorded, it says so.
    auto proof = start("2", Outcome::Proving);
    {
        DiskFault fault(Call::Fsync, "/update-state.json", EIO);
        proof->handedOver();
    }
    EXPECT_EQ(lines_.back(),
              "Couldn't record that build 2 is still to prove itself: couldn't write " +
                  statePath() + ": Input/output error");
    // Nothing to go back to: unrecorded, build 2 stays and the next start records it.
    fs::remove_all(staging);
    {
        DiskFault fault(Call::Write, "/update-state.json", ENOSPC);
        start("2", Outcome::Normal);
    }
    EXPECT_EQ(lines_.back(), "Couldn't record that build 2 stays: couldn't write " + statePath() +
                                 ": not enough space on " + state_);
    EXPECT_TRUE(state().pending);
    start("2", Outcome::Normal);
    EXPECT_FALSE(state().pending);
    EXPECT_EQ(state().lastInstall->result, "installed");
    EXPECT_TRUE(stateFolderClean());
}

}  // namespace
}  // namespace qm::updates::test
