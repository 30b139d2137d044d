#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "common/Result.h"
#include "updates/engine/ArchiveDownload.h"
#include "updates/engine/FeedPayload.h"
#include "updates/engine/InstallLock.h"
#include "updates/engine/UpdateEngineConfig.h"

namespace qm::updates {

// One install of one offered build, step by step on the worker thread: take the lock and make
// the staging folder, download, unpack and verify, swap. Whatever is left when it goes (the
// staging folder, the archive) is removed, and the lock is released.
class InstallAttempt {
  public:
    static Result<std::shared_ptr<InstallAttempt>> begin(const FeedItem& item,
                                                         const UpdateEngineConfig& config);
    ~InstallAttempt();
    InstallAttempt(const InstallAttempt&) = delete;
    InstallAttempt& operator=(const InstallAttempt&) = delete;

    Status download(const ArchiveDownload::Progress& progress, const std::atomic<bool>& cancelled);
    Status unpack();
    // Checks the application folder again, flushes the staged tree to disk and records the
    // pending install. A failure leaves the old build as it was, with nothing recorded.
    Status prepare();
    // Swaps the prepared build in. The old tree is kept beside it until the new build has
    // proven that it starts.
    Status swapIn();

    // Removes what an interrupted install left: staging folders beside the application
    // folder, a kept old tree no install is pending for, and downloads in the cache. Skipped
    // while another copy installs or proves a new build.
    static void sweepLeftovers(const UpdateEngineConfig& config);

  private:
    InstallAttempt(FeedItem item, const UpdateEngineConfig& config, InstallLock lock,
                   std::string staging);

    FeedItem item_;
    UpdateEngineConfig config_;
    InstallLock lock_;
    std::string staging_;
    std::string archive_;
};

}  // namespace qm::updates
