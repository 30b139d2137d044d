#pragma once

#include <string>

#include "common/Result.h"

namespace qm::updates {

// Puts the staged tree where the application folder is, in one step as seen from outside.
class FolderSwap {
  public:
    // Exchanges the two folders with renameat2(RENAME_EXCHANGE), or renames twice where the
    // file system refuses that. Gives where the old tree now is.
    static Result<std::string> exchange(const std::string& stagingFolder,
                                        const std::string& applicationFolder);

    // Moves the application folder aside and the staged one in, and the first back if the
    // second rename fails.
    static Result<std::string> renameTwice(const std::string& stagingFolder,
                                           const std::string& applicationFolder);
};

}  // namespace qm::updates
