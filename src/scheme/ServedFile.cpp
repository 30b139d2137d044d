#include "scheme/ServedFile.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "scheme/MappedFile.h"

namespace qm {

namespace {

// Where the kernel has no openat2 (before Linux 5.6, or a sandbox that hides it): one name at a
// time from the folder, following no link at all, so the walk cannot leave the folder either.
int walkBeneath(int folder, std::string_view relative, int flags) {
    UniqueFd current;
    int at = folder;
    while (true) {
        std::size_t slash = relative.find('/');
        std::string name(relative.substr(0, slash));
        if (name.empty() || name == "." || name == "..") {
            errno = EXDEV;
            return -1;
        }
        if (slash == std::string_view::npos) {
            return ::openat(at, name.c_str(), flags | O_NOFOLLOW);
        }
        UniqueFd next(::openat(at, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next) {
            return -1;
        }
        current = std::move(next);
        at = current.get();
        relative.remove_prefix(slash + 1);
    }
}

int openBeneathOnce(int folder, const std::string& relative, int flags,
                    ServedFile::Resolution resolution) {
    if (resolution == ServedFile::Resolution::Walk) {
        return walkBeneath(folder, relative, flags);
    }
    open_how how{};
    how.flags = static_cast<std::uint64_t>(flags);
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    long fd = ::syscall(SYS_openat2, folder, relative.c_str(), &how, sizeof how);
    if (fd < 0 && (errno == ENOSYS || errno == EPERM)) {
        return walkBeneath(folder, relative, flags);
    }
    return static_cast<int>(fd);
}

}  // namespace

ServedFile::Opening ServedFile::openBeneath(int folder, const std::string& relative,
                                            Resolution resolution) {
    // First a handle that reads nothing, to see what the path names; then the file itself,
    // which must be the same regular file. A FIFO or a device is never opened for reading.
    UniqueFd handle(openBeneathOnce(folder, relative, O_PATH | O_CLOEXEC, resolution));
    if (!handle) {
        return {std::nullopt, errno == EXDEV || errno == ELOOP};
    }
    struct stat seen {};
    if (::fstat(handle.get(), &seen) != 0 || !S_ISREG(seen.st_mode)) {
        return {};
    }
    // O_NONBLOCK: should a FIFO take the file's place meanwhile, it can't hold up the main loop.
    UniqueFd fd(openBeneathOnce(folder, relative, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                                resolution));
    struct stat info {};
    if (!fd || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_dev != seen.st_dev || info.st_ino != seen.st_ino) {
        return {};
    }
    return {ServedFile(std::move(fd), static_cast<std::int64_t>(info.st_size)), false};
}

std::optional<platform::ByteSlice> ServedFile::mappedBytes(std::size_t offset,
                                                           std::size_t length) const {
    if (length == 0) {
        return platform::ByteSlice{};
    }
    auto mapped = MappedFile::map(fd_.get(), static_cast<std::size_t>(size_));
    if (!mapped || offset + length > mapped->size()) {
        return std::nullopt;
    }
    return platform::ByteSlice{mapped, offset, length};
}

}  // namespace qm
