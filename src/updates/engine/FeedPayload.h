#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/Result.h"
#include "updates/engine/Version.h"

namespace qm::updates {

// One build the feed offers: what it is, for which machine, and which bytes it is.
struct FeedItem {
    Version build;
    std::string displayVersion;
    std::string platform;
    std::string notes;  // plain text
    std::string url;    // https
    std::uint64_t size = 0;
    std::array<std::uint8_t, 32> sha256{};
};

// The signed part of the feed. Its fields:
//   {"schema": 1, "applicationId": "...", "serial": 7, "expires": <Unix time in seconds>,
//    "items": [{"buildVersion": "2", "displayVersion": "0.2.0", "platform": "linux-x86_64",
//               "notes": "...", "url": "https://...", "size": 123, "sha256": "<64 hex>"}]}
// Unknown fields are ignored, so a later schema can add some.
struct FeedPayload {
    static constexpr int schemaVersion = 1;

    std::string applicationId;
    std::uint64_t serial = 0;
    std::int64_t expires = 0;
    std::vector<FeedItem> items;

    // Reads the payload's JSON text; any missing or mistyped field or malformed version fails
    // the whole payload.
    static Result<FeedPayload> parse(std::string_view text);

    // Whether the feed has builds for the platform, or none published at all yet.
    bool servesPlatform(const std::string& platform) const;

    // The newest item for the platform that is strictly newer than the running build.
    std::optional<FeedItem> newestFor(const std::string& platform, const Version& current) const;
};

}  // namespace qm::updates
