#include "webhost/PageMessage.h"

#include "common/JsonText.h"

namespace qm {

using nlohmann::json;

std::optional<PageMessage> PageMessage::parse(const platform::ScriptMessage& message) {
    if (!message.bodyText) {
        return std::nullopt;
    }
    json parsed =
        JsonText::parse(*message.bodyText, JsonText::LoneSurrogates::Replace).value_or(json());
    if (!parsed.is_object()) {
        return std::nullopt;
    }
    auto type = parsed.find("type");
    if (type == parsed.end() || !type->is_string()) {
        return std::nullopt;
    }
    PageMessage result;
    result.type = type->get<std::string>();
    if (auto payload = parsed.find("payload"); payload != parsed.end()) {
        result.payload = *payload;
    }
    result.hasId = parsed.contains("id");
    return result;
}

std::string PageMessage::payloadText(const std::optional<json>& payload) {
    if (!payload) {
        return {};
    }
    if (payload->is_string()) {
        return payload->get<std::string>();
    }
    return payload->dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace qm
