/*
 * Cuts the scheme off the front of an address as plain text, then looks it up in one of two fixed
 * lists: what loads inside and what may go outside.
 */
#include "webhost/NavigationRules.h"

#include <array>

#include "scheme/GameScheme.h"

namespace qm {

namespace {

bool isAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// An absent scheme is in no set, so both questions answer false for it.
bool oneOf(const std::optional<std::string>& scheme, const std::array<std::string_view, 4>& set) {
    if (!scheme) {
        return false;
    }
    for (std::string_view candidate : set) {
        if (*scheme == candidate) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::optional<std::string> NavigationRules::scheme(std::string_view url) {
    if (url.empty() || !isAlpha(url.front())) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < url.size(); ++i) {
        char c = url[i];
        if (c == ':') {
            return std::string(url.substr(0, i));
        }
        // A colon counts only after scheme characters: "a/b:c" stops at the slash and has no
        // scheme, though a colon follows.
        if (!isAlpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

bool NavigationRules::loadsInside(const std::optional<std::string>& scheme) {
    return oneOf(scheme, {GameScheme::name, "about", "blob", "data"});
}

bool NavigationRules::mayOpenOutside(const std::optional<std::string>& scheme) {
    return oneOf(scheme, {"http", "https", "mailto", "tel"});
}

}  // namespace qm
