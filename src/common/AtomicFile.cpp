#include "common/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "common/SystemError.h"
#include "common/TextFile.h"
#include "common/UniqueFd.h"

namespace qm {

namespace {

Failure systemFailure(const std::string& what, const std::string& path, int error) {
    return {"couldn't " + what + " " + path + ": " +
            SystemError::describe(error, std::filesystem::path(path).parent_path().string())};
}

// Gives the errno of the first failed write, or 0.
int writeAll(int fd, std::string_view bytes) {
    const char* next = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t written = ::write(fd, next, left);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return written < 0 ? errno : EIO;
        }
        next += written;
        left -= static_cast<std::size_t>(written);
    }
    return 0;
}

// A device or a FIFO takes the bytes as they come. Opened without blocking, so a FIFO nobody
// reads fails at once (ENXIO) instead of holding up the caller.
Status writeDirectly(const std::string& path, std::string_view bytes) {
    UniqueFd file(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!file) {
        return systemFailure("write", path, errno);
    }
    int flags = ::fcntl(file.get(), F_GETFL);
    if (flags >= 0) {
        ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK);
    }
    if (int error = writeAll(file.get(), bytes); error != 0) {
        return systemFailure("write", path, error);
    }
    return ok();
}

// Whether the kernel would follow the link at `path` when opening it (fs.protected_symlinks):
// in a sticky folder that everyone may write to (/tmp), only a link of the follower's own or of
// the folder's owner. Reading the link instead of opening it must keep that rule, or another
// user's link would make the program replace one of its user's files.
bool mayFollow(const std::string& path, const struct stat& link) {
    std::string folder = std::filesystem::path(path).parent_path().string();
    struct stat info {};
    if (::stat(folder.empty() ? "." : folder.c_str(), &info) != 0) {
        return false;
    }
    bool shared = (info.st_mode & S_ISVTX) != 0 && (info.st_mode & S_IWOTH) != 0;
    return !shared || link.st_uid == ::geteuid() || link.st_uid == info.st_uid;
}

// Where the bytes really go: a link is followed so that the link itself stays. Absent for a
// link that may not be followed.
std::optional<std::string> destinationOf(const std::string& path) {
    struct stat link {};
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) && !mayFollow(path, link)) {
        return std::nullopt;
    }
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) != nullptr) {
        return std::string(resolved);
    }
    return path;
}

// The process's file mode creation mask, read without changing it (umask() would, for a
// moment, for every thread).
mode_t creationMask() {
    if (std::optional<std::string> status = TextFile::read("/proc/self/status", 64 * 1024)) {
        std::size_t at = status->find("\nUmask:");
        if (at != std::string::npos) {
            return static_cast<mode_t>(std::strtoul(status->c_str() + at + 7, nullptr, 8));
        }
    }
    mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

}  // namespace

Status AtomicFile::makeFolders(const std::string& path) {
    std::string partial;
    for (const auto& part : std::filesystem::path(path)) {
        partial = (std::filesystem::path(partial) / part).string();
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
            return systemFailure("make the folder", partial, errno);
        }
    }
    return ok();
}

Status AtomicFile::write(const std::string& path, std::string_view bytes, mode_t newFileMode) {
    std::optional<std::string> destination = destinationOf(path);
    if (!destination) {
        return systemFailure("write", path, EACCES);
    }
    const std::string& target = *destination;
    mode_t mode = newFileMode & ~creationMask();
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) {
            return systemFailure("write", path, EISDIR);
        }
        if (!S_ISREG(existing.st_mode)) {
            return writeDirectly(target, bytes);
        }
        // Its permissions stay, but never a set-user-ID, set-group-ID or sticky bit: the new
        // bytes are not the program that was trusted with them.
        mode = existing.st_mode & 0777;
    }

    std::string temporary = target + ".XXXXXX";
    UniqueFd file(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!file) {
        return systemFailure("write", path, errno);
    }
    int error = writeAll(file.get(), bytes);
    if (error == 0 && (::fchmod(file.get(), mode) != 0 || ::fsync(file.get()) != 0 ||
                       ::rename(temporary.c_str(), target.c_str()) != 0)) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(temporary.c_str());
        return systemFailure("write", path, error);
    }
    // The rename itself lives in the folder; flush that too.
    std::string folder = std::filesystem::path(target).parent_path().string();
    UniqueFd directory(
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory) {
        ::fsync(directory.get());
    }
    return ok();
}

}  // namespace qm
