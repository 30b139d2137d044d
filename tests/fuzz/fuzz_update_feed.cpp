// The update feed comes from the network: its envelope is read before the signature is
// checked, and its payload and build versions after. None of it may crash or break the rules
// the engine relies on.
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "updates/engine/FeedPayload.h"
#include "updates/engine/FeedVerifier.h"
#include "updates/engine/HttpsTransfer.h"
#include "updates/engine/Version.h"

namespace {

using namespace qm::updates;

void checkVersion(std::string_view text) {
    auto version = Version::parse(text);
    if (!version) {
        return;
    }
    using qm::fuzz::require;
    require(version->text() == text, "a version keeps its text");
    require(*version == *version && (*version <=> *version) == 0, "a version equals itself");
    auto again = Version::parse(version->text() + ".0");
    if (again) {
        require(*again == *version, "a trailing .0 changes nothing");
    }
}

void checkPayload(std::string_view text) {
    auto payload = FeedPayload::parse(text);
    if (!payload) {
        qm::fuzz::require(!payload.error().empty(), "a refusal says why");
        return;
    }
    for (const FeedItem& item : payload->items) {
        qm::fuzz::require(HttpsTransfer::isHttps(item.url), "only https archives pass");
        qm::fuzz::require(item.size > 0, "an archive has bytes");
    }
    auto current = *Version::parse("1.2");
    if (auto newest = payload->newestFor("linux-x86_64", current)) {
        qm::fuzz::require(newest->build > current, "only a newer build is offered");
        qm::fuzz::require(newest->platform == "linux-x86_64", "only this platform's build");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    checkVersion(text);
    checkPayload(text);

    // The all-zero key is a point of small order, which libsodium never accepts a signature
    // for: every envelope must be refused, whatever the fuzzer writes.
    static const auto verifier = FeedVerifier::make("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=",
                                                    "app.quillmere.Quillmere");
    auto verified = verifier->verify(text, 0, 0);
    qm::fuzz::require(!verified, "an unsigned feed is refused");
    return 0;
}
