#include "common/Text.h"

namespace qm::text {

namespace {

// The length of the UTF-8 character that the text starts with; 0 when it starts with none
// (a stray byte, a cut or overlong sequence, a surrogate, a value beyond U+10FFFF).
std::size_t utf8Length(std::string_view text, char32_t& code) {
    auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    if (length > text.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        auto next = static_cast<unsigned char>(text[k]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (next & 0x3F);
    }
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return 0;
    }
    return length;
}

// Characters that end a line or steer a terminal somewhere: every C0 control but tab, DEL,
// every C1 control, and the line and paragraph separators.
bool breaksOrSteers(char32_t code) {
    return (code < 0x20 && code != '\t') || (code >= 0x7F && code <= 0x9F) || code == 0x2028 ||
           code == 0x2029;
}

// Characters that show nothing yet change what a line seems to say: the bidirectional
// embeddings, overrides and isolates, which reorder the text around them (U+202E turns the
// rest of a line back to front), and the invisible ones that hide among letters (zero width
// space, word joiner, invisible operators, the byte order mark, the deprecated format
// characters, the interlinear annotations). Marks (U+200E, U+200F, U+061C) and the joiners
// (U+200C, U+200D) stay: right-to-left scripts, Persian, the Indic scripts and emoji need them,
// and they reorder nothing.
bool hidesOrReorders(char32_t code) {
    return (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069) ||
           code == 0x200B || (code >= 0x2060 && code <= 0x2064) ||
           (code >= 0x206A && code <= 0x206F) || code == 0xFEFF ||
           (code >= 0xFFF9 && code <= 0xFFFB);
}

}  // namespace

std::string asciiLowercase(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lowered;
}

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || text[i] == '\r') {
            lines.push_back(text.substr(start, i - start));
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            start = i + 1;
        }
    }
    lines.push_back(text.substr(start));
    return lines;
}

std::string oneLine(std::string_view text) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string line;
    line.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t code = 0;
        std::size_t length = utf8Length(text.substr(i), code);
        if (length == 0) {
            // Not UTF-8: a terminal reading another encoding could take the byte for a control.
            line += "\xEF\xBF\xBD";
            ++i;
        } else if (breaksOrSteers(code) || hidesOrReorders(code)) {
            line += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4) {
                line += digits[(code >> shift) & 0xF];
            }
            i += length;
        } else {
            line.append(text.substr(i, length));
            i += length;
        }
    }
    return line;
}

bool isValidUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        char32_t code = 0;
        std::size_t length = utf8Length(bytes.substr(i), code);
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

std::string truncateUtf8(std::string_view text, std::size_t bytes) {
    if (text.size() <= bytes) {
        return std::string(text);
    }
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return std::string(text.substr(0, end));
}

std::string truncateCharacters(std::string_view text, std::size_t characters) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Each byte that doesn't continue a character starts one.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && seen++ == characters) {
            return std::string(text.substr(0, i)) + "\u2026";
        }
    }
    return std::string(text);
}

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace qm::text
