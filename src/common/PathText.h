#pragma once

#include <string>
#include <string_view>

namespace qm {

// Absolute paths as text, before anything on disk is asked.
class PathText {
  public:
    // Empty and "." segments removed, each ".." taking away the segment before it, and no
    // trailing separator. "/" stays "/".
    static std::string standardize(std::string_view absolutePath);

    // True when `path` names something inside `folder`, not the folder itself.
    static bool liesStrictlyBelow(std::string_view path, std::string_view folder);
};

}  // namespace qm
