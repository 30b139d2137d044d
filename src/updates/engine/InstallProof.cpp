#include "updates/engine/InstallProof.h"

#include <sys/stat.h>
#include <unistd.h>

#include "updates/engine/FaultPoint.h"
#include "updates/engine/FolderSwap.h"
#include "updates/engine/StagedBuild.h"
#include "updates/engine/UpdateState.h"

namespace qm::updates {

namespace {

// lstat doesn't follow links, so a symbolic link with the right name isn't taken for a kept or
// staged tree.
bool isFolder(const std::string& path) {
    struct stat status {};
    return !path.empty() && ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Only the tree the install kept is ever put back: in the install's own folder, which no one
// else can write to, holding the build it replaced. Anything else under that name (a folder
// someone planted, a link) is never swapped in.
bool keptTreeIsWhole(const UpdateState::PendingInstall& pending) {
    std::string kept = StagedBuild::treeIn(pending.staging);
    return StagedBuild::isPrivate(pending.staging) && isFolder(kept) &&
           StagedBuild::buildIn(kept) == pending.previousBuild;
}

}  // namespace

InstallProof::InstallProof(UpdateEngineConfig config, Log log)
    : config_(std::move(config)), log_(std::move(log)) {}

InstallProof::Outcome InstallProof::settle(std::int64_t now) {
    if (config_.applicationFolder.empty() || config_.stateFolder.empty()) {
        return Outcome::Normal;
    }
    const std::string& application = config_.applicationFolder;
    std::string path = UpdateState::pathIn(config_.stateFolder);
    // Most starts: nothing was ever installed here, and nothing is made or locked.
    if (::access(path.c_str(), F_OK) != 0) {
        return Outcome::Normal;
    }
    // Another copy that is installing or proving decides about its own install.
    auto lock = InstallLock::acquire(config_.stateFolder);
    if (!lock) {
        return Outcome::Normal;
    }
    UpdateState state = UpdateState::load(path);
    if (!state.pending) {
        return Outcome::Normal;
    }
    UpdateState::PendingInstall pending = *state.pending;
    // The state folder is the user's, shared by every copy of the program: an install into
    // another folder is that folder's program's to settle.
    if (!StagedBuild::isStagingFor(pending.staging, application)) {
        return Outcome::Normal;
    }
    std::string installed = StagedBuild::buildIn(application);
    if (installed != pending.build) {
        // Either the exchange never happened, or a rollback had just put the old tree back.
        bool rolledBack = (pending.startedAt != 0 || pending.launchedAt != 0) &&
                          installed == pending.previousBuild;
        Status recorded = UpdateState::update(path, [&](UpdateState& saved) {
            saved.pending.reset();
            if (rolledBack) {
                saved.markBad(pending.build);
            }
            saved.lastInstall = UpdateState::InstallOutcome{
                pending.build, rolledBack ? "rolled back" : "interrupted", now};
        });
        // Left as it was, the next start comes to the same answer and tries again.
        if (!recorded) {
            log_("Couldn't record how the install of build " + pending.build +
                 " ended: " + recorded.error());
            return Outcome::Normal;
        }
        log_(rolledBack ? "Build " + installed + " is back in place of build " + pending.build +
                              ", which won't be offered again"
                        : "The install of build " + pending.build + " was interrupted; build " +
                              installed + " stays");
        return Outcome::Normal;
    }
    if (config_.buildVersion != pending.build) {
        // Not the installed program (a copy started from elsewhere): not its decision.
        return Outcome::Normal;
    }
    if (!keptTreeIsWhole(pending)) {
        // Nothing to go back to: the new build stays whatever happens.
        Status recorded = UpdateState::update(path, [&](UpdateState& saved) {
            saved.pending.reset();
            saved.lastInstall = UpdateState::InstallOutcome{pending.build, "installed", now};
        });
        if (!recorded) {
            log_("Couldn't record that build " + pending.build + " stays: " + recorded.error());
            return Outcome::Normal;
        }
        log_("Build " + pending.build + " is installed, and build " + pending.previousBuild +
             " is no longer there to go back to");
        return Outcome::Normal;
    }
    if (pending.startedAt == 0) {
        // Unrecorded, a death in this run would look like a first start again next time and
        // never be rolled back: without the record there is no proof, and the next start tries.
        if (auto recorded = UpdateState::update(path,
                                                [&](UpdateState& saved) {
                                                    if (saved.pending) {
                                                        saved.pending->startedAt = now;
                                                    }
                                                });
            !recorded) {
            log_("Couldn't record the first start of build " + pending.build + ": " +
                 recorded.error() + "; build " + pending.previousBuild + " is kept");
            return Outcome::Normal;
        }
        log_("Build " + pending.build + " starts for the first time and has " +
             std::to_string(window.count()) + " seconds to load its page");
        lock_ = std::move(*lock);
        staging_ = pending.staging;
        FaultPoint::reach("proving");
        return Outcome::Proving;
    }
    log_("Build " + pending.build + " did not load its page at its first start");
    return rollBack(pending.build, pending.previousBuild, pending.staging, now, {});
}

InstallProof::Watched InstallProof::rollBackFailedStart(const std::string& build,
                                                        const std::string& why, std::int64_t now) {
    auto lock = InstallLock::acquire(config_.stateFolder);
    if (!lock) {
        return Watched::Busy;
    }
    const std::string& application = config_.applicationFolder;
    auto pending = UpdateState::load(UpdateState::pathIn(config_.stateFolder)).pending;
    // Proven, or settled by another start, in the meantime.
    if (!pending || pending->build != build ||
        !StagedBuild::isStagingFor(pending->staging, application) ||
        StagedBuild::buildIn(application) != build) {
        return Watched::Settled;
    }
    if (!keptTreeIsWhole(*pending)) {
        log_("Build " + build + " " + why + ", and build " + pending->previousBuild +
             " is no longer there to go back to");
        return Watched::Settled;
    }
    return rollBack(build, pending->previousBuild, pending->staging, now, why) ==
                   Outcome::RolledBack
               ? Watched::RolledBack
               : Watched::Settled;
}

InstallProof::Outcome InstallProof::rollBack(const std::string& build, const std::string& previous,
                                             const std::string& staging, std::int64_t now,
                                             const std::string& why) {
    // Told in one line where the reason is known, else after the line that said what failed.
    std::string told = why.empty() ? std::string() : "Build " + build + " " + why + "; ";
    const std::string& application = config_.applicationFolder;
    // The failed tree takes the old one's place in the staging folder, which goes after.
    if (auto swapped = FolderSwap::exchange(StagedBuild::treeIn(staging), application);
        !swapped && StagedBuild::buildIn(application) != previous) {
        log_(told + (why.empty() ? "Couldn't" : "couldn't") + " put build " + previous +
             " back: " + swapped.error());
        return Outcome::Normal;
    }
    std::string path = UpdateState::pathIn(config_.stateFolder);
    Status recorded = UpdateState::update(path, [&](UpdateState& saved) {
        saved.pending.reset();
        saved.markBad(build);
        saved.lastInstall = UpdateState::InstallOutcome{build, "rolled back", now};
    });
    StagedBuild::remove(staging);
    // The old build is in place either way; unrecorded, the next start sees that and records it.
    std::string back = why.empty() ? "Build " + previous + " is back in place of build " + build
                                   : told + "build " + previous + " is back in its place";
    log_(recorded ? back + (why.empty() ? ", which won't be offered again"
                                        : ", and build " + build + " won't be offered again")
                  : back + ", but that couldn't be recorded: " + recorded.error());
    return Outcome::RolledBack;
}

void InstallProof::pageLoaded(std::int64_t now) {
    if (!lock_) {
        return;
    }
    FaultPoint::reach("page-loaded");
    std::string path = UpdateState::pathIn(config_.stateFolder);
    std::string previous;
    auto prove = [&](UpdateState& saved) {
        if (saved.pending) {
            previous = saved.pending->previousBuild;
        }
        saved.pending.reset();
        saved.lastInstall = UpdateState::InstallOutcome{config_.buildVersion, "proven", now};
    };
    Status recorded = UpdateState::update(path, prove);
    // The page loaded, so the old tree goes even if the record failed: kept with the proof
    // unrecorded, the next start would put it back over a build that works. Without it, that
    // start keeps this build. Removing it may also free the space the record needed.
    StagedBuild::remove(staging_);
    if (!recorded) {
        recorded = UpdateState::update(path, prove);
    }
    log_(recorded ? "Build " + config_.buildVersion + " loaded its page, so build " + previous +
                        " is removed"
                  : "Build " + config_.buildVersion + " loaded its page, so build " + previous +
                        " is removed, but that couldn't be recorded: " + recorded.error());
    lock_.reset();
}

void InstallProof::handedOver() {
    if (!lock_) {
        return;
    }
    if (auto recorded = UpdateState::update(UpdateState::pathIn(config_.stateFolder),
                                            [&](UpdateState& saved) {
                                                if (saved.pending &&
                                                    saved.pending->build == config_.buildVersion) {
                                                    saved.pending->startedAt = 0;
                                                }
                                            });
        !recorded) {
        log_("Couldn't record that build " + config_.buildVersion +
             " is still to prove itself: " + recorded.error());
    }
    lock_.reset();
}

void InstallProof::timedOut() {
    if (!lock_) {
        return;
    }
    log_("Build " + config_.buildVersion + " did not load its page within " +
         std::to_string(window.count()) + " seconds; the next start puts the previous build back");
    // The pending install keeps its startedAt, which is what sends the next settle to rollBack;
    // that start needs the lock, even if this process is still running.
    lock_.reset();
}

}  // namespace qm::updates
