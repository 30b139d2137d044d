#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/Result.h"
#include "updates/engine/FeedPayload.h"

namespace qm::updates {

// Checks a fetched feed document against the application's public key and what this
// installation has already seen. The envelope is {"payload": base64, "signature": base64};
// the payload's bytes are read only once the Ed25519 signature over them holds.
class FeedVerifier {
  public:
    static constexpr std::size_t maxFeedBytes = 256 * 1024;

    // The key as written in info.json: base64 of the raw 32-byte Ed25519 public key.
    static Result<FeedVerifier> make(std::string_view publicKeyBase64, std::string applicationId);

    // now and expires are Unix times in seconds.
    Result<FeedPayload> verify(std::string_view document, std::int64_t now,
                               std::uint64_t highestSerialSeen) const;

  private:
    FeedVerifier() = default;

    std::array<std::uint8_t, 32> publicKey_{};
    std::string applicationId_;
};

}  // namespace qm::updates
