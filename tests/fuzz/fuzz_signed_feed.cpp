// What a feed says once its signature holds: the payload, the application it is for, when it
// expires and its serial. The input is the clock (8 bytes), the highest serial seen (8 bytes)
// and the payload text, which is signed here with a key of the fuzzer's own, so every input
// passes the signature and reaches the checks behind it.
#include <sodium.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "FuzzCheck.h"
#include "updates/engine/Base64.h"
#include "updates/engine/FeedPayload.h"
#include "updates/engine/FeedVerifier.h"

namespace {

using namespace qm::updates;
using qm::fuzz::require;

constexpr const char* applicationId = "app.quillmere.Quillmere";

struct Publisher {
    std::array<std::uint8_t, crypto_sign_PUBLICKEYBYTES> publicKey{};
    std::array<std::uint8_t, crypto_sign_SECRETKEYBYTES> secretKey{};

    Publisher() {
        require(sodium_init() >= 0, "libsodium cannot start");
        // A fixed seed: the same input signs the same way in every run.
        std::array<std::uint8_t, crypto_sign_SEEDBYTES> seed{};
        seed.fill(0x5a);
        crypto_sign_seed_keypair(publicKey.data(), secretKey.data(), seed.data());
    }

    std::string sign(std::string_view payload, bool spoil = false) const {
        std::array<std::uint8_t, crypto_sign_BYTES> signature{};
        crypto_sign_detached(signature.data(), nullptr,
                             reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size(),
                             secretKey.data());
        signature[0] ^= spoil ? 1 : 0;
        return nlohmann::json{
            {"payload",
             Base64::encode(reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size())},
            {"signature", Base64::encode(signature.data(), signature.size())},
        }
            .dump();
    }
};

void checkBase64(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    auto decoded = Base64::decode(Base64::encode(bytes, text.size()));
    require(decoded && std::equal(decoded->begin(), decoded->end(), bytes, bytes + text.size()),
            "base64 does not give back what it was given");
    // Strict base64 has one spelling per byte string.
    if (auto read = Base64::decode(text)) {
        require(Base64::encode(read->data(), read->size()) == text, "base64 with two spellings");
    }
}

// The newest build for a platform is one no other build of that platform beats.
void checkNewest(const FeedPayload& payload) {
    for (const FeedItem& item : payload.items) {
        require(payload.servesPlatform(item.platform), "a platform with a build is not served");
        auto newest = payload.newestFor(item.platform, item.build);
        for (const FeedItem& other : payload.items) {
            if (other.platform != item.platform || other.build <= item.build) {
                continue;
            }
            require(newest.has_value(), "a newer build was not offered");
            require(other.build <= newest->build, "a newer build than the one offered");
        }
        if (newest) {
            require(newest->platform == item.platform && newest->build > item.build,
                    "an offer that is not newer or not for the platform");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 16) {
        return 0;
    }
    static const Publisher publisher;
    static const auto verifier = FeedVerifier::make(
        Base64::encode(publisher.publicKey.data(), publisher.publicKey.size()), applicationId);
    require(static_cast<bool>(verifier), "the fuzzer's key is refused");

    std::int64_t now = 0;
    std::uint64_t highestSerialSeen = 0;
    std::memcpy(&now, data, 8);
    std::memcpy(&highestSerialSeen, data + 8, 8);
    std::string_view payloadText(reinterpret_cast<const char*>(data + 16), size - 16);
    checkBase64(payloadText);

    std::string document = publisher.sign(payloadText);
    auto verified = verifier->verify(document, now, highestSerialSeen);
    auto parsed = FeedPayload::parse(payloadText);
    bool acceptable = document.size() <= FeedVerifier::maxFeedBytes && parsed &&
                      parsed->applicationId == applicationId && parsed->expires > now &&
                      parsed->serial >= highestSerialSeen;
    require(static_cast<bool>(verified) == acceptable,
            acceptable ? "a good feed refused" : "a bad feed accepted");
    if (!verified) {
        require(!verified.error().empty(), "a refusal says why");
        if (!parsed && document.size() <= FeedVerifier::maxFeedBytes) {
            require(verified.error() == parsed.error(), "the payload's fault is not the one told");
        }
    } else {
        require(verified->serial == parsed->serial && verified->expires == parsed->expires &&
                    verified->items.size() == parsed->items.size(),
                "the verified payload is not the signed one");
        checkNewest(*verified);
        require(!verifier->verify(publisher.sign(payloadText, true), now, highestSerialSeen),
                "a spoilt signature passes");
    }
    return 0;
}
