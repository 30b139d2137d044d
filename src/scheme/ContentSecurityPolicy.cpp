/*
 * Builds the policy text from a list of declared origins, letting in only entries that pass a
 * strict check of their form. The check accepts known characters rather than hunting for bad ones,
 * so a space, semicolon, quote, slash or asterisk after the scheme fails it. That is why an
 * accepted entry can be joined into the header unescaped.
 */
#include "scheme/ContentSecurityPolicy.h"

#include <algorithm>
#include <array>

namespace qm {

namespace {

bool isHostCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.';
}

bool isIPv6Character(char c) {
    return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || (c >= '0' && c <= '9') || c == ':' ||
           c == '.';
}

// The empty test is needed because std::all_of is true for an empty range.
bool isDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool ContentSecurityPolicy::isOrigin(std::string_view text) {
    constexpr std::array<std::string_view, 4> schemes = {"http://", "https://", "ws://", "wss://"};
    auto scheme = std::find_if(schemes.begin(), schemes.end(),
                               [text](std::string_view s) { return text.starts_with(s); });
    if (scheme == schemes.end()) {
        return false;
    }
    std::string_view rest = text.substr(scheme->size());
    std::string_view host = rest;
    std::string_view port;
    if (rest.starts_with('[')) {
        std::size_t close = rest.find(']');
        // A close of 1 means "[]", brackets with no address between them.
        if (close == std::string_view::npos || close == 1 ||
            !std::all_of(rest.begin() + 1, rest.begin() + static_cast<std::ptrdiff_t>(close),
                         isIPv6Character)) {
            return false;
        }
        host = rest.substr(0, close + 1);
        // Dropping the bracketed part keeps the address's own colons from being taken for a port
        // below.
        rest.remove_prefix(close + 1);
        if (!rest.empty() && !rest.starts_with(':')) {
            return false;
        }
        port = rest.empty() ? rest : rest.substr(1);
    } else {
        std::size_t colon = rest.find(':');
        host = rest.substr(0, colon);
        port = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        if (host.empty() || host.front() == '.' || host.front() == '-' ||
            !std::all_of(host.begin(), host.end(), isHostCharacter)) {
            return false;
        }
    }
    bool hasPort = rest.find(':') != std::string_view::npos;
    return !hasPort || (isDigits(port) && port.size() <= 5 && std::stoi(std::string(port)) > 0 &&
                        std::stoi(std::string(port)) <= 65535);
}

std::string ContentSecurityPolicy::forOrigins(const std::vector<std::string>& origins) {
    std::string sources = "game: data: blob:";
    for (const std::string& origin : origins) {
        // A refused entry is dropped silently and the rest still count.
        if (isOrigin(origin)) {
            sources += " " + origin;
        }
    }
    // default-src stands for every fetch (scripts, styles, images, fonts, media, frames,
    // workers, fetch, XHR, WebSocket, beacons); a form's target is no fetch and is named too.
    return "default-src " + sources + " 'unsafe-inline' 'unsafe-eval' 'wasm-unsafe-eval'; " +
           "form-action " + sources;
}

}  // namespace qm
