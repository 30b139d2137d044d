/*
 * Turns the feed's JSON text into typed items and picks from them the build to offer. `parse`
 * checks the schema, then the top-level fields, then each item through `readItem`, and stops at
 * the first fault, so a caller gets a complete payload or a failure. The small lookup helpers
 * report a missing field and a mistyped one alike. The two queries at the end work on the parsed
 * items alone and change nothing.
 */
#include "updates/engine/FeedPayload.h"

#include <sodium.h>

#include <algorithm>
#include <limits>

#include <nlohmann/json.hpp>

#include "common/JsonText.h"
#include "common/Texts.h"
#include "updates/engine/HttpsTransfer.h"

namespace qm::updates {

namespace {

using nlohmann::json;

// `why` says what is wrong, of the feed or of one of its items.
Failure malformed(const char* why, std::vector<Failure> values = {}) {
    return Failure(translatable("the update feed is malformed: %s"),
                   {Failure(why, std::move(values))});
}

// The pointer leads into `object` and is good only while that document lives. A field present with
// the value null gives a non-null pointer, so callers still check the type.
const json* field(const json& object, const char* name) {
    auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

std::optional<std::string> text(const json& object, const char* name) {
    const json* value = field(object, name);
    if (value == nullptr || !value->is_string()) {
        return std::nullopt;
    }
    return value->get<std::string>();
}

std::optional<std::uint64_t> count(const json& object, const char* name) {
    const json* value = field(object, name);
    // The JSON library marks only non-negative integers as unsigned, so -1 and 5.0 are both turned
    // down here.
    if (value == nullptr || !value->is_number_unsigned()) {
        return std::nullopt;
    }
    return value->get<std::uint64_t>();
}

// Seconds since 1970; a time past what the clock can hold stays the latest it can.
std::int64_t unixTime(const json& value) {
    // A plain cast of 2^63 or more would come out negative, a time before 1970, so such values are
    // capped at 2^63 - 1. The caller has already made sure the value is an integer.
    if (value.is_number_unsigned()) {
        return static_cast<std::int64_t>(std::min<std::uint64_t>(
            value.get<std::uint64_t>(), std::numeric_limits<std::int64_t>::max()));
    }
    return value.get<std::int64_t>();
}

Result<FeedItem> readItem(const json& entry, std::size_t index) {
    // Messages count items from 1, so index 0 is reported as item 1.
    std::string where = std::to_string(index + 1);
    if (!entry.is_object()) {
        return malformed(translatable("item %s is not an object"), {where});
    }
    auto build = text(entry, "buildVersion");
    auto display = text(entry, "displayVersion");
    auto platform = text(entry, "platform");
    auto notes = text(entry, "notes");
    auto url = text(entry, "url");
    auto size = count(entry, "size");
    auto hash = text(entry, "sha256");
    if (!build || !display || !platform || !notes || !url || !size || !hash) {
        return malformed(translatable("item %s lacks a field or has one of the wrong type"),
                         {where});
    }
    auto version = Version::parse(*build);
    if (!version) {
        return malformed(translatable("item %s has the build version \"%s\", which is not 1 to "
                                      "4 dot-separated numbers"),
                         {where, *build});
    }
    FeedItem item{*version, *display, *platform, *notes, *url, *size, {}};
    if (!HttpsTransfer::isHttps(item.url)) {
        return malformed(translatable("item %s's address does not use https"), {where});
    }
    // The upper bound keeps the size within a signed 64-bit integer.
    if (item.size == 0 ||
        item.size > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return malformed(translatable("item %s's size is out of range"), {where});
    }
    std::size_t length = 0;
    const char* end = nullptr;
    // Given an end pointer, sodium_hex2bin can stop at a bad character and still return 0. With 64
    // characters whose 11th is "g", it succeeds with 5 bytes, and only the check of `length`
    // refuses the text.
    if (hash->size() != 2 * item.sha256.size() ||
        sodium_hex2bin(item.sha256.data(), item.sha256.size(), hash->data(), hash->size(), nullptr,
                       &length, &end) != 0 ||
        length != item.sha256.size()) {
        return malformed(translatable("item %s's SHA-256 is not 64 hexadecimal digits"), {where});
    }
    return item;
}

}  // namespace

Result<FeedPayload> FeedPayload::parse(std::string_view source) {
    // Text that doesn't parse becomes a JSON null, so it fails the object check below with the
    // same message as, say, a top-level array.
    json document = JsonText::parse(source).value_or(json());
    if (!document.is_object()) {
        return malformed(translatable("the payload is not a JSON object"));
    }
    auto schema = count(document, "schema");
    // Checked before the other fields, so a feed of another schema is reported as that and not as
    // one with missing fields.
    if (!schema || *schema != schemaVersion) {
        return malformed(translatable("the schema is not version %s"),
                         {std::to_string(schemaVersion)});
    }
    FeedPayload payload;
    auto applicationId = text(document, "applicationId");
    auto serial = count(document, "serial");
    const json* expires = field(document, "expires");
    const json* items = field(document, "items");
    if (!applicationId || !serial || expires == nullptr || !expires->is_number_integer() ||
        items == nullptr || !items->is_array()) {
        return malformed(translatable("a field is missing or has the wrong type"));
    }
    payload.applicationId = *applicationId;
    payload.serial = *serial;
    payload.expires = unixTime(*expires);
    // A bad item fails the payload whatever its platform, even one this machine would not use.
    for (std::size_t i = 0; i < items->size(); ++i) {
        auto item = readItem((*items)[i], i);
        if (!item) {
            return item.failure();
        }
        payload.items.push_back(std::move(*item));
    }
    return payload;
}

bool FeedPayload::servesPlatform(const std::string& platform) const {
    return items.empty() ||
           std::any_of(items.begin(), items.end(),
                       [&platform](const FeedItem& item) { return item.platform == platform; });
}

// An empty result means either that nothing newer exists or that no item is for this platform;
// `servesPlatform` helps tell these apart. The item is returned as a copy, so it may outlive the
// payload.
std::optional<FeedItem> FeedPayload::newestFor(const std::string& platform,
                                               const Version& current) const {
    std::optional<FeedItem> newest;
    for (const FeedItem& item : items) {
        // Feed order doesn't matter, except that the first of two equal builds wins: running 2
        // with items 3, 5, 5 and 4 gives the first 5.
        if (item.platform == platform && item.build > current &&
            (!newest || item.build > newest->build)) {
            newest = item;
        }
    }
    return newest;
}

}  // namespace qm::updates
