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
#include <random>
#include <string>
#include <vector>

#include "common/SystemError.h"
#include "common/TextFile.h"
#include "common/Texts.h"
#include "common/UniqueFd.h"

namespace qm {

namespace {

enum class Step { Write, MakeFolder };

Failure systemFailure(Step step, const std::string& path, int error) {
    Failure reason =
        SystemError::describe(error, std::filesystem::path(path).parent_path().string());
    if (step == Step::MakeFolder) {
        return Failure(translatable("couldn't make the folder %s: %s"), {path, reason});
    }
    return Failure(translatable("couldn't write %s: %s"), {path, reason});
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

// The longest chain of links followed, as the kernel's own limit.
constexpr int maxLinks = 40;

// Where a write goes: a folder, held open so no later change of the path can move it, and a
// name in it that is no link to follow.
struct Place {
    UniqueFd folder;
    std::string name;
};

UniqueFd openFolder(int at, const char* name) {
    return UniqueFd(::openat(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// A device or a FIFO takes the bytes as they come. Opened without blocking, so a FIFO nobody
// reads fails at once (ENXIO) instead of holding up the caller.
Status writeDirectly(const Place& place, const std::string& path, std::string_view bytes) {
    UniqueFd file(::openat(place.folder.get(), place.name.c_str(),
                           O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
    if (!file) {
        return systemFailure(Step::Write, path, errno);
    }
    int flags = ::fcntl(file.get(), F_GETFL);
    if (flags >= 0) {
        ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK);
    }
    if (int error = writeAll(file.get(), bytes); error != 0) {
        return systemFailure(Step::Write, path, error);
    }
    return ok();
}

// A temporary file of a new name beside the place, made by this call alone.
UniqueFd temporaryBeside(const Place& place, std::string& name) {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = place.name + "." + std::to_string(random() % 1000000000u) + ".tmp";
        UniqueFd file(::openat(place.folder.get(), name.c_str(),
                               O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (file || errno != EEXIST) {
            return file;
        }
    }
    return UniqueFd();
}

// The kernel's rule for following a link (fs.protected_symlinks): in a sticky folder that
// everyone may write to (/tmp), only a link of the follower's own or of the folder's owner.
// The kernel keeps it for the last link of a path; here it holds for every link, a linked
// folder too, since any of them can choose where the bytes go.
bool mayFollow(int folder, const struct stat& link) {
    struct stat info {};
    if (::fstat(folder, &info) != 0) {
        return false;
    }
    bool shared = (info.st_mode & S_ISVTX) != 0 && (info.st_mode & S_IWOTH) != 0;
    return !shared || link.st_uid == ::geteuid() || link.st_uid == info.st_uid;
}

// Walks the path one name at a time from a folder handle to the next, reading each link and
// going on from its target, so that what is checked is what is written: no link is followed
// behind the rule's back, and no change of the path while it is walked leads elsewhere.
Result<Place> resolve(const std::string& path, bool& refused) {
    std::vector<std::string> left;  // the names still to walk, the next one last
    auto push = [&left](const std::string& text) {
        std::vector<std::string> names;
        for (const auto& part : std::filesystem::path(text)) {
            std::string name = part.string();
            if (!name.empty() && name != "/" && name != ".") {
                names.push_back(name);
            }
        }
        left.insert(left.end(), names.rbegin(), names.rend());
    };
    if (path.empty()) {
        return systemFailure(Step::Write, path, ENOENT);
    }
    if (path.back() == '/') {
        return systemFailure(Step::Write, path, EISDIR);
    }
    UniqueFd folder = openFolder(AT_FDCWD, path.front() == '/' ? "/" : ".");
    push(path);
    int links = 0;
    while (!left.empty()) {
        std::string name = std::move(left.back());
        left.pop_back();
        bool last = left.empty();
        if (!folder) {
            return systemFailure(Step::Write, path, errno);
        }
        if (name == "..") {
            if (last) {
                return systemFailure(Step::Write, path, EISDIR);
            }
            folder = openFolder(folder.get(), "..");
            continue;
        }
        struct stat entry {};
        if (::fstatat(folder.get(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
            if (last && errno == ENOENT) {
                return Place{std::move(folder), name};  // a new file
            }
            return systemFailure(Step::Write, path, errno);
        }
        if (!S_ISLNK(entry.st_mode)) {
            if (last) {
                return Place{std::move(folder), name};
            }
            folder = openFolder(folder.get(), name.c_str());
            continue;
        }
        if (!mayFollow(folder.get(), entry)) {
            refused = true;
            return Failure(translatable("couldn't write %s: the link %s on its way is another "
                                        "user's, in a folder everyone may write to"),
                           {path, name});
        }
        if (++links > maxLinks) {
            return systemFailure(Step::Write, path, ELOOP);
        }
        std::string target(PATH_MAX, '\0');
        ssize_t length = ::readlinkat(folder.get(), name.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) {
            return systemFailure(Step::Write, path, length < 0 ? errno : ENAMETOOLONG);
        }
        target.resize(static_cast<std::size_t>(length));
        if (target.front() == '/') {
            folder = openFolder(AT_FDCWD, "/");
        }
        if (target.back() == '/' && last) {
            return systemFailure(Step::Write, path, EISDIR);
        }
        push(target);
    }
    return systemFailure(Step::Write, path, EISDIR);  // the path named a folder: "/" or "."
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
            return systemFailure(Step::MakeFolder, partial, errno);
        }
    }
    return ok();
}

Status AtomicFile::write(const std::string& path, std::string_view bytes, mode_t newFileMode,
                         bool* refused) {
    bool refusedHere = false;
    Result<Place> place = resolve(path, refusedHere);
    if (refused != nullptr) {
        *refused = refusedHere;
    }
    if (!place) {
        return place.failure();
    }
    int folder = place->folder.get();
    const char* name = place->name.c_str();
    mode_t mode = newFileMode & ~creationMask();
    struct stat existing {};
    if (::fstatat(folder, name, &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(existing.st_mode)) {
            return systemFailure(Step::Write, path, EISDIR);
        }
        if (S_ISLNK(existing.st_mode)) {
            // A link put there since the path was walked: nothing is followed now.
            if (refused != nullptr) {
                *refused = true;
            }
            return Failure(translatable("couldn't write %s: it changed while it was written"),
                           {path});
        }
        if (!S_ISREG(existing.st_mode)) {
            return writeDirectly(*place, path, bytes);
        }
        // Its permissions stay, but never a set-user-ID, set-group-ID or sticky bit: the new
        // bytes are not the program that was trusted with them.
        mode = existing.st_mode & 0777;
    }

    std::string temporary;
    UniqueFd file = temporaryBeside(*place, temporary);
    if (!file) {
        return systemFailure(Step::Write, path, errno);
    }
    int error = writeAll(file.get(), bytes);
    // The rename replaces the name in the folder held open, whatever stands there by then: a
    // link is replaced, never followed.
    if (error == 0 && (::fchmod(file.get(), mode) != 0 || ::fsync(file.get()) != 0 ||
                       ::renameat(folder, temporary.c_str(), folder, name) != 0)) {
        error = errno;
    }
    if (error != 0) {
        ::unlinkat(folder, temporary.c_str(), 0);
        return systemFailure(Step::Write, path, error);
    }
    // The rename itself lives in the folder; flush that too.
    UniqueFd directory(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory) {
        ::fsync(directory.get());
    }
    return ok();
}

}  // namespace qm
