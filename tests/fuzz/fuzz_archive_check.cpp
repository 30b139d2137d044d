// An update archive is read whole before a byte of it is written: any bad entry, even the
// last, refuses it. The input is the archive's bytes (tar, plain, gzip or xz).
#include <archive.h>
#include <archive_entry.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ArchivePaths.h"
#include "FuzzCheck.h"
#include "updates/engine/ArchiveExtractor.h"

namespace {

using qm::fuzz::linkInside;
using qm::fuzz::nameInside;
using qm::fuzz::namesIn;
using qm::fuzz::require;
using qm::updates::ArchiveExtractor;

// The extractor reads archives from a path; one in memory has one under /proc.
class MemoryFile {
  public:
    MemoryFile() : fd_(::memfd_create("fuzz-archive", MFD_CLOEXEC)) {
        require(fd_ >= 0, "no memory file");
    }

    // The path of a file holding exactly these bytes.
    std::string hold(const std::uint8_t* data, std::size_t size) {
        bool written = ::ftruncate(fd_, 0) == 0 &&
                       (size == 0 || ::pwrite(fd_, data, size, 0) == static_cast<ssize_t>(size));
        require(written, "the memory file cannot be written");
        return "/proc/self/fd/" + std::to_string(fd_);
    }

  private:
    int fd_;
};

struct ReaderDeleter {
    void operator()(archive* reader) const { archive_read_free(reader); }
};

// Reads the accepted archive again, here from memory, and checks every entry on its own terms.
void checkEveryEntry(const std::uint8_t* data, std::size_t size) {
    std::unique_ptr<archive, ReaderDeleter> reader(archive_read_new());
    archive_read_support_format_tar(reader.get());
    archive_read_support_filter_gzip(reader.get());
    archive_read_support_filter_xz(reader.get());
    require(archive_read_open_memory(reader.get(), data, size) == ARCHIVE_OK,
            "an accepted archive cannot be opened");
    archive_entry* entry = nullptr;
    int status = ARCHIVE_OK;
    std::size_t entries = 0;
    while ((status = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK) {
        ++entries;
        const char* pathname = archive_entry_pathname(entry);
        std::string_view name = pathname != nullptr ? pathname : "";
        require(nameInside(name), "an accepted entry lands outside");
        require(archive_entry_hardlink(entry) == nullptr, "an accepted hard link");
        auto type = archive_entry_filetype(entry);
        require(type == AE_IFREG || type == AE_IFDIR || type == AE_IFLNK,
                "an accepted entry that is no file, folder or link");
        if (namesIn(name).empty()) {
            require(type == AE_IFDIR, "the top entry is not a folder");
        }
        if (type == AE_IFLNK) {
            const char* target = archive_entry_symlink(entry);
            require(linkInside(name, target != nullptr ? target : ""),
                    "an accepted link leads out");
        }
    }
    require(status == ARCHIVE_EOF, "an accepted archive is damaged");
    require(entries > 0, "an empty archive accepted");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static MemoryFile file;
    std::string path = file.hold(data, size);

    // The staging folder is the archive file itself, which is no folder: an archive the first
    // pass accepts stops at once when the second pass opens it, and nothing is ever written.
    auto result = ArchiveExtractor::extract(path, path);
    require(!result, "an archive was unpacked into a file");
    require(!result.error().empty(), "a refusal without a reason");
    if (result.error().starts_with("couldn't open the staging folder")) {
        checkEveryEntry(data, size);
    }
    return 0;
}
