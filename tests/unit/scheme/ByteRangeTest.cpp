/*
 * Parses Range header values against a file size and compares them with half-open ranges, so
 * "bytes=0-99" gives {0, 100}, and a value with no usable range gives an empty optional.
 */
#include "scheme/ByteRange.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace qm {
namespace {

struct RangeCase {
    std::string header;
    std::optional<ByteRange> expected;
};

TEST(ByteRange, ReadsOneRangeAgainstAThousandByteFile) {
    // More than 2^64 - 1, which has twenty digits too. As an end it is cut to the file size, 1000;
    // as a start it lies past the file and gives no range.
    const std::string twentyNines(20, '9');
    const RangeCase cases[] = {
        {"bytes=0-99", ByteRange{0, 100}},
        {"bytes=0-0", ByteRange{0, 1}},
        {"bytes=0-", ByteRange{0, 1000}},
        {"bytes=900-", ByteRange{900, 1000}},
        {"bytes=-100", ByteRange{900, 1000}},
        {"bytes=-5000", ByteRange{0, 1000}},
        {"bytes=990-2000", ByteRange{990, 1000}},
        {"bytes=500-abc", ByteRange{500, 1000}},
        {"bytes=0-" + twentyNines, ByteRange{0, 1000}},
        {"bytes=+5-+9", ByteRange{5, 10}},
        {"bytes=1000-", std::nullopt},
        {"bytes=1000-1100", std::nullopt},
        {"bytes=5-2", std::nullopt},
        {"bytes=-0", std::nullopt},
        {"bytes=-", std::nullopt},
        {"bytes=", std::nullopt},
        {"bytes=abc", std::nullopt},
        {"bytes=1-2-3", std::nullopt},
        {"bytes=0-1,5-6", std::nullopt},
        {"Bytes=0-1", std::nullopt},
        {"bytes= 0-1", std::nullopt},
        {"items=0-1", std::nullopt},
        {"bytes=0 -1", std::nullopt},
        {"bytes=" + twentyNines + "-", std::nullopt},
    };
    for (const auto& c : cases) {
        // A suffix longer than the file, -5000, starts at 0, and an end that is no number, as in
        // 500-abc, counts as left out.
        EXPECT_EQ(ByteRange::parse(c.header, 1000), c.expected) << '"' << c.header << '"';
    }
}

// With size 0 even byte 0 and the last byte lie outside the file.
TEST(ByteRange, AnEmptyFileHasNoRange) {
    for (const char* header : {"bytes=0-", "bytes=0-0", "bytes=-1", "bytes=-100", "bytes=0-99"}) {
        EXPECT_EQ(ByteRange::parse(header, 0), std::nullopt) << header;
    }
}

}  // namespace
}  // namespace qm
