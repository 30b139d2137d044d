/*
 * Turns the text of a Range header into offsets that lie within a file of known length. The header
 * is split at its one dash, and the three forms (both ends, start only, suffix length) are each
 * brought to an inclusive first and last byte. Only the final step makes the range half-open.
 */
#include "scheme/ByteRange.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace qm {

namespace {

// A whole decimal number that fits 64 bits: an optional "+", then digits, nothing else.
std::optional<std::int64_t> number(std::string_view piece) {
    if (!piece.empty() && piece.front() == '+') {
        piece.remove_prefix(1);
    }
    if (piece.empty() ||
        !std::all_of(piece.begin(), piece.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    // Digits alone can still overflow: 9223372036854775808 is one too many for 64 bits and gives
    // nothing.
    if (error != std::errc{} || end != piece.data() + piece.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<ByteRange> ByteRange::parse(std::string_view header, std::int64_t length) {
    constexpr std::string_view prefix = "bytes=";
    // An empty file has no byte to send; a negative length is no file at all.
    if (length <= 0 || !header.starts_with(prefix) || header.find(',') != std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view ranges = header.substr(prefix.size());
    std::size_t dash = ranges.find('-');
    if (dash == std::string_view::npos || ranges.find('-', dash + 1) != std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view first = ranges.substr(0, dash);
    std::string_view second = ranges.substr(dash + 1);

    std::int64_t start = 0;
    std::int64_t last = 0;
    if (first.empty()) {
        auto suffix = number(second);
        if (!suffix || *suffix <= 0) {
            return std::nullopt;
        }
        // A suffix longer than the file means all of it: "bytes=-500" starts at 500 in 1000 bytes,
        // but at 0 in 200.
        start = std::max<std::int64_t>(0, length - *suffix);
        last = length - 1;
    } else {
        auto from = number(first);
        if (!from) {
            return std::nullopt;
        }
        start = *from;
        auto to = number(second);
        // The end is clamped to the file: "bytes=100-999" of 500 bytes gives last 499, as does
        // "bytes=100-".
        last = to ? std::min(*to, length - 1) : length - 1;
    }
    // For "bytes=500-" of 500 bytes, start is 500 and last 499, so nothing is left.
    if (last < start || start >= length) {
        return std::nullopt;
    }
    return ByteRange{start, last + 1};
}

}  // namespace qm
