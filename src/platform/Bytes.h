#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace qm::platform {

// Read-only bytes that stay valid while a reference is held (a mapped file, say).
class Bytes {
  public:
    virtual ~Bytes() = default;
    virtual const std::uint8_t* data() const = 0;
    virtual std::size_t size() const = 0;
};

// A window into Bytes, handed on without copying.
struct ByteSlice {
    std::shared_ptr<const Bytes> bytes;  // may be null for an empty slice
    std::size_t offset = 0;
    std::size_t length = 0;

    const std::uint8_t* data() const { return bytes ? bytes->data() + offset : nullptr; }
};

}  // namespace qm::platform
