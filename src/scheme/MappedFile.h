#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Bytes.h"

namespace qm {

// A regular file mapped read-only into memory. Slices of it are handed on without copying,
// so a small range of a large file costs what the range costs.
class MappedFile final : public platform::Bytes {
  public:
    // Null when the path is not a readable regular file.
    static std::shared_ptr<const MappedFile> open(const std::string& path);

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
