/*
 * Maps an open file for reading and unmaps it when its last owner lets go.
 */
#include "scheme/MappedFile.h"

#include <sys/mman.h>

namespace qm {

std::shared_ptr<const MappedFile> MappedFile::map(int fd, std::size_t size) {
    if (size == 0) {
        return nullptr;
    }
    // The mapping stays valid after fd is closed.
    void* address = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (address == MAP_FAILED) {
        return nullptr;
    }
    return std::shared_ptr<const MappedFile>(new MappedFile(address, size));
}

MappedFile::~MappedFile() {
    ::munmap(address_, size_);
}

}  // namespace qm
