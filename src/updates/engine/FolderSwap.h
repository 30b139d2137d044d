#pragma once

#include <string>

#include "common/Result.h"

namespace qm::updates {

// Puts the staged tree where the application folder is, in one step as seen from outside, and
// keeps the old tree beside it under a name of its own.
class FolderSwap {
  public:
    // Exchanges the two folders with renameat2(RENAME_EXCHANGE), or renames twice where the
    // file system refuses that, then moves the old tree to `keptFolder` (which must not
    // exist). The parent folder is flushed after each rename, so the exchange itself survives
    // a power cut.
    static Status exchange(const std::string& stagingFolder, const std::string& applicationFolder,
                           const std::string& keptFolder);

    // Moves the application folder to `keptFolder` and the staged one in its place, and the
    // first back if the second rename fails. Between the two renames the application folder's
    // name is free; a death there is repaired by `restore`.
    static Status renameTwice(const std::string& stagingFolder,
                              const std::string& applicationFolder, const std::string& keptFolder);

    // Puts `keptFolder` back where the application folder should be when that name is free;
    // gives whether it did.
    static bool restore(const std::string& keptFolder, const std::string& applicationFolder);

    // Writes every file and folder of the tree to disk (files first, each folder after what
    // it holds), so a power cut after the exchange can't leave empty or partial files.
    static Status flushTree(const std::string& folder);
    // Writes a folder's entries to disk: what a rename in it changed.
    static Status flushFolder(const std::string& folder);
};

}  // namespace qm::updates
