/*
 * Checks a page message step by step into a type, a payload and an id flag, and turns payloads
 * into log text.
 */
#include "webhost/PageMessage.h"

#include "common/JsonText.h"

namespace qm {

using nlohmann::json;

std::optional<PageMessage> PageMessage::parse(const platform::ScriptMessage& message) {
    // The size is tested first, so an oversized text is never parsed.
    if (!message.bodyText || message.bodyText->size() > platform::ScriptMessage::maxBodyBytes) {
        return std::nullopt;
    }
    // Parsed once, straight from the platform's text; the type and payload are moved out.
    std::optional<json> parsed =
        JsonText::parse(*message.bodyText, JsonText::LoneSurrogates::Replace);
    if (!parsed || !parsed->is_object()) {
        return std::nullopt;
    }
    auto type = parsed->find("type");
    if (type == parsed->end() || !type->is_string()) {
        return std::nullopt;
    }
    PageMessage result;
    result.type = std::move(type->get_ref<std::string&>());
    // A "payload" of null still counts as present: it is kept as JSON null and reads as "null",
    // unlike a missing one.
    if (auto payload = parsed->find("payload"); payload != parsed->end()) {
        result.payload = std::move(*payload);
    }
    result.hasId = parsed->contains("id");
    return result;
}

std::string PageMessage::payloadText(std::optional<json> payload) {
    if (!payload) {
        return {};
    }
    if (payload->is_string()) {
        return std::move(payload->get_ref<std::string&>());
    }
    // The replace handler swaps invalid UTF-8 for a replacement character, where the default would
    // throw.
    return payload->dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace qm
