// The Range header comes straight from the page; a file's length comes from the disk.
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

#include "FuzzCheck.h"
#include "scheme/ByteRange.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using qm::fuzz::require;
    if (size < 8) {
        return 0;
    }
    std::uint64_t raw = 0;
    std::memcpy(&raw, data, sizeof raw);
    // A file's length is never negative, so the sign bit is dropped rather than tried.
    auto length = static_cast<std::int64_t>(raw & std::numeric_limits<std::int64_t>::max());
    std::string_view header(reinterpret_cast<const char*>(data + 8), size - 8);

    auto range = qm::ByteRange::parse(header, length);
    if (range) {
        require(length > 0, "a range of an empty file");
        require(0 <= range->start, "range starts before the file");
        require(range->start < range->end, "empty or reversed range");
        require(range->end <= length, "range ends after the file");
    }
    return 0;
}
