#include "updates/engine/InstallProof.h"

#include <sys/stat.h>
#include <unistd.h>

#include "updates/engine/FaultPoint.h"
#include "updates/engine/FolderSwap.h"
#include "updates/engine/StagedBuild.h"
#include "updates/engine/UpdateState.h"

namespace qm::updates {

namespace {

bool isFolder(const std::string& path) {
    struct stat status {};
    return !path.empty() && ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

InstallProof::InstallProof(UpdateEngineConfig config, Log log)
    : config_(std::move(config)), log_(std::move(log)) {}

InstallProof::Outcome InstallProof::settle(std::int64_t now) {
    if (config_.applicationFolder.empty() || config_.stateFolder.empty()) {
        return Outcome::Normal;
    }
    const std::string& application = config_.applicationFolder;
    std::string kept = StagedBuild::keptFor(application);
    std::string path = UpdateState::pathIn(config_.stateFolder);
    // Most starts: nothing was ever installed here, and nothing is made or locked.
    if (!isFolder(kept) && ::access(path.c_str(), F_OK) != 0) {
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
        bool rolledBack = pending.startedAt != 0 && installed == pending.previousBuild;
        UpdateState::update(path, [&](UpdateState& saved) {
            saved.pending.reset();
            if (rolledBack) {
                saved.markBad(pending.build);
            }
            saved.lastInstall = UpdateState::InstallOutcome{
                pending.build, rolledBack ? "rolled back" : "interrupted", now};
        });
        log_(rolledBack ? "Build " + installed + " is back in place of build " + pending.build +
                              ", which won't be offered again"
                        : "The install of build " + pending.build + " was interrupted; build " +
                              installed + " stays");
        return Outcome::Normal;
    }
    // Stopped right after the exchange, the old tree still has the staging folder's name.
    if (!isFolder(kept) && isFolder(pending.staging) &&
        StagedBuild::isStagingFor(pending.staging, application) &&
        StagedBuild::buildIn(pending.staging) == pending.previousBuild &&
        ::rename(pending.staging.c_str(), kept.c_str()) == 0) {
        FolderSwap::flushFolder(StagedBuild::parentOf(application));
    }
    if (config_.buildVersion != pending.build) {
        // Not the installed program (a copy started from elsewhere): not its decision.
        return Outcome::Normal;
    }
    if (!isFolder(kept)) {
        // Nothing to go back to: the new build stays whatever happens.
        UpdateState::update(path, [&](UpdateState& saved) {
            saved.pending.reset();
            saved.lastInstall = UpdateState::InstallOutcome{pending.build, "installed", now};
        });
        log_("Build " + pending.build + " is installed, and build " + pending.previousBuild +
             " is no longer there to go back to");
        return Outcome::Normal;
    }
    if (pending.startedAt == 0) {
        UpdateState::update(path, [&](UpdateState& saved) {
            if (saved.pending) {
                saved.pending->startedAt = now;
            }
        });
        log_("Build " + pending.build + " starts for the first time and has " +
             std::to_string(window.count()) + " seconds to load its page");
        lock_ = std::move(*lock);
        FaultPoint::reach("proving");
        return Outcome::Proving;
    }
    return rollBack(pending.build, pending.previousBuild, kept, now);
}

InstallProof::Outcome InstallProof::rollBack(const std::string& build, const std::string& previous,
                                             const std::string& oldTree, std::int64_t now) {
    log_("Build " + build + " did not load its page at its first start");
    const std::string& application = config_.applicationFolder;
    // The failed tree goes where a staging folder would, and the next sweep removes it.
    auto aside = StagedBuild::create(application, build, application);
    if (!aside) {
        log_("Couldn't put build " + previous + " back: " + aside.error());
        return Outcome::Normal;
    }
    if (auto swapped = FolderSwap::exchange(oldTree, application, *aside); !swapped) {
        StagedBuild::remove(*aside);
        log_("Couldn't put build " + previous + " back: " + swapped.error());
        return Outcome::Normal;
    }
    std::string path = UpdateState::pathIn(config_.stateFolder);
    UpdateState::update(path, [&](UpdateState& saved) {
        saved.pending.reset();
        saved.markBad(build);
        saved.lastInstall = UpdateState::InstallOutcome{build, "rolled back", now};
    });
    StagedBuild::remove(*aside);
    log_("Build " + previous + " is back in place of build " + build +
         ", which won't be offered again");
    return Outcome::RolledBack;
}

void InstallProof::pageLoaded(std::int64_t now) {
    if (!lock_) {
        return;
    }
    FaultPoint::reach("page-loaded");
    std::string path = UpdateState::pathIn(config_.stateFolder);
    std::string previous;
    UpdateState::update(path, [&](UpdateState& saved) {
        if (saved.pending) {
            previous = saved.pending->previousBuild;
        }
        saved.pending.reset();
        saved.lastInstall = UpdateState::InstallOutcome{config_.buildVersion, "proven", now};
    });
    StagedBuild::remove(StagedBuild::keptFor(config_.applicationFolder));
    log_("Build " + config_.buildVersion + " loaded its page, so build " + previous +
         " is removed");
    lock_.reset();
}

void InstallProof::handedOver() {
    if (!lock_) {
        return;
    }
    UpdateState::update(UpdateState::pathIn(config_.stateFolder), [&](UpdateState& saved) {
        if (saved.pending && saved.pending->build == config_.buildVersion) {
            saved.pending->startedAt = 0;
        }
    });
    lock_.reset();
}

void InstallProof::timedOut() {
    if (!lock_) {
        return;
    }
    log_("Build " + config_.buildVersion + " did not load its page within " +
         std::to_string(window.count()) + " seconds; the next start puts the previous build back");
    lock_.reset();
}

}  // namespace qm::updates
