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
    // Swaps the staged build in and removes the old tree.
    Status swapIn();

    // Removes what an interrupted install left: staging folders and old trees beside the
    // application folder, and downloads in the cache. Skipped while another copy installs.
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
