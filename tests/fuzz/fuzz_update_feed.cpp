// The update feed comes from the network: its envelope is read before the signature is
// checked, and its payload and build versions after. None of it may crash or break the rules
// the engine relies on.
#include <algorithm>
#include <array>
#include <compare>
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

// The dot-separated numbers of a version text, each without its leading zeros, and as many
// "0" parts as make four: compared by length and then digit by digit, they order like numbers
// of any size.
std::array<std::string, Version::maxParts> numbers(std::string_view text) {
    std::array<std::string, Version::maxParts> parts;
    parts.fill("0");
    for (std::string& part : parts) {
        auto dot = text.find('.');
        std::string_view digits = text.substr(0, dot);
        digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
        if (!digits.empty()) {
            part = digits;
        }
        if (dot == std::string_view::npos) {
            break;
        }
        text.remove_prefix(dot + 1);
    }
    return parts;
}

std::strong_ordering compareNumbers(std::string_view left, std::string_view right) {
    auto a = numbers(left);
    auto b = numbers(right);
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (auto order = a[i].size() <=> b[i].size(); order != 0) {
            return order;
        }
        if (auto order = a[i].compare(b[i]) <=> 0; order != 0) {
            return order;
        }
    }
    return std::strong_ordering::equal;
}

bool plainVersion(std::string_view text) {
    std::size_t parts = 1;
    std::size_t digits = 0;
    for (char c : text) {
        if (c == '.') {
            if (digits == 0 || ++parts > Version::maxParts) {
                return false;
            }
            digits = 0;
        } else if (c < '0' || c > '9' || ++digits > Version::maxDigits) {
            return false;
        }
    }
    return digits > 0;
}

void checkVersion(std::string_view text) {
    using qm::fuzz::require;
    auto version = Version::parse(text);
    require(version.has_value() == plainVersion(text),
            version ? "a version that is not 1 to 4 numbers" : "a plain version refused");
    if (!version) {
        return;
    }
    require(version->text() == text, "a version keeps its text");
    for (std::string_view other : {"0", "1.2", "1.10", "01.2.0.0", "999999999999999999.0.0.1",
                                   "1.999999999999999999", "0.0.0.1"}) {
        require((*version <=> *Version::parse(other)) == compareNumbers(text, other),
                "versions do not order like their numbers");
    }
    if (auto again = Version::parse(version->text() + ".0")) {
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
