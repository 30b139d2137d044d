#pragma once

#include <string>

#include "common/Result.h"

namespace qm::updates {

// Puts the staged tree where the application folder is, in one step as seen from outside; the
// old tree takes the staged tree's place.
class FolderSwap {
  public:
    // Exchanges the two folders with renameat2(RENAME_EXCHANGE) and flushes both parent
    // folders, so the exchange survives a power cut. There is no fallback of two plain renames:
    // a death between them would leave no folder under the application's name, and with it no
    // program to repair that.
    static Status exchange(const std::string& stagedTree, const std::string& applicationFolder);

    // Whether the file system holding `folder` exchanges two folders in one step: tried on two
    // empty folders made inside it, and removed again. Gives the reason when it doesn't.
    static Status canExchangeIn(const std::string& folder);

    // Writes every file and folder of the tree to disk (files first, each folder after what
    // it holds), so a power cut after the exchange can't leave empty or partial files.
    static Status flushTree(const std::string& folder);
    // Writes a folder's entries to disk: what a rename in it changed.
    static Status flushFolder(const std::string& folder);
};

}  // namespace qm::updates
