#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace qm {

// The one way the program reads a small text file that comes from outside: a script named on
// the command line, a resource of the application folder, a settings file. Whatever stands at
// the path (a folder, a FIFO nobody writes, a device that never ends, a file too large) gives
// "absent" at once instead of an exception, a blocked main loop or an unbounded read.
class TextFile {
  public:
    // Scripts and resources; a game's whole bridge script is a few kilobytes.
    static constexpr std::size_t defaultLimit = 16 * 1024 * 1024;

    // The whole file as UTF-8 text. Absent unless the path names a readable regular file of at
    // most `limit` bytes holding valid UTF-8. An empty file is an empty text.
    static std::optional<std::string> read(const std::string& path,
                                           std::size_t limit = defaultLimit);

    // The same from a descriptor already open: the checks and the read look at one and the same
    // file, so replacing or removing the path in between changes nothing.
    static std::optional<std::string> read(int fd, std::size_t limit = defaultLimit);
};

}  // namespace qm
