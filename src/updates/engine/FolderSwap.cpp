/*
 * Exchanges two folders atomically and forces trees and folder entries to disk with fsync. A
 * caller first tries canExchangeIn on its staging folder, then flushes the finished tree, and
 * calls exchange last, so the new build's contents are on disk before its name is. The functions
 * share no state and report failures as a Status.
 */
#include "updates/engine/FolderSwap.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "common/SystemError.h"
#include "common/Texts.h"
#include "common/UniqueFd.h"
#include "updates/engine/FaultPoint.h"

namespace qm::updates {

namespace fs = std::filesystem;

namespace {

// "/opt/app" gives "/opt", but "/opt/app/" gives "/opt/app", so folders are expected without a
// trailing slash.
std::string parentOf(const std::string& folder) {
    return fs::path(folder).parent_path().string();
}

Failure swapFailure(const std::string& applicationFolder, int error) {
    return Failure(translatable("couldn't put the new build in place of %s: %s"),
                   {applicationFolder, SystemError::describe(error, parentOf(applicationFolder))});
}

// flags is O_DIRECTORY for a folder and 0 for a file. O_NOFOLLOW makes the open fail when the path
// itself is a symbolic link. Linux accepts fsync on a read-only descriptor.
Status flushPath(const std::string& path, int flags) {
    UniqueFd fd(::open(path.c_str(), flags | O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd || ::fsync(fd.get()) != 0) {
        return Failure(translatable("couldn't write %s to disk: %s"),
                       {path, SystemError::describe(errno, parentOf(path))});
    }
    return ok();
}

}  // namespace

Status FolderSwap::exchange(const std::string& stagedTree, const std::string& applicationFolder) {
    // Both paths must exist and lie on the same file system, or the call fails and changes
    // nothing.
    if (::renameat2(AT_FDCWD, stagedTree.c_str(), AT_FDCWD, applicationFolder.c_str(),
                    RENAME_EXCHANGE) != 0) {
        return swapFailure(applicationFolder, errno);
    }
    FaultPoint::reach("exchanged");
    // The folders have already changed places here, so a failed flush returns a failure although
    // the new tree is in. A caller has to look at what is in place before it treats a failure as
    // nothing done.
    if (auto flushed = flushFolder(parentOf(applicationFolder)); !flushed) {
        return flushed;
    }
    return flushFolder(parentOf(stagedTree));
}

Status FolderSwap::canExchangeIn(const std::string& folder) {
    std::string first = folder + "/exchange-probe-a";
    std::string second = folder + "/exchange-probe-b";
    if (::mkdir(first.c_str(), 0700) != 0 || ::mkdir(second.c_str(), 0700) != 0) {
        // Saved before rmdir, which can overwrite errno. When the second mkdir failed, the first
        // folder exists and has to go.
        int error = errno;
        ::rmdir(first.c_str());
        return Failure(translatable("couldn't make a folder in %s: %s"),
                       {folder, Failure::ofSystemError(error)});
    }
    int result = ::renameat2(AT_FDCWD, first.c_str(), AT_FDCWD, second.c_str(), RENAME_EXCHANGE);
    int error = errno;
    ::rmdir(first.c_str());
    ::rmdir(second.c_str());
    if (result == 0) {
        return ok();
    }
    // These errors mean that the kernel or the file system lacks the exchange. Others, such as a
    // denied permission, are reported with their own reason.
    if (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP) {
        return Failure(translatable("the file system of %s can't swap two folders in one step, "
                                    "which a safe install needs"),
                       {parentOf(folder)});
    }
    return Failure(translatable("couldn't swap two folders in %s: %s"),
                   {folder, Failure::ofSystemError(error)});
}

Status FolderSwap::flushTree(const std::string& folder) {
    std::error_code error;
    // Post-order: a folder is flushed after everything in it, so its entries name files
    // already on disk.
    std::vector<std::string> folders{folder};
    // An error also ends the walk, so the check after the loop is what tells a broken walk from a
    // finished one.
    for (fs::recursive_directory_iterator next(folder, error), end; !error && next != end;
         next.increment(error)) {
        const fs::directory_entry& entry = *next;
        std::error_code kind;
        // Asked first because the two tests below follow links: a link to a file would reach
        // flushPath and fail on O_NOFOLLOW.
        if (entry.is_symlink(kind)) {
            continue;  // a link's bytes are in its folder's entry
        }
        if (entry.is_directory(kind)) {
            folders.push_back(entry.path().string());
        } else if (entry.is_regular_file(kind)) {
            if (auto flushed = flushPath(entry.path().string(), 0); !flushed) {
                return flushed;
            }
        }
    }
    if (error) {
        return Failure(translatable("couldn't read %s: %s"),
                       {folder, Failure::ofSystemError(error.value())});
    }
    // The walk lists a parent before what is in it, so going backwards flushes a/b/c, then a/b,
    // then a.
    for (auto each = folders.rbegin(); each != folders.rend(); ++each) {
        if (auto flushed = flushFolder(*each); !flushed) {
            return flushed;
        }
    }
    return ok();
}

Status FolderSwap::flushFolder(const std::string& folder) {
    return flushPath(folder, O_DIRECTORY);
}

}  // namespace qm::updates
