#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "common/Result.h"
#include "updates/engine/FeedPayload.h"
#include "updates/engine/HttpsTransfer.h"

namespace qm::updates {

// Fetches an item's archive into the cache folder, hashing it as it streams. The file keeps
// its final name only when its size and SHA-256 are exactly the ones the signed feed gave.
class ArchiveDownload {
  public:
    using Progress = std::function<void(std::uint64_t received, std::uint64_t total)>;
    // Every file a download makes in the cache begins with this.
    static constexpr const char* filePrefix = "build-";

    // Gives the downloaded file's path.
    static Result<std::string> run(const FeedItem& item, const std::string& cacheFolder,
                                   TransferLimits limits, const Progress& progress,
                                   const std::atomic<bool>& cancelled);
};

}  // namespace qm::updates
