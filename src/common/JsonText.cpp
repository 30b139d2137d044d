#include "common/JsonText.h"

#include <algorithm>
#include <optional>

#include "common/Text.h"

namespace qm {

namespace {

using nlohmann::json;

// The code unit of a "\uXXXX" escape starting at `at`, if there is one.
std::optional<unsigned> escapedUnit(std::string_view text, std::size_t at) {
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') {
        return std::nullopt;
    }
    unsigned unit = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        int digit = text::hexDigitValue(text[i]);
        if (digit < 0) {
            return std::nullopt;
        }
        unit = unit * 16 + static_cast<unsigned>(digit);
    }
    return unit;
}

bool isHigh(unsigned unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLow(unsigned unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

std::string JsonText::replaceLoneSurrogates(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '\\') {
            result += text[i++];
            continue;
        }
        auto unit = escapedUnit(text, i);
        if (!unit || (!isHigh(*unit) && !isLow(*unit))) {
            // Any other escape is two characters; "\\u…" must not be read as "\u…".
            std::size_t length = unit ? 6 : std::min<std::size_t>(2, text.size() - i);
            result.append(text.substr(i, length));
            i += length;
            continue;
        }
        auto next = isHigh(*unit) ? escapedUnit(text, i + 6) : std::nullopt;
        if (next && isLow(*next)) {
            result.append(text.substr(i, 12));
            i += 12;
        } else {
            result += "\\ufffd";
            i += 6;
        }
    }
    return result;
}

std::optional<json> JsonText::parse(std::string_view text, LoneSurrogates loneSurrogates) {
    // A quick look first: nearly every text has no escape of that kind at all.
    std::string repaired;
    if (loneSurrogates == LoneSurrogates::Replace && text.find("\\u") != std::string_view::npos) {
        repaired = replaceLoneSurrogates(text);
        text = repaired;
    }
    bool tooDeep = false;
    // The callback parser keeps its own stacks, so even a text nested a million times is read
    // without recursion; a container deeper than the limit is dropped as soon as it starts.
    auto limitDepth = [&tooDeep](int depth, json::parse_event_t event, json&) {
        if ((event == json::parse_event_t::object_start ||
             event == json::parse_event_t::array_start) &&
            static_cast<std::size_t>(depth) >= maxDepth) {
            tooDeep = true;
            return false;
        }
        return !tooDeep;
    };
    json value = json::parse(text.begin(), text.end(), limitDepth, false);
    if (tooDeep || value.is_discarded()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace qm
