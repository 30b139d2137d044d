#include "common/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "common/UniqueFd.h"

namespace qm {

namespace {

Failure systemFailure(const std::string& what, const std::string& path, int error) {
    return {"couldn't " + what + " " + path + ": " + std::strerror(error)};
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

// Where the bytes really go: a link is followed so that the link itself stays.
std::string destinationOf(const std::string& path) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) != nullptr) {
        return resolved;
    }
    return path;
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
    std::string target = destinationOf(path);
    mode_t mode = newFileMode;
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) {
            return systemFailure("write", path, EISDIR);
        }
        if (!S_ISREG(existing.st_mode)) {
            return writeDirectly(target, bytes);
        }
        mode = existing.st_mode & 07777;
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
