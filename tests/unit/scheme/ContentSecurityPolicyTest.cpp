/*
 * Pins down the policy text that forOrigins builds from a list of extra origins, and the rule
 * isOrigin uses to tell an origin from other text. Whole strings are compared, so source order,
 * quoting and separators are part of the contract.
 */
#include "scheme/ContentSecurityPolicy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

TEST(ContentSecurityPolicy, OnlyTheGamesOwnSourcesAndItsDeclaredOrigins) {
    // With no extra origins both directives still name the game's own three schemes. Accepted
    // origins go after blob: in both, in the order given, and before the quoted keywords in
    // default-src.
    EXPECT_EQ(ContentSecurityPolicy::forOrigins({}),
              "default-src game: data: blob: 'unsafe-inline' 'unsafe-eval' 'wasm-unsafe-eval'; "
              "form-action game: data: blob:");
    // What isn't an origin never reaches the header: it could add sources or directives.
    EXPECT_EQ(
        ContentSecurityPolicy::forOrigins(
            {"https://api.example.com", "*", "http://x; script-src *", "http://127.0.0.1:8080"}),
        "default-src game: data: blob: https://api.example.com http://127.0.0.1:8080 "
        "'unsafe-inline' 'unsafe-eval' 'wasm-unsafe-eval'; "
        "form-action game: data: blob: https://api.example.com http://127.0.0.1:8080");
}

TEST(ContentSecurityPolicy, AnOriginIsASchemeAHostAndAPortOnly) {
    // IPv6 hosts need their brackets, and the port may be left out.
    for (const char* origin :
         {"https://api.example.com", "http://127.0.0.1:8080", "wss://play.example.org:443",
          "ws://localhost", "http://[::1]:9000", "https://[2001:db8::1]", "http://a-b.example"}) {
        EXPECT_TRUE(ContentSecurityPolicy::isOrigin(origin)) << origin;
    }
    // The near misses matter most: a lone trailing slash, an upper-case scheme and an empty port
    // are refused, and 65536 is one past the largest port.
    for (const char* text : {"",
                             "*",
                             "https://",
                             "https://*.example.com",
                             "https://example.com/",
                             "example.com",
                             "https://example.com/path",
                             "ftp://example.com",
                             "https://example.com:",
                             "https://a:0",
                             "https://a:65536",
                             "https://a:8o80",
                             "https://exa mple.com",
                             "https://a;b",
                             "https://a,b",
                             "http://[::1",
                             "http://[]",
                             "http://[::1]x",
                             "https://-a.example",
                             "HTTPS://example.com",
                             "https://example.com 'unsafe-eval'",
                             "data:",
                             "game:"}) {
        EXPECT_FALSE(ContentSecurityPolicy::isOrigin(text)) << text;
    }
}

}  // namespace
}  // namespace qm
