/*
 * Opens a lock file in the state folder and takes an exclusive flock on it; the returned object
 * owns the descriptor, and the lock with it.
 */
#include "updates/engine/InstallLock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "common/AtomicFile.h"
#include "common/Texts.h"

namespace qm::updates {

Result<InstallLock> InstallLock::acquire(const std::string& stateFolder) {
    if (auto made = AtomicFile::makeFolders(stateFolder); !made) {
        return made.failure();
    }
    std::string path = (std::filesystem::path(stateFolder) / "update.lock").string();
    // A started program would inherit the descriptor, and the lock with it, without O_CLOEXEC.
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!fd) {
        return Failure(translatable("couldn't open the install lock %s: %s"),
                       {path, Failure::ofSystemError(errno)});
    }
    while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) {
            continue;
        }
        // Only this error means the lock is held; a second acquire in this same process gets it
        // too, since each open counts separately.
        if (errno == EWOULDBLOCK) {
            return Failure(
                translatable("another running copy of the application is installing an update"),
                {});
        }
        return Failure(translatable("couldn't lock %s: %s"), {path, Failure::ofSystemError(errno)});
    }
    return InstallLock(std::move(fd));
}

}  // namespace qm::updates
