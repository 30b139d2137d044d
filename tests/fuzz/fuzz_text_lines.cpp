// Page console lines and messages are logged one per line; their text is the page's.
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "common/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using qm::fuzz::require;
    std::string_view text(reinterpret_cast<const char*>(data), size);

    std::string single = qm::text::oneLine(text);
    require(single.find_first_of("\r\n") == std::string::npos, "a break survived oneLine");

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
