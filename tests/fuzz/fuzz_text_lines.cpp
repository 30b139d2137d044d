// Page console lines and messages are logged one per line; their text is the page's.
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "common/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using qm::fuzz::require;
    std::string_view text(reinterpret_cast<const char*>(data), size);

    // What the program prints for the page: one line, free of anything a line reader splits at
    // or a terminal obeys, and the text itself whenever it had none of that.
    std::string single = qm::text::oneLine(text);
    require(qm::text::isValidUtf8(single), "oneLine wrote something that is not UTF-8");
    bool plain = qm::text::isValidUtf8(text);
    for (std::size_t i = 0; i < single.size(); ++i) {
        auto byte = static_cast<unsigned char>(single[i]);
        auto next = i + 1 < single.size() ? static_cast<unsigned char>(single[i + 1]) : 0;
        auto third = i + 2 < single.size() ? static_cast<unsigned char>(single[i + 2]) : 0;
        require(!((byte < 0x20 && byte != '\t') || byte == 0x7F), "a C0 control or DEL survived");
        require(!(byte == 0xC2 && next >= 0x80 && next <= 0x9F), "a C1 control survived");
        require(!(byte == 0xE2 && next == 0x80 && (third == 0xA8 || third == 0xA9)),
                "a line or paragraph separator survived");
    }
    for (std::size_t i = 0; plain && i < text.size(); ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        auto third = i + 2 < text.size() ? static_cast<unsigned char>(text[i + 2]) : 0;
        // The characters that reorder or hide text: U+200B, U+202A to U+202E, U+2060 to U+2064,
        // U+2066 to U+2069, U+206A to U+206F, U+FEFF and U+FFF9 to U+FFFB.
        bool hides =
            (byte == 0xE2 && next == 0x80 && (third == 0x8B || (third >= 0xAA && third <= 0xAE))) ||
            (byte == 0xE2 && next == 0x81 && third >= 0xA0 && third <= 0xAF && third != 0xA5) ||
            (byte == 0xEF && next == 0xBB && third == 0xBF) ||
            (byte == 0xEF && next == 0xBF && third >= 0xB9 && third <= 0xBB);
        plain = !((byte < 0x20 && byte != '\t') || byte == 0x7F ||
                  (byte == 0xC2 && next >= 0x80 && next <= 0x9F) ||
                  (byte == 0xE2 && next == 0x80 && (third == 0xA8 || third == 0xA9)) || hides);
    }
    require(!plain || single == text, "oneLine changed a text that needed nothing");

    // The same text with every "\r\n" and lone "\r" written as "\n".
    std::string normalised;
    std::size_t breaks = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            ++breaks;
            normalised += '\n';
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            normalised += text[i];
        }
    }

    auto lines = qm::text::splitLines(text);
    require(lines.size() == breaks + 1, "one line more than there are breaks");
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        require(lines[i].find_first_of("\r\n") == std::string_view::npos, "a break in a line");
        joined += i == 0 ? "" : "\n";
        joined += lines[i];
    }
    require(joined == normalised, "lines do not join back into the text");
    return 0;
}
