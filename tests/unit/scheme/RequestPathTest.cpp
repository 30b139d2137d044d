/*
 * Checks, with tables of inputs and expected results, how a request address becomes a file path
 * and how a file name becomes a content type. An address gives up its path still encoded,
 * resolve() turns that path into a file below a root folder or a refusal, and ContentTypes picks
 * the type from the extension. The small text steps are tested first on their own, then together.
 * No file is created, so the results rest on text alone.
 */
#include "scheme/RequestPath.h"

#include <string>

#include <gtest/gtest.h>

#include "common/PathText.h"
#include "fake/FakePlatform.h"
#include "scheme/ContentTypes.h"

namespace qm {
namespace {

using namespace std::string_literals;

TEST(PercentDecode, DecodesOnlyCompleteEscapes) {
    // The s suffix on "\0"s keeps the single NUL byte; a plain "\0" would turn into an empty
    // std::string and the row would expect the wrong text.
    const std::pair<std::string, std::string> cases[] = {
        {"a%20b", "a b"}, {"%2f%2F", "//"}, {"x%41", "xA"},  // an escape that ends the text
        {"%", "%"},       {"ab%4", "ab%4"}, {"%4g", "%4g"},
        {"%zz", "%zz"},   {"%%41", "%A"},   {"%2541", "%41"},  // decoded once, not twice
        {"%00", "\0"s},   {"%ff", "\xff"},
    };
    for (const auto& [encoded, decoded] : cases) {
        EXPECT_EQ(RequestPath::percentDecode(encoded), decoded) << encoded;
    }
}

TEST(EncodedPathOf, TakesThePathAsWrittenEvenWhereAURIParserGivesUp) {
    // The path starts at the first slash after the host and ends before ? or #, with escapes left
    // as they are, so that decoding happens in one later step. An address without a slash gives an
    // empty path, which resolve() maps to index.html.
    const std::pair<std::string, std::string> cases[] = {
        {"game://app/index.html", "/index.html"},
        {"game://app/", "/"},
        {"game://app", ""},
        {"game://app?v=1", ""},
        {"game://app#top", ""},
        {"game://elsewhere/js/a.js?v=3#top", "/js/a.js"},
        {"game://app/a%20b.png", "/a%20b.png"},
        {"game:///index.html", "/index.html"},
        // Escapes that are not escapes: a URI parser refuses these addresses whole.
        {"game://app/100%.png", "/100%.png"},
        {"game://app/a%zz.txt", "/a%zz.txt"},
        {"game://app/missing%zz.js", "/missing%zz.js"},
        {"game://app/%", "/%"},
        {"game://app/%4", "/%4"},
        {"game://app/a b/[c]{d}|e^`\\f", "/a b/[c]{d}|e^`\\f"},
        {"game://ap%zzp/x", "/x"},
        {"game://app/x?%zz", "/x"},
    };
    for (const auto& [address, path] : cases) {
        EXPECT_EQ(RequestPath::encodedPathOf(address), path) << address;
    }
}

TEST(StandardizePath, RemovesDotsEmptySegmentsAndTrailingSeparators) {
    // In "/a/./b//../c" the dot and the empty segment drop out and ".." removes b, leaving "/a/c".
    // At the root ".." has nothing to remove, so "/a/../../b" becomes "/b". Segments such as "..c"
    // and "..." are ordinary names.
    const std::pair<std::string, std::string> cases[] = {
        {"/a/./b//../c", "/a/c"},
        {"/..", "/"},
        {"/", "/"},
        {"//", "/"},
        {"/a/", "/a"},
        {"/a/b/../..", "/"},
        {"/a/../../b", "/b"},
        {"/a/..c/.d", "/a/..c/.d"},
        {"/a/.../b", "/a/.../b"},
    };
    for (const auto& [path, standard] : cases) {
        EXPECT_EQ(PathText::standardize(path), standard) << path;
    }
}

TEST(LiesStrictlyBelow, NeedsASeparatorAfterTheFolderAndSomethingAfterThat) {
    // A shared prefix is not enough: "/srv/webx/a" begins with "/srv/web" but has no separator
    // there. The root already ends in one, so "/a" counts as below it.
    EXPECT_TRUE(PathText::liesStrictlyBelow("/srv/web/a", "/srv/web"));
    EXPECT_TRUE(PathText::liesStrictlyBelow("/a", "/"));
    EXPECT_FALSE(PathText::liesStrictlyBelow("/srv/web", "/srv/web"));
    EXPECT_FALSE(PathText::liesStrictlyBelow("/srv/web/", "/srv/web"));
    EXPECT_FALSE(PathText::liesStrictlyBelow("/srv/webx/a", "/srv/web"));
    EXPECT_FALSE(PathText::liesStrictlyBelow("/", "/"));
}

TEST(RequestPath, ResolvesByTextAlone) {
    using Kind = RequestPath::Kind;
    // Decoding must come before the dots are removed, and the root must be joined before that too.
    // "/%2e%2e%2fsecret" becomes "/srv/web/../secret", then "/srv/secret", which is outside and
    // Forbidden; standardized by itself it would shrink to "/secret" and look like a file inside.
    // "/." names the root folder itself, which is not strictly below it.
    const struct {
        std::string encoded;
        Kind kind;
        std::string filePath;
    } cases[] = {
        {"", Kind::File, "/srv/web/index.html"},
        {"/a/./b//c/", Kind::File, "/srv/web/a/b/c"},
        {"/js%2fapp.js", Kind::File, "/srv/web/js/app.js"},
        {"/%2e%2e%2fsecret", Kind::Forbidden, ""},
        {"/..%2F..%2Fetc/passwd", Kind::Forbidden, ""},
        {"/a/../..", Kind::Forbidden, ""},
        {"/.", Kind::Forbidden, ""},
        {"/a%00b", Kind::NotFound, ""},
    };
    for (const auto& c : cases) {
        RequestPath resolved = RequestPath::resolve("/srv/web", c.encoded);
        EXPECT_EQ(resolved.kind, c.kind) << c.encoded;
        if (c.kind == Kind::File) {
            EXPECT_EQ(resolved.filePath, c.filePath) << c.encoded;
        }
    }
}

TEST(ContentTypes, ExtensionComesFromTheLastComponentOnly) {
    // A leading dot counts, so ".hidden" has the extension "hidden", and letter case is kept;
    // forFileName() does its own lowering.
    const std::pair<std::string, std::string> cases[] = {
        {"/a/b.tar.gz", "gz"}, {"/v1.2/README", ""}, {".hidden", "hidden"},
        {"name.", ""},         {"plain", ""},        {"/a/B.PnG", "PnG"},
    };
    for (const auto& [path, extension] : cases) {
        EXPECT_EQ(ContentTypes::extension(path), extension) << path;
    }
}

TEST(ContentTypes, FixedTableThenRegistryThenFallback) {
    fake::FakeContentTypes registry;
    // The last two entries are traps. An empty extension, or one cut at the last dot of the whole
    // path "/v1.2/readme", would find them and return a type the table below doesn't expect.
    registry.known = {
        {"qqq", "application/x-q"},
        {"png", "image/x-not-this"},  // the fixed table wins over the system
        {"", "must/not-be-asked"},
        {"2/readme", "must/not-be-asked"},
    };
    const std::pair<std::string, std::string> cases[] = {
        {"/a/INDEX.HTML", "text/html; charset=utf-8"},
        {"/a/logo.png", "image/png"},
        {"/a/DATA.QQQ", "application/x-q"},  // the registry is asked in lower case
        {"/a/data.zzz", "application/octet-stream"},
        {"/a/name.", "application/octet-stream"},
        {"/v1.2/readme", "application/octet-stream"},
    };
    for (const auto& [name, type] : cases) {
        EXPECT_EQ(ContentTypes::forFileName(name, registry), type) << name;
    }
}

}  // namespace
}  // namespace qm
