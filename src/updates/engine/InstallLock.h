#pragma once

#include <string>

#include "common/Result.h"
#include "common/UniqueFd.h"

namespace qm::updates {

// An exclusive flock on <state folder>/update.lock, held while an instance installs, so that
// two running copies never swap the application folder at once. The kernel drops it if the
// process dies.
class InstallLock {
  public:
    // Fails at once, without waiting, when another process holds it.
    static Result<InstallLock> acquire(const std::string& stateFolder);

  private:
    explicit InstallLock(UniqueFd fd) : fd_(std::move(fd)) {}
    UniqueFd fd_;
};

}  // namespace qm::updates
