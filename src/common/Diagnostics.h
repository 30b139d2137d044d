#pragma once

#include <string>
#include <string_view>

namespace qm {

// The program's own lines on standard error: what went wrong or what it chose, for whoever
// reads its diagnostics. Standard output carries only the game's and the automation's lines, so
// every diagnostic goes here, with the program's name in front ("quillmere: …").
struct Diagnostics {
    // The whole line as it is written, its line break included.
    static std::string line(std::string_view text);
    // Writes the line at once.
    static void print(std::string_view text);
};

}  // namespace qm
