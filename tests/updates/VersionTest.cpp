/*
 * Pins down how Version reads and orders dotted numbers, through a table of compared pairs and a
 * list of texts that parse must refuse.
 */
#include <gtest/gtest.h>

#include "updates/engine/Version.h"

namespace qm::updates {
namespace {

TEST(Versions, CompareNumericallyPartByPart) {
    struct Case {
        const char* left;
        const char* right;
        int order;  // the sign of left <=> right
    } cases[] = {
        {"1.10", "1.9", 1},
        {"1.0", "1.0.0", 0},
        {"1", "1.0.0.0", 0},
        {"2", "1.99.99.99", 1},
        {"1.2.3.4", "1.2.3.5", -1},
        {"01.2", "1.2", 0},
        {"0.1", "0", 1},
        {"999999999999999999", "999999999999999998", 1},
        {"3.0.1", "3.1", -1},
    };
    for (const Case& c : cases) {
        auto left = Version::parse(c.left);
        auto right = Version::parse(c.right);
        ASSERT_TRUE(left && right) << c.left << " / " << c.right;
        auto order = *left <=> *right;
        // An ordering compares only with a literal zero, so it is folded to the table's int:
        // "1.10" against "1.9" is greater and gives 1.
        int sign = order < 0 ? -1 : order > 0 ? 1 : 0;
        EXPECT_EQ(sign, c.order) << c.left << " <=> " << c.right;
        EXPECT_EQ(*left == *right, c.order == 0) << c.left << " == " << c.right;
    }
}

TEST(Versions, AnythingButOneToFourDotSeparatedNumbersIsMalformed) {
    // The last text has nineteen digits and must fail, while the eighteen-digit parts in the table
    // above must parse.
    for (const char* text : {"", ".", "1.", ".1", "1..2", "1.2.3.4.5", "-1", "+1", "1.a", "1 ",
                             " 1", "1,2", "v1", "1.2-beta", "1e3", "0x10", "1234567890123456789"}) {
        EXPECT_FALSE(Version::parse(text)) << '"' << text << '"';
    }
    // Leading zeros do not affect the order, yet text() keeps them.
    EXPECT_EQ(Version::parse("1.02")->text(), "1.02");
}

}  // namespace
}  // namespace qm::updates
