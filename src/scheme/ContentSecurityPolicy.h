#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qm {

// The content security policy every game: answer carries. It limits where the page connects
// and what it loads from: its own game: files, data: and blob: addresses, and the origins the
// game declares (its own servers), and nothing else, so a page can't reach the player's
// loopback or local network services. Inline scripts and styles, eval and WebAssembly stay
// allowed: they are the game's own code, and games and their engines use them.
class ContentSecurityPolicy {
  public:
    // The header's value for these declared origins. An entry that isn't an origin is left
    // out, so no text from info.json can add a source or a directive of its own.
    static std::string forOrigins(const std::vector<std::string>& origins);

    // Whether the text is one origin: http, https, ws or wss, "://", a host name, an IPv4
    // address or a bracketed IPv6 address, and an optional port; no path, no wildcard.
    static bool isOrigin(std::string_view text);
};

}  // namespace qm
