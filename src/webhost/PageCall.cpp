/*
 * Turns a native call into script text for the page, and turns the page's JSON answer back into a
 * 64-bit integer.
 */
#include "webhost/PageCall.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/JsonText.h"

namespace qm {

using nlohmann::json;

std::optional<std::string> PageCall::dispatchScript(const std::string& name, const json& args) {
    std::string call;
    try {
        call = json::array({name, args}).dump();
    } catch (const json::exception&) {
        return std::nullopt;  // text that is not UTF-8 cannot be written as JSON
    }
    // The array serves as the argument list of apply: name "pause" with args [1] becomes
    // dispatch("pause", [1]), the inner array staying whole.
    return "window.__shell ? window.__shell.dispatch.apply(null, " + call + ") : 0;";
}

std::optional<std::int64_t> PageCall::integerValue(const platform::ScriptResult& result) {
    if (result.kind != platform::ScriptResult::Kind::Value || !result.json) {
        return std::nullopt;
    }
    // Text that does not parse becomes JSON null, which fails both number tests below and ends as
    // no value.
    json value = JsonText::parse(*result.json).value_or(json());
    if (value.is_number_integer()) {
        // Unsigned values above the signed maximum are capped, since a plain cast would turn them
        // negative.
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
        // 2^63 itself does not fit, hence >=, while -2^63 does fit and is cast directly below.
        if (number >= bound) {
            return limits::max();
        }
        return number < -bound ? limits::min() : static_cast<std::int64_t>(number);
    }
    return std::nullopt;
}

}  // namespace qm
