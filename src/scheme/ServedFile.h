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
        // The open file itself is handed on and read a piece at a time as the web view wants
        // it. For a folder that changes while it is served (a developer's working copy):
        // truncating a mapped file would end the program with SIGBUS when the web view reads
        // past the new end, and reading a whole large file at once costs its size in memory.
        Read,
    };

    // What opening a request's file gave: the file, or why there is none.
    struct Opening;

    // The file at `relative` beneath the folder open as `folder`, opened in one step that
    // never leaves it: no "..", absolute link or link leading out of the folder is followed,
    // nor a /proc link, so what was checked is what is read. Only a regular file is opened for
    // reading; a device or a FIFO never is.
    // The kernel resolves the path (openat2) where it can; the walk, which follows no link at
    // all, stands in where it can't.
    enum class Resolution { Kernel, Walk };
    static Opening openBeneath(int folder, const std::string& relative,
                               Resolution resolution = Resolution::Kernel);

    std::int64_t size() const { return size_; }

    // The bytes [offset, offset + length) of the file, as a slice of its mapping. Null when
    // they can't all be had (the file was cut short meanwhile). An empty range gives an empty
    // slice.
    std::optional<platform::ByteSlice> mappedBytes(std::size_t offset, std::size_t length) const;

    // The open file itself, for whoever reads it from here on.
    UniqueFd takeDescriptor() && { return std::move(fd_); }

  private:
    ServedFile(UniqueFd fd, std::int64_t size) : fd_(std::move(fd)), size_(size) {}

    UniqueFd fd_;
    std::int64_t size_ = 0;
};

struct ServedFile::Opening {
    std::optional<ServedFile> file;
    // The path leads out of the folder (through a link); otherwise there is no such file.
    bool outside = false;
};

}  // namespace qm
