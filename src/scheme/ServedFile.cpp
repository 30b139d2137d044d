#include "scheme/ServedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <vector>

#include "scheme/MappedFile.h"

namespace qm {

namespace {

// Bytes read into memory of their own.
class ReadBytes final : public platform::Bytes {
  public:
    explicit ReadBytes(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    const std::uint8_t* data() const override { return bytes_.data(); }
    std::size_t size() const override { return bytes_.size(); }

  private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace

std::optional<ServedFile> ServedFile::open(const std::string& path) {
    // O_NONBLOCK: a FIFO placed among the game's files must not hold up the main loop.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat info {};
    if (!fd || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return ServedFile(std::move(fd), static_cast<std::int64_t>(info.st_size));
}

std::optional<platform::ByteSlice> ServedFile::bytes(Access access, std::size_t offset,
                                                     std::size_t length) const {
    if (length == 0) {
        return platform::ByteSlice{};
    }
    if (access == Access::Map) {
        auto mapped = MappedFile::map(fd_.get(), static_cast<std::size_t>(size_));
        if (!mapped || offset + length > mapped->size()) {
            return std::nullopt;
        }
        return platform::ByteSlice{mapped, offset, length};
    }
    try {
        std::vector<std::uint8_t> buffer(length);
        std::size_t done = 0;
        while (done < length) {
            ssize_t count = ::pread(fd_.get(), buffer.data() + done, length - done,
                                    static_cast<off_t>(offset + done));
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count <= 0) {
                return std::nullopt;  // an error, or the file got shorter since it was opened
            }
            done += static_cast<std::size_t>(count);
        }
        return platform::ByteSlice{std::make_shared<ReadBytes>(std::move(buffer)), 0, length};
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

}  // namespace qm
