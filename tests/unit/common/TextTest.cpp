#include <gtest/gtest.h>

#include <string>

#include "common/Text.h"

namespace qm {
namespace {

TEST(OneLine, EscapesEverythingThatEndsALineOrSteersATerminal) {
    struct Case {
        std::string text;
        std::string line;
    } cases[] = {
        {"plain text, tab\tand all", "plain text, tab\tand all"},
        {"", ""},
        // Breaks that any line reader honours.
        {"a\nshell: quitting", "a\\u000ashell: quitting"},
        {"a\r\nb\rc", "a\\u000d\\u000ab\\u000dc"},
        // Breaks that some readers honour (Python's splitlines): VT, FF, FS, GS, RS, NEL,
        // LINE SEPARATOR, PARAGRAPH SEPARATOR.
        {"a\vb\fc", "a\\u000bb\\u000cc"},
        {"\x1c\x1d\x1e\x1f", "\\u001c\\u001d\\u001e\\u001f"},
        {"a\xc2\x85"
         "b",
         "a\\u0085b"},
        {"a\xe2\x80\xa8"
         "b\xe2\x80\xa9"
         "c",
         "a\\u2028b\\u2029c"},
        // Terminal controls: ESC sequences (a redraw, OSC 52 setting the clipboard), BEL,
        // NUL, backspace, DEL, and the C1 range (CSI as one character).
        {"\x1b[2J\x1b]52;c;eA==\x07", "\\u001b[2J\\u001b]52;c;eA==\\u0007"},
        {std::string("a\0b", 3), "a\\u0000b"},
        {"x\by\x7f", "x\\u0008y\\u007f"},
        {"\xc2\x80\xc2\x9b"
         "31m\xc2\x9f",
         "\\u0080\\u009b31m\\u009f"},
        // Bytes that are not UTF-8 (a bare C1 byte among them) become U+FFFD.
        {"a\x9b"
         "b\xff\xc3",
         "a\xef\xbf\xbd"
         "b\xef\xbf\xbd\xef\xbf\xbd"},
        {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
        // Everything else stays as it is: printable Unicode, the characters next to the
        // escaped ranges, and a backslash.
        {"\xc2\xa0\xc3\xa9\xe2\x80\xa7\xe2\x80\xaf\xf0\x9f\x82\xa1 \\n ~",
         "\xc2\xa0\xc3\xa9\xe2\x80\xa7\xe2\x80\xaf\xf0\x9f\x82\xa1 \\n ~"},
        // Bidirectional controls that reorder a line (an override turning "gnp.exe" into what
        // reads as "exe.png"), and invisible characters, are shown as escapes.
        {"shell: \u202Egnp.exe", "shell: \\u202egnp.exe"},
        {"\u202A\u202B\u202C\u202D \u2066\u2067\u2068\u2069",
         "\\u202a\\u202b\\u202c\\u202d \\u2066\\u2067\\u2068\\u2069"},
        {"a\u200Bb\u2060c\uFEFFd\u2064e\u206Af\uFFF9g",
         "a\\u200bb\\u2060c\\ufeffd\\u2064e\\u206af\\ufff9g"},
        // Readable text stays: Hebrew and Arabic with their marks, Persian's non-joiner, an
        // emoji joined with U+200D, and the characters beside the escaped ranges.
        {"\u05e9\u05dc\u05d5\u05dd\u200f \u0645\u0631\u062d\u0628\u0627\u061c "
         "\u0645\u06cc\u200c\u062e\u0648\u0627\u0647\u0645 "
         "\U0001F469\u200D\U0001F4BB \u2029x\u202F\u2065\u206F"
         "\u206Fx",
         "\u05e9\u05dc\u05d5\u05dd\u200f \u0645\u0631\u062d\u0628\u0627\u061c "
         "\u0645\u06cc\u200c\u062e\u0648\u0627\u0647\u0645 "
         "\U0001F469\u200D\U0001F4BB \\u2029x\u202F\u2065\\u206f\\u206fx"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text::oneLine(c.text), c.line) << c.text;
    }
}

TEST(TruncateCharacters, CutsAfterWholeCharactersWithAnEllipsis) {
    const std::string ellipsis = "\u2026";
    struct Case {
        std::string text;
        std::size_t characters;
        std::string expected;
    };
    std::vector<Case> cases = {
        {"", 0, ""},
        {"abc", 3, "abc"},
        {"abcd", 3, "abc" + ellipsis},
        {"abc", 0, ellipsis},
        // Three characters of two, three and four bytes are three characters, not nine bytes.
        {"\u00e9\u20ac\U0001F600x", 3, "\u00e9\u20ac\U0001F600" + ellipsis},
        {"\u00e9\u20ac\U0001F600", 3, "\u00e9\u20ac\U0001F600"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text::truncateCharacters(c.text, c.characters), c.expected) << c.text;
    }
}

}  // namespace
}  // namespace qm
