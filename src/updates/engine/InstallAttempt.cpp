#include "updates/engine/InstallAttempt.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "common/ApplicationFolder.h"
#include "updates/engine/ArchiveExtractor.h"
#include "updates/engine/FolderSwap.h"
#include "updates/engine/StagedBuild.h"

namespace qm::updates {

Result<std::shared_ptr<InstallAttempt>> InstallAttempt::begin(const FeedItem& item,
                                                              const UpdateEngineConfig& config) {
    // The folder is replaced whole: one that holds other programs too (an install into /usr or
    // /usr/local, which a package manager owns) is never touched.
    if (auto foreign =
            ApplicationFolder::firstForeignEntry(config.applicationFolder, config.applicationId)) {
        return Failure{"won't replace " + config.applicationFolder +
                       ", which holds more than this application (" + *foreign +
                       "); install build " + item.build.text() + " by hand from " + item.url};
    }
    auto lock = InstallLock::acquire(config.stateFolder);
    if (!lock) {
        return Failure{lock.error()};
    }
    // Made before the download: a folder we can't write fails here, before any bytes are
    // fetched for nothing.
    auto staging = StagedBuild::create(config.applicationFolder, item.build.text(), item.url);
    if (!staging) {
        return Failure{staging.error()};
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
        return Failure{archive.error()};
    }
    archive_ = *archive;
    return ok();
}

Status InstallAttempt::unpack() {
    if (auto unpacked = ArchiveExtractor::extract(archive_, staging_); !unpacked) {
        return unpacked;
    }
    return StagedBuild::verify(staging_, config_.applicationFolder, config_.applicationId,
                               item_.build);
}

Status InstallAttempt::swapIn() {
    auto old = FolderSwap::exchange(staging_, config_.applicationFolder);
    if (!old) {
        return Failure{old.error()};
    }
    // The running program's files go with the old tree; what it has open stays readable.
    StagedBuild::remove(*old);
    staging_.clear();
    return ok();
}

void InstallAttempt::sweepLeftovers(const UpdateEngineConfig& config) {
    auto lock = InstallLock::acquire(config.stateFolder);
    if (!lock) {
        return;
    }
    StagedBuild::sweep(config.applicationFolder);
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
