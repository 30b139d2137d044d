#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/Bytes.h"

namespace qm {

// A file mapped read-only into memory. Slices of it are handed on without copying.
class MappedFile final : public platform::Bytes {
  public:
    // Maps `size` bytes of the open file; null when it can't be mapped or is empty.
    static std::shared_ptr<const MappedFile> map(int fd, std::size_t size);

    ~MappedFile() override;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const std::uint8_t* data() const override { return static_cast<const std::uint8_t*>(address_); }
    std::size_t size() const override { return size_; }

  private:
    MappedFile(void* address, std::size_t size) : address_(address), size_(size) {}

    void* address_;
    std::size_t size_;
};

}  // namespace qm
