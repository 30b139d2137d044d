#pragma once

#include <functional>
#include <memory>
#include <string>

namespace qm::platform {

// Stops watching when it goes.
class FolderWatch {
  public:
    virtual ~FolderWatch() = default;
};

// Tells of changes to the files below a folder, as they happen, on the main thread.
class FolderWatcher {
  public:
    virtual ~FolderWatcher() = default;
    // `changed` runs after each change of a file or folder anywhere below `folder` (a save can
    // be several changes). Null when the folder can't be watched.
    virtual std::unique_ptr<FolderWatch> watch(const std::string& folder,
                                               std::function<void()> changed) = 0;
};

}  // namespace qm::platform
