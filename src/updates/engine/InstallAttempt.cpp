#include "updates/engine/InstallAttempt.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "common/ApplicationFolder.h"
#include "common/Texts.h"
#include "updates/engine/ArchiveExtractor.h"
#include "updates/engine/FaultPoint.h"
#include "updates/engine/FolderSwap.h"
#include "updates/engine/StagedBuild.h"
#include "updates/engine/UpdateState.h"

namespace qm::updates {

Result<std::shared_ptr<InstallAttempt>> InstallAttempt::begin(const FeedItem& item,
                                                              const UpdateEngineConfig& config) {
    // The folder is replaced whole: one that holds other programs too (an install into /usr or
    // /usr/local, which a package manager owns) is never touched.
    if (auto foreign =
            ApplicationFolder::firstForeignEntry(config.applicationFolder, config.applicationId)) {
        return Failure(translatable("won't replace %s, which holds more than this application "
                                    "(%s); install build %s by hand from %s"),
                       {config.applicationFolder, *foreign, item.build.text(), item.url});
    }
    auto lock = InstallLock::acquire(config.stateFolder);
    if (!lock) {
        return lock.failure();
    }
    // One install at a time: the last one is still to prove itself at its first start.
    if (auto pending = UpdateState::load(UpdateState::pathIn(config.stateFolder)).pending) {
        return Failure(translatable("build %s is installed and has not started yet; restart the "
                                    "application first"),
                       {pending->build});
    }
    // Made before the download: a folder we can't write fails here, before any bytes are
    // fetched for nothing.
    auto staging = StagedBuild::create(config.applicationFolder, item.build.text(), item.url);
    if (!staging) {
        return staging.failure();
    }
    // Where two folders can't be exchanged in one step, no order of renames keeps a whole
    // build under the application's name at every instant: such a folder is left to the user.
    if (auto exchanging = FolderSwap::canExchangeIn(*staging); !exchanging) {
        StagedBuild::remove(*staging);
        return Failure(
            translatable("can't install build %s into %s: %s; install it by hand "
                         "from %s"),
            {item.build.text(), config.applicationFolder, exchanging.failure(), item.url});
    }
    return std::shared_ptr<InstallAttempt>(
        new InstallAttempt(item, config, std::move(*lock), std::move(*staging)));
}

InstallAttempt::InstallAttempt(FeedItem item, const UpdateEngineConfig& config, InstallLock lock,
                               std::string staging)
    : item_(std::move(item)),
      config_(config),
      lock_(std::move(lock)),
      staging_(std::move(staging)) {}

InstallAttempt::~InstallAttempt() {
    if (!staging_.empty()) {
        StagedBuild::remove(staging_);
    }
    if (!archive_.empty()) {
        ::unlink(archive_.c_str());
    }
}

Status InstallAttempt::download(const ArchiveDownload::Progress& progress,
                                const std::atomic<bool>& cancelled) {
    auto archive = ArchiveDownload::run(item_, config_.cacheFolder, config_.archiveLimits(),
                                        progress, cancelled);
    if (!archive) {
        return archive.failure();
    }
    archive_ = *archive;
    return ok();
}

Status InstallAttempt::unpack() {
    std::string tree = StagedBuild::treeIn(staging_);
    if (auto unpacked = ArchiveExtractor::extract(archive_, tree); !unpacked) {
        return unpacked;
    }
    return StagedBuild::verify(tree, config_.applicationFolder, config_.applicationId, item_.build);
}

Status InstallAttempt::prepare() {
    const std::string& application = config_.applicationFolder;
    // Something put into the folder since the download began would be swapped away with it.
    if (auto foreign = ApplicationFolder::firstForeignEntry(application, config_.applicationId)) {
        return Failure(translatable("won't replace %s, which now holds more than this "
                                    "application (%s); install build %s by hand from %s"),
                       {application, *foreign, item_.build.text(), item_.url});
    }
    FaultPoint::reach("before-flush");
    if (auto flushed = FolderSwap::flushTree(staging_); !flushed) {
        return flushed;
    }
    FaultPoint::reach("after-flush");

    UpdateState::PendingInstall pending{item_.build.text(), config_.buildVersion, staging_, 0};
    // Without the record, the next start could neither prove the new build nor go back: the
    // install stops here, before anything was exchanged.
    if (auto recorded = UpdateState::update(UpdateState::pathIn(config_.stateFolder),
                                            [&](UpdateState& state) { state.pending = pending; });
        !recorded) {
        return recorded;
    }
    FaultPoint::reach("recorded");
    return ok();
}

Status InstallAttempt::swapIn() {
    const std::string& application = config_.applicationFolder;
    auto swapped = FolderSwap::exchange(StagedBuild::treeIn(staging_), application);
    if (!swapped && StagedBuild::buildIn(application) != item_.build.text()) {
        // Best effort: left pending, the next start finds build 1 in place and clears it as an
        // interrupted install.
        (void)UpdateState::update(UpdateState::pathIn(config_.stateFolder),
                                  [](UpdateState& state) { state.pending.reset(); });
        return swapped;
    }
    // In place, even if a flush failed after the exchange. The old tree stays in the staging
    // folder, which the state names, until the new build has proven itself.
    staging_.clear();
    FaultPoint::reach("swapped");
    return ok();
}

void InstallAttempt::sweepLeftovers(const UpdateEngineConfig& config) {
    auto lock = InstallLock::acquire(config.stateFolder);
    if (!lock) {
        return;
    }
    // The old tree is kept only while its successor proves itself.
    auto pending = UpdateState::load(UpdateState::pathIn(config.stateFolder)).pending;
    StagedBuild::sweep(config.applicationFolder, pending ? pending->staging : std::string());
    std::error_code error;
    std::error_code removal;
    for (std::filesystem::directory_iterator next(config.cacheFolder, error), end;
         !error && next != end; next.increment(error)) {
        const std::filesystem::directory_entry& entry = *next;
        if (entry.path().filename().string().rfind(ArchiveDownload::filePrefix, 0) == 0 &&
            entry.is_regular_file(removal)) {
            std::filesystem::remove(entry.path(), removal);
        }
    }
}

}  // namespace qm::updates
