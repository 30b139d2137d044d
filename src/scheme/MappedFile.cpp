#include "scheme/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

std::shared_ptr<const MappedFile> MappedFile::open(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return nullptr;
    }
    struct stat info {};
    void* address = nullptr;
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    auto size = ok ? static_cast<std::size_t>(info.st_size) : 0;
    if (ok && size > 0) {
        address = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        ok = address != MAP_FAILED;
    }
    ::close(fd);
    if (!ok) {
        return nullptr;
    }
    return std::shared_ptr<const MappedFile>(new MappedFile(address, size));
}

MappedFile::~MappedFile() {
    if (address_ != nullptr) {
        ::munmap(address_, size_);
    }
}

}  // namespace qm
