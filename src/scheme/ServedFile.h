#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "common/UniqueFd.h"
#include "platform/Bytes.h"

namespace qm {

// A regular file opened to answer one request, and the two ways its bytes are handed on.
class ServedFile {
  public:
    // How the bytes of a served file reach the web view.
    enum class Access {
        // Mapped once and handed on as slices, without a copy, so a small range of a large file
        // costs what the range costs. For the application's own files, which nobody changes.
        Map,
        // Only the bytes asked for are read. For a folder that changes while it is served (a
        // developer's working copy): truncating a mapped file would end the program with SIGBUS
        // when the web view reads past the new end.
        Read,
    };

    // Absent unless the path names a regular file that can be opened for reading.
    static std::optional<ServedFile> open(const std::string& path);

    std::int64_t size() const { return size_; }

    // The bytes [offset, offset + length) of the file. Null when they can't all be had (the
    // file was cut short meanwhile). An empty range gives an empty slice.
    std::optional<platform::ByteSlice> bytes(Access access, std::size_t offset,
                                             std::size_t length) const;

  private:
    ServedFile(UniqueFd fd, std::int64_t size) : fd_(std::move(fd)), size_(size) {}

    UniqueFd fd_;
    std::int64_t size_ = 0;
};

}  // namespace qm
