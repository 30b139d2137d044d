#include "support/DiskFault.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace qm::updates::test {
namespace {

struct Fault {
    DiskFault::Call call;
    std::string pathPart;
    int error;
    int allowed;
};

// The engine's worker thread writes while the test thread waits.
std::mutex faultLock;
std::optional<Fault> fault;

bool matches(const char* path, const std::string& part) {
    return path != nullptr && std::string_view(path).find(part) != std::string_view::npos;
}

}  // namespace

DiskFault::DiskFault(Call call, std::string pathPart, int error, int allowed) {
    std::lock_guard<std::mutex> hold(faultLock);
    fault = Fault{call, std::move(pathPart), error, allowed};
}

DiskFault::~DiskFault() {
    std::lock_guard<std::mutex> hold(faultLock);
    fault.reset();
}

int DiskFault::failure(Call call, const char* path, const char* otherPath) {
    std::lock_guard<std::mutex> hold(faultLock);
    if (!fault || fault->call != call ||
        !(matches(path, fault->pathPart) || matches(otherPath, fault->pathPart))) {
        return 0;
    }
    if (fault->allowed > 0) {
        --fault->allowed;
        return 0;
    }
    return fault->error;
}

int DiskFault::failureOnFd(Call call, int fd) {
    {
        std::lock_guard<std::mutex> hold(faultLock);
        if (!fault || fault->call != call) {
            return 0;
        }
    }
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[PATH_MAX];
    ssize_t length = ::readlink(link, path, sizeof path - 1);
    if (length <= 0) {
        return 0;
    }
    path[length] = '\0';
    return failure(call, path);
}

}  // namespace qm::updates::test

// Defined in the test program, these take the place of the C library's for the engine and the
// libraries it uses (libarchive writes through write): the engine's own code is what runs,
// only the disk's answer is made up.
using qm::updates::test::DiskFault;

extern "C" ssize_t write(int fd, const void* bytes, size_t size) {
    if (int error = DiskFault::failureOnFd(DiskFault::Call::Write, fd); error != 0) {
        errno = error;
        return -1;
    }
    return ::syscall(SYS_write, fd, bytes, size);
}

extern "C" int fsync(int fd) {
    if (int error = DiskFault::failureOnFd(DiskFault::Call::Fsync, fd); error != 0) {
        errno = error;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace {

// The path a name relative to a folder handle stands for, as the renames below are asked by it.
std::string pathAt(int folder, const char* name) {
    if (name == nullptr || name[0] == '/' || folder == AT_FDCWD) {
        return name != nullptr ? name : "";
    }
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", folder);
    char path[PATH_MAX];
    ssize_t length = ::readlink(link, path, sizeof path - 1);
    if (length <= 0) {
        return name;
    }
    return std::string(path, static_cast<std::size_t>(length)) + "/" + name;
}

}  // namespace

// Files written relative to a folder handle are renamed into place with renameat.
extern "C" int renameat(int oldFolder, const char* oldPath, int newFolder,
                        const char* newPath) noexcept {
    std::string from = pathAt(oldFolder, oldPath);
    std::string to = pathAt(newFolder, newPath);
    if (int error = DiskFault::failure(DiskFault::Call::Rename, from.c_str(), to.c_str());
        error != 0) {
        errno = error;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_renameat2, oldFolder, oldPath, newFolder, newPath, 0));
}

extern "C" int rename(const char* oldPath, const char* newPath) noexcept {
    if (int error = DiskFault::failure(DiskFault::Call::Rename, oldPath, newPath); error != 0) {
        errno = error;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, oldPath, AT_FDCWD, newPath, 0));
}
