/*
 * Reads a dotted version in one pass, refusing bad text as soon as it is met.
 */
#include "updates/engine/Version.h"

namespace qm::updates {

std::optional<Version> Version::parse(std::string_view text) {
    Version version;
    std::size_t part = 0;
    std::size_t digits = 0;
    for (char c : text) {
        if (c == '.') {
            // A fourth dot makes part 4 and is refused before parts_[4] could be written.
            if (digits == 0 || ++part == maxParts) {
                return std::nullopt;
            }
            digits = 0;
            continue;
        }
        if (c < '0' || c > '9' || ++digits > maxDigits) {
            return std::nullopt;
        }
        version.parts_[part] = version.parts_[part] * 10 + static_cast<std::uint64_t>(c - '0');
    }
    // Catches empty text and a trailing dot, as in "1.2.".
    if (digits == 0) {
        return std::nullopt;
    }
    version.text_ = std::string(text);
    return version;
}

}  // namespace qm::updates
