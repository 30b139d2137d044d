/*
 * Creates folders and replaces files, turning errno into a readable failure. The temporary file
 * sits beside its target because rename() can't cross file systems, and it is flushed first so
 * that the new name doesn't appear before its bytes are on disk. Failures after it is created
 * remove it again.
 */
#include "updates/engine/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "updates/engine/UniqueFd.h"

namespace qm::updates {

namespace {

Failure systemFailure(const std::string& what, const std::string& path, int error) {
    return {"couldn't " + what + " " + path + ": " + std::strerror(error)};
}

}  // namespace

Status AtomicFile::makeFolders(const std::string& path) {
    std::string partial;
    for (const auto& part : std::filesystem::path(path)) {
        // "/a/b" is tried as "/", "/a" and "/a/b"; the ones already there answer EEXIST and are
        // passed over.
        partial = (std::filesystem::path(partial) / part).string();
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
            return systemFailure("make the folder", partial, errno);
        }
    }
    return ok();
}

Status AtomicFile::write(const std::string& path, std::string_view bytes) {
    std::string temporary = path + ".XXXXXX";
    // mkostemp() writes the chosen name over the X's, so temporary holds the real path from here
    // on.
    UniqueFd file(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!file) {
        return systemFailure("write", path, errno);
    }
    const char* next = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        ssize_t written = ::write(file.get(), next, left);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            // Saved first, because unlink() may change errno.
            int error = errno;
            ::unlink(temporary.c_str());
            return systemFailure("write", temporary, error);
        }
        next += written;
        left -= static_cast<std::size_t>(written);
    }
    if (::fsync(file.get()) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        return systemFailure("write", path, error);
    }
    // The rename itself lives in the folder; flush that too.
    UniqueFd folder(::open(std::filesystem::path(path).parent_path().c_str(),
                           O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder) {
        ::fsync(folder.get());
    }
    return ok();
}

}  // namespace qm::updates
