// The declared origins come from info.json, which anyone who can edit the installed folder
// writes; whatever it holds, the policy keeps its own sources and directives.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "scheme/ContentSecurityPolicy.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using qm::fuzz::require;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // Entries are separated by newlines, so one input tries several.
    std::vector<std::string> origins;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        origins.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    std::string policy = qm::ContentSecurityPolicy::forOrigins(origins);
    // Two directives, separated once; no quote, comma or control but the policy's own.
    std::size_t separators = 0;
    std::size_t quotes = 0;
    for (char c : policy) {
        separators += c == ';' ? 1 : 0;
        quotes += c == '\'' ? 1 : 0;
        require(c != ',' && static_cast<unsigned char>(c) >= 0x20 && c != 0x7f,
                "a character no origin holds");
    }
    require(separators == 1, "a directive of the input's own");
    require(quotes == 6, "a source keyword of the input's own");
    for (const std::string& origin : origins) {
        if (qm::ContentSecurityPolicy::isOrigin(origin)) {
            require(policy.find(" " + origin + " ") != std::string::npos, "an origin left out");
        }
    }
    return 0;
}
