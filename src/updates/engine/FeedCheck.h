#pragma once

#include <cstdint>
#include <string>

#include "common/Result.h"
#include "updates/engine/FeedPayload.h"
#include "updates/engine/FeedVerifier.h"
#include "updates/engine/HttpsTransfer.h"

namespace qm::updates {

// Fetches the feed (at most 256 KiB, counted as it arrives) and verifies it. Runs on the
// worker thread.
class FeedCheck {
  public:
    static Result<FeedPayload> run(const std::string& feedURL, const FeedVerifier& verifier,
                                   const TransferLimits& limits, std::int64_t now,
                                   std::uint64_t highestSerialSeen);
};

}  // namespace qm::updates
