#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace qm {

// JSON text from outside (a page's message, a script's value, a file, the network) read into a
// value that is safe to keep, copy and write out again.
class JsonText {
  public:
    // Deeper nesting is refused. Copying, comparing and writing a value recurse once per level,
    // so a page could otherwise end the program with a stack overflow by posting an array nested
    // a hundred thousand times. No game message comes anywhere near this.
    static constexpr std::size_t maxDepth = 512;

    // What to do with an escaped lone surrogate ("\ud800"), which JSON.stringify writes for a
    // broken string: a page's message keeps its meaning with U+FFFD in its place, as a browser
    // would show it; elsewhere such text is refused.
    enum class LoneSurrogates { Refuse, Replace };

    // Absent when the text is not JSON, nests deeper than maxDepth, or holds a number no double
    // can hold (1e400).
    static std::optional<nlohmann::json> parse(
        std::string_view text, LoneSurrogates loneSurrogates = LoneSurrogates::Refuse);

    // The text with every escaped lone surrogate written as \ufffd instead.
    static std::string replaceLoneSurrogates(std::string_view text);
};

}  // namespace qm
