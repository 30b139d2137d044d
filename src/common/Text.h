#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qm::text {

// Lower-cases ASCII letters and leaves every other byte as it is.
std::string asciiLowercase(std::string_view text);

// The lines of a text, split at "\r\n", "\n" and a lone "\r". A text without a break is one
// line; a trailing break ends in an empty line.
std::vector<std::string_view> splitLines(std::string_view text);

// The text on one line, as the program prints what a page gave it: every character that a
// line reader may split at or a terminal may obey (each C0 control but tab, DEL, each C1
// control, U+2028 and U+2029) is written as a \u escape ("\u000a"), and each byte that isn't
// UTF-8 as U+FFFD. Only the program's own line breaks end its lines. The bidirectional
// controls and the invisible characters that could make a line read otherwise than it is are
// written as escapes too; readable text, right-to-left scripts and emoji stay as they are.
std::string oneLine(std::string_view text);

bool isValidUtf8(std::string_view bytes);

// The longest start of the text that has at most `bytes` bytes and cuts no UTF-8 character.
std::string truncateUtf8(std::string_view text, std::size_t bytes);

// The text cut after its first `characters` characters (UTF-8 code points), with "…" in place
// of the rest; a text no longer is kept whole. It never cuts a character in two.
std::string truncateCharacters(std::string_view text, std::size_t characters);

// The value of a hexadecimal digit in either letter case; -1 for any other character.
int hexDigitValue(char c);

}  // namespace qm::text
