#include "webhost/PageMessage.h"

#include <algorithm>
#include <cmath>
#include <limits>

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

std::optional<std::string> PageMessage::dispatchScript(const std::string& name, const json& args) {
    std::string call;
    try {
        call = json::array({name, args}).dump();
    } catch (const json::exception&) {
        return std::nullopt;  // text that is not UTF-8 cannot be written as JSON
    }
    return "window.__shell ? window.__shell.dispatch.apply(null, " + call + ") : 0;";
}

std::optional<std::int64_t> PageMessage::integerValue(const platform::ScriptResult& result) {
    if (result.kind != platform::ScriptResult::Kind::Value || !result.json) {
        return std::nullopt;
    }
    json value = JsonText::parse(*result.json).value_or(json());
    if (value.is_number_integer()) {
        return value.is_number_unsigned()
                   ? static_cast<std::int64_t>(std::min<std::uint64_t>(
                         value.get<std::uint64_t>(), std::numeric_limits<std::int64_t>::max()))
                   : value.get<std::int64_t>();
    }
    if (value.is_number_float()) {
        double number = std::trunc(value.get<double>());
        if (!std::isfinite(number)) {
            return std::nullopt;
        }
        using limits = std::numeric_limits<std::int64_t>;
        constexpr double bound = 9223372036854775808.0;  // 2^63, the first value out of range
        if (number >= bound) {
            return limits::max();
        }
        return number < -bound ? limits::min() : static_cast<std::int64_t>(number);
    }
    return std::nullopt;
}

}  // namespace qm
