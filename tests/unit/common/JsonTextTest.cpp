/*
 * Probes JsonText::parse at its edges: nesting depth, number range, malformed text and lone
 * surrogate escapes. A refusal is an empty optional, so accepted and refused inputs can share one
 * table. The deepest inputs would overflow the stack of a parser that recursed once per level,
 * which would crash the run and not merely fail a check.
 */
#include "common/JsonText.h"

#include <string>

#include <gtest/gtest.h>

namespace qm {
namespace {

using nlohmann::json;

std::string nested(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

TEST(JsonText, NestingBeyondTheLimitIsRefusedWithoutRecursion) {
    EXPECT_TRUE(JsonText::parse(nested(JsonText::maxDepth)).has_value());
    EXPECT_FALSE(JsonText::parse(nested(JsonText::maxDepth + 1)).has_value());
    // Objects count the same as arrays, and a deep value inside an object is found too.
    std::string objects;
    // The <= makes maxDepth + 1 objects, one too many; the innermost 1 adds no level.
    for (std::size_t i = 0; i <= JsonText::maxDepth; ++i) {
        objects += R"({"a":)";
    }
    objects += "1" + std::string(JsonText::maxDepth + 1, '}');
    EXPECT_FALSE(JsonText::parse(objects).has_value());
    EXPECT_FALSE(JsonText::parse(R"({"type":"x","payload":)" + nested(100000) + "}").has_value());
    // A million levels, and unbalanced: still no stack overflow.
    EXPECT_FALSE(JsonText::parse(std::string(1000000, '[')).has_value());
}

TEST(JsonText, ReadsWhatJsonHoldsAndRefusesTheRest) {
    struct Case {
        std::string text;
        std::optional<json> expected;
    } cases[] = {
        {R"({"type":"log","payload":[1,true,null]})",
         json{{"type", "log"}, {"payload", {1, true, nullptr}}}},
        {"-0", json(-0.0)},
        {"18446744073709551616", json(18446744073709551616.0)},
        {"18446744073709551615", json(18446744073709551615ull)},
        {"1e400", std::nullopt},
        {"", std::nullopt},
        {"{", std::nullopt},
        {"{\"a\":1} trailing", std::nullopt},
        {"\"caf\xe9\"", std::nullopt},
    };
    for (const Case& c : cases) {
        // 2^64 - 1 fits an unsigned 64-bit integer and 2^64 is read as a double, while 1e400
        // exceeds a double and is refused.
        EXPECT_EQ(JsonText::parse(c.text), c.expected) << c.text;
    }
}

TEST(JsonText, LoneSurrogatesAreReplacedOnlyWhereAskedFor) {
    using enum JsonText::LoneSurrogates;
    struct Case {
        std::string text;
        std::string replaced;
    } cases[] = {
        {R"("\ud800")", "\xef\xbf\xbd"},
        {R"("a\udc00b")",
         "a\xef\xbf\xbd"
         "b"},
        {R"("\ud800\ud800\udc00")", "\xef\xbf\xbd\xf0\x90\x80\x80"},
        {R"("\udbff")", "\xef\xbf\xbd"},
        // A pair is one character; an escaped backslash before "u" is no escape at all.
        {R"("\ud83d\ude00")", "\xf0\x9f\x98\x80"},
        {R"("\\ud800")", "\\ud800"},
        {R"("\u00e9")", "\xc3\xa9"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JsonText::parse(c.text, Replace), json(c.replaced)) << c.text;
    }
    EXPECT_FALSE(JsonText::parse(R"("\ud800")", Refuse).has_value());
    EXPECT_EQ(JsonText::parse(R"("\ud83d\ude00")", Refuse), json("\xf0\x9f\x98\x80"));
}

}  // namespace
}  // namespace qm
