#pragma once

#include <string>
#include <string_view>

#include "updates/engine/Result.h"

namespace qm::updates {

// Replaces a small file so that a reader sees the old bytes or the new ones, never a mix, even
// across a power cut: write a temporary file beside it, flush it to disk, rename it over.
class AtomicFile {
  public:
    static Status write(const std::string& path, std::string_view bytes);
    // Makes the folder and its parents (mode 0700 for new ones).
    static Status makeFolders(const std::string& path);
};

}  // namespace qm::updates
