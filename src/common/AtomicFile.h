#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "common/Result.h"

namespace qm {

// Writes a file whole or not at all, so a reader (or a power cut) sees the old bytes or the new
// ones, never a mix, and a failed write leaves what stood at the path as it was.
class AtomicFile {
  public:
    // A regular file at the path, or nothing, is replaced by renaming a finished, flushed
    // temporary file from the same folder over it; a new file gets `newFileMode` less the
    // umask, a replaced file keeps its permission bits (without set-user-ID, set-group-ID or
    // sticky). A device or a FIFO is written directly instead: renaming would put a plain file
    // in its place. A folder is refused. A symbolic link is followed, so the link stays, but
    // only where the kernel would follow it: in a sticky folder that everyone may write to, a
    // link of another user's (not the folder owner's) is refused and nothing is touched. That
    // holds for every link on the way, a linked folder too, and the path is walked from one
    // open folder to the next, so no change made to it meanwhile leads the bytes elsewhere.
    // `refused`, when given, tells whether a failure was such a refusal rather than the
    // system's.
    static Status write(const std::string& path, std::string_view bytes, mode_t newFileMode = 0600,
                        bool* refused = nullptr);

    // Makes the folder and its parents (mode 0700 for new ones).
    static Status makeFolders(const std::string& path);
};

}  // namespace qm
