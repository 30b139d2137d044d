/*
 * Turns a base64 key and an application id into a verifier, then a fetched document into either
 * its payload or the reason it was refused. The checks run from the outside in: size, envelope
 * shape, base64, signature, and then the payload's own application, expiry and serial. The
 * verifier keeps nothing between calls, so the clock and the highest serial seen come from the
 * caller each time.
 */
#include "updates/engine/FeedVerifier.h"

#include <sodium.h>

#include <ctime>

#include <nlohmann/json.hpp>

#include "common/JsonText.h"
#include "common/Texts.h"
#include "updates/engine/Base64.h"

namespace qm::updates {

namespace {

// The "?" stays when gmtime_r can't express the time, such as a year too large for tm. The text
// for 0 is "1970-01-01 00:00:00 UTC", 23 characters, so 32 bytes hold it.
std::string utcTime(std::int64_t seconds) {
    std::time_t when = static_cast<std::time_t>(seconds);
    std::tm parts{};
    char text[32] = "?";
    if (gmtime_r(&when, &parts) != nullptr) {
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &parts);
    }
    return text;
}

}  // namespace

Result<FeedVerifier> FeedVerifier::make(std::string_view publicKeyBase64,
                                        std::string applicationId) {
    auto key = Base64::decode(publicKeyBase64);
    // The copy below fills a 32-byte array, so a key of another length has to stop here.
    if (!key || key->size() != crypto_sign_PUBLICKEYBYTES) {
        return Failure(translatable("the update public key is not base64 of a 32-byte Ed25519 key"),
                       {});
    }
    FeedVerifier verifier;
    std::copy(key->begin(), key->end(), verifier.publicKey_.begin());
    verifier.applicationId_ = std::move(applicationId);
    return verifier;
}

Result<FeedPayload> FeedVerifier::verify(std::string_view document, std::int64_t now,
                                         std::uint64_t highestSerialSeen) const {
    if (document.size() > maxFeedBytes) {
        return Failure(translatable("the update feed is larger than 256 KiB"), {});
    }
    // Text that doesn't parse becomes a null value, which is no object, so it gets the same
    // failure as a wrong envelope.
    auto envelope = JsonText::parse(document).value_or(nlohmann::json());
    auto payloadField = envelope.is_object() ? envelope.find("payload") : envelope.end();
    auto signatureField = envelope.is_object() ? envelope.find("signature") : envelope.end();
    // get_ref below throws on a value that isn't a string, so the types are settled first.
    if (!envelope.is_object() || payloadField == envelope.end() || !payloadField->is_string() ||
        signatureField == envelope.end() || !signatureField->is_string()) {
        return Failure(
            translatable("the update feed is not a signed feed (a payload and a signature)"), {});
    }
    auto payloadBytes = Base64::decode(payloadField->get_ref<const std::string&>());
    auto signature = Base64::decode(signatureField->get_ref<const std::string&>());
    if (!payloadBytes || !signature) {
        return Failure(translatable("the update feed's payload or signature is not valid base64"),
                       {});
    }
    // The length goes first because crypto_sign_verify_detached isn't told it and reads 64 bytes
    // regardless. The signature covers the decoded bytes, not their base64 text.
    if (signature->size() != crypto_sign_BYTES ||
        crypto_sign_verify_detached(signature->data(), payloadBytes->data(), payloadBytes->size(),
                                    publicKey_.data()) != 0) {
        return Failure(
            translatable("the update feed's signature does not match this application's key"), {});
    }

    std::string_view payloadText(reinterpret_cast<const char*>(payloadBytes->data()),
                                 payloadBytes->size());
    auto payload = FeedPayload::parse(payloadText);
    if (!payload) {
        return payload;
    }
    // A valid signature proves who holds the key, not which application the feed is for.
    if (payload->applicationId != applicationId_) {
        return Failure(translatable("the update feed is for another application (%s)"),
                       {payload->applicationId});
    }
    // A feed whose expiry equals now has already expired.
    if (payload->expires <= now) {
        return Failure(translatable("the update feed expired on %s"), {utcTime(payload->expires)});
    }
    // An equal serial passes, so the same feed can be fetched again: after serial 7, 7 and 8 are
    // accepted and 6 is refused.
    if (payload->serial < highestSerialSeen) {
        return Failure(
            translatable("the update feed is older than one already seen (serial %s, after %s)"),
            {std::to_string(payload->serial), std::to_string(highestSerialSeen)});
    }
    return payload;
}

}  // namespace qm::updates
