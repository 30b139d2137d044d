#include "common/TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "common/Text.h"
#include "common/UniqueFd.h"

namespace qm {

std::optional<std::string> TextFile::read(const std::string& path, std::size_t limit) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer. O_NOCTTY: a
    // terminal device named by mistake must not become ours.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd) {
        return std::nullopt;
    }
    return read(fd.get(), limit);
}

std::optional<std::string> TextFile::read(int fd, std::size_t limit) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
        static_cast<std::size_t>(info.st_size) > limit) {
        return std::nullopt;
    }
    try {
        std::string contents;
        contents.reserve(static_cast<std::size_t>(info.st_size));
        // The file may grow while it is read: one byte past the limit is enough to know.
        char buffer[64 * 1024];
        for (;;) {
            ssize_t count = ::read(fd, buffer, sizeof buffer);
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count < 0) {
                return std::nullopt;
            }
            if (count == 0) {
                break;
            }
            contents.append(buffer, static_cast<std::size_t>(count));
            if (contents.size() > limit) {
                return std::nullopt;
            }
        }
        if (!text::isValidUtf8(contents)) {
            return std::nullopt;
        }
        return contents;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

}  // namespace qm
