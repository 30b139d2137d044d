/*
 * Collects the feed in memory and hands it to the verifier only once the transfer has succeeded,
 * so a partly received document is not verified. Time and highest serial pass through to the
 * verifier unchanged.
 */
#include "updates/engine/FeedCheck.h"

namespace qm::updates {

Result<FeedPayload> FeedCheck::run(const std::string& feedURL, const FeedVerifier& verifier,
                                   const TransferLimits& limits, std::int64_t now,
                                   std::uint64_t highestSerialSeen) {
    std::string document;
    auto fetched =
        HttpsTransfer::fetch(feedURL, limits, [&document](const char* bytes, std::size_t size) {
            document.append(bytes, size);
            return true;
        });
    if (!fetched) {
        return fetched.failure();
    }
    return verifier.verify(document, now, highestSerialSeen);
}

}  // namespace qm::updates
