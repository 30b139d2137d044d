#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qm {

// A half-open byte range [start, end) of a file, never empty.
struct ByteRange {
    std::int64_t start = 0;
    std::int64_t end = 0;

    // Reads a single "bytes=" range against a file of `length` bytes. Anything malformed,
    // unsatisfiable or asking for several ranges gives nothing, so the whole file is sent.
    static std::optional<ByteRange> parse(std::string_view header, std::int64_t length);

    std::int64_t length() const { return end - start; }
    bool operator==(const ByteRange&) const = default;
};

}  // namespace qm
