/*
 * Runs GameSchemeHandler against a real folder tree and checks what it answers for each request.
 * The SchemeTree fixture builds the tree, get and getFrom make a handler and pass it a
 * RecordingTask, and the task keeps the calls, headers, slices and open files for the test to
 * compare. The tests cover both ways of serving: mapped files arrive as memory slices, read ones
 * as an open descriptor with a range. Several tests change the tree before, during or after a
 * request to show that names and links cannot lead a request out of the served folder.
 */
#include "scheme/GameSchemeHandler.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/Text.h"
#include "fake/FakePlatform.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using platform::ByteSlice;
using platform::HTTPResponse;
using platform::URLError;
using Headers = std::map<std::string, std::string>;

// Stands in for the web view's task: it hands out the request and writes down every answer
// in the order it came, so a missing, doubled or misplaced call shows.
class RecordingTask final : public platform::URLSchemeTask {
  public:
    // The address and the path are given separately, so a test can leave the address out and still
    // name a file that exists.
    RecordingTask(std::optional<std::string> url, std::string path, Headers headers = {})
        : url_(std::move(url)), path_(std::move(path)), headers_(std::move(headers)) {}

    std::optional<std::string> requestURL() const override { return url_; }
    std::string requestPath() const override { return path_; }
    // Both names are lowercased before they are compared, since HTTP header names ignore case; the
    // range tests send "range" and "RANGE" and rely on this. An absent header gives nullopt, not
    // an empty text.
    std::optional<std::string> requestHeader(std::string_view name) const override {
        for (const auto& [key, value] : headers_) {
            if (text::asciiLowercase(key) == text::asciiLowercase(name)) {
                return value;
            }
        }
        return std::nullopt;
    }

    void didReceiveResponse(const HTTPResponse& r) override {
        calls.push_back("response");
        response = r;
    }
    void didReceiveData(ByteSlice body) override {
        calls.push_back("data");
        slices.push_back(std::move(body));
    }
    // The task takes over the descriptor and keeps it open for as long as the task lives, so a
    // test can change the folder first and read the file afterwards.
    void didReceiveFileData(UniqueFd file, std::uint64_t offset, std::uint64_t length) override {
        calls.push_back("file");
        fileRanges.push_back({std::move(file), offset, length});
    }
    void didFinish() override { calls.push_back("finish"); }
    void didFailWithError(URLError e) override {
        calls.push_back("fail");
        error = e;
    }

    // What the web view would read: the slices, or each file range read as it stands now.
    std::string body() const {
        std::string all;
        for (const auto& slice : slices) {
            all.append(reinterpret_cast<const char*>(slice.data()), slice.length);
        }
        for (const auto& range : fileRanges) {
            std::string bytes(range.length, '\0');
            // pread takes its own offset and leaves the descriptor's position alone, so body() can
            // be called repeatedly with the same result while the file is unchanged.
            ssize_t count = ::pread(range.file.get(), bytes.data(), bytes.size(),
                                    static_cast<off_t>(range.offset));
            // A failed read counts as no bytes and a short one keeps what was read, so a range
            // that runs past the file's present end shows up as a shorter body.
            bytes.resize(count < 0 ? 0 : static_cast<std::size_t>(count));
            all += bytes;
        }
        return all;
    }

    // One call to didReceiveFileData: the owned descriptor and the part of the file to send, in
    // bytes from its start.
    struct FileRange {
        UniqueFd file;
        std::uint64_t offset = 0;
        std::uint64_t length = 0;
    };

    std::vector<std::string> calls;
    std::optional<HTTPResponse> response;
    std::vector<ByteSlice> slices;
    std::vector<FileRange> fileRanges;
    std::optional<URLError> error;

  private:
    std::optional<std::string> url_;
    std::string path_;
    Headers headers_;
};

// The exact sequence for a mapped file, and also for refusals and missing files, which send an
// empty body as data before they finish.
const std::vector<std::string> answered = {"response", "data", "finish"};
// A working copy's file goes on open, to be read as the web view wants it.
const std::vector<std::string> answeredWithFile = {"response", "file", "finish"};

// The pattern repeats after 251 bytes, not after a power of two, so a slice taken from the wrong
// place shows. Byte 900, where the last hundred begin, is 900 % 251 = 147, while byte 0 is 0.
std::string thousandBytes() {
    std::string bytes(1000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(i % 251);
    }
    return bytes;
}

// A throwaway folder tree:
//   base/root/   the served folder, with links that stay inside or lead out
//   base/secret.txt, base/outside/, base/root2/   things a request must never reach
//   base/link-root -> root
class SchemeTree : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so it needs a buffer it may change; the
        // same string then holds the folder's real path.
        std::string pattern = (fs::temp_directory_path() / "qm-scheme-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        base = pattern;
        root = base / "root";
        // Creates root on the way to js, so root needs no call of its own.
        fs::create_directories(root / "js");
        fs::create_directories(base / "outside");
        fs::create_directories(base / "root2");

        write(root / "index.html", "<html>index</html>");
        write(root / "logo.PNG", "png bytes");
        write(root / "a b.png", "spaced");
        write(root / "empty.txt", "");
        write(root / "js" / "app.js", "let x = 1;");
        write(root / "data.qqq", "unknown kind");
        write(root / "page.htm", "<p>htm</p>");
        write(root / "thousand.bin", thousandBytes());
        write(base / "secret.txt", "secret");
        // The target of "/js/%2E%2E/%2E%2E/x", which climbs from root/js up to base. As the file
        // exists, a handler that followed the path would find something to serve.
        write(base / "x", "x outside");
        write(base / "outside" / "file.txt", "outside");
        write(base / "root2" / "secret.txt", "sibling secret");

        // A relative target is resolved from the folder that holds the link, so this one stays
        // within root.
        fs::create_symlink("index.html", root / "inside-link.html");
        fs::create_symlink(base / "secret.txt", root / "out-file-link.txt");
        fs::create_symlink(base / "outside", root / "out-dir-link");
        // Its real path starts with the root's text, but it is not below the root.
        fs::create_symlink("../root2/secret.txt", root / "sibling-link.txt");
        fs::create_directory_symlink(root, base / "link-root");
        ASSERT_EQ(::mkfifo((root / "pipe").c_str(), 0600), 0);

        // Makes the fake platform know .htm, which comes back as plain "text/html" without a
        // charset; .html is left out here and is still expected with charset=utf-8.
        types.known["htm"] = "text/html";
    }

    void TearDown() override {
        // The overload with an error code doesn't throw, so a failed clean-up can't end the test
        // run. remove_all deletes links themselves and doesn't follow them.
        std::error_code ignored;
        fs::remove_all(base, ignored);
    }

    static void write(const fs::path& path, const std::string& contents) {
        // The temporary stream is closed at the end of the statement, so the contents are in the
        // file before the next line runs.
        std::ofstream(path, std::ios::binary) << contents;
    }

    RecordingTask get(const std::string& path, Headers headers = {}) {
        return getFrom(root.string(), path, std::move(headers));
    }

    // Makes a new handler for each request, so a change to access applies from the next call on.
    // The handler is gone when the task is returned: slices and descriptors must stay usable
    // without it, because tests read the body afterwards.
    RecordingTask getFrom(const std::string& servedRoot, const std::string& path,
                          Headers headers = {}) {
        GameSchemeHandler handler(servedRoot, types, access);
        RecordingTask task("game://app" + path, path, std::move(headers));
        handler.startURLSchemeTask(task);
        return task;
    }

    fs::path base;
    fs::path root;
    fake::FakeContentTypes types;
    // Mapping is the default; a test that wants descriptors sets Read before it calls get.
    ServedFile::Access access = ServedFile::Access::Map;
};

TEST_F(SchemeTree, RequestWithoutURLFailsWithABadAddressAndNothingElse) {
    GameSchemeHandler handler(root.string(), types);
    // The path names a file that exists, so the failure can come only from the missing address.
    // Comparing the whole call list also rules out a response or a finish around the error.
    RecordingTask task(std::nullopt, "/index.html");
    handler.startURLSchemeTask(task);

    EXPECT_EQ(task.calls, std::vector<std::string>{"fail"});
    EXPECT_EQ(task.error, URLError::BadAddress);
}

TEST_F(SchemeTree, EveryAnswerCarriesTheContentSecurityPolicy) {
    GameSchemeHandler handler(root.string(), types, access);
    // Found, missing, refused and ranged answers alike.
    for (const char* path : {"/index.html", "/missing.txt", "/../secret.txt", "/thousand.bin"}) {
        // One handler serves the whole loop and still has the policy from the path before, so from
        // the second pass on this also shows that an empty value takes the header away again.
        handler.setContentSecurityPolicy({});
        RecordingTask before("game://app" + std::string(path), path, {{"Range", "bytes=0-1"}});
        handler.startURLSchemeTask(before);
        ASSERT_TRUE(before.response) << path;
        EXPECT_FALSE(before.response->headerFields.contains("Content-Security-Policy")) << path;

        handler.setContentSecurityPolicy("default-src game:");
        RecordingTask task("game://app" + std::string(path), path, {{"Range", "bytes=0-1"}});
        handler.startURLSchemeTask(task);
        ASSERT_TRUE(task.response) << path;
        EXPECT_EQ(task.response->headerFields["Content-Security-Policy"], "default-src game:")
            << path;
    }
}

// Rows with another status hold empty texts. The body is compared for them too, so a refusal must
// come without content.
struct PathCase {
    const char* path;
    int status;
    const char* contentType;  // only for 200
    const char* body;         // only for 200
};

// Runs the table once for each way of access: status, headers and bytes must agree, and only the
// form in which a found file's body arrives may differ.
TEST_F(SchemeTree, EachPathGetsItsStatusHeadersAndBodyWhetherMappedOrRead) {
    const PathCase cases[] = {
        {"", 200, "text/html; charset=utf-8", "<html>index</html>"},
        {"/", 200, "text/html; charset=utf-8", "<html>index</html>"},
        {"/index.html", 200, "text/html; charset=utf-8", "<html>index</html>"},
        {"/js/../index.html", 200, "text/html; charset=utf-8", "<html>index</html>"},
        {"/a%20b.png", 200, "image/png", "spaced"},
        {"/logo.PNG", 200, "image/png", "png bytes"},
        {"/js/app.js", 200, "text/javascript; charset=utf-8", "let x = 1;"},
        {"/empty.txt", 200, "text/plain; charset=utf-8", ""},
        {"/data.qqq", 200, "application/octet-stream", "unknown kind"},
        {"/page.htm", 200, "text/html", "<p>htm</p>"},
        {"/inside-link.html", 200, "text/html; charset=utf-8", "<html>index</html>"},
        // Out of the root by text, with the target really there.
        {"/../secret.txt", 403, "", ""},
        {"/%2e%2e/secret.txt", 403, "", ""},
        {"/js/%2E%2E/%2E%2E/x", 403, "", ""},
        {"/js/..", 403, "", ""},
        // Out of the root through a link.
        {"/out-file-link.txt", 403, "", ""},
        {"/out-dir-link", 403, "", ""},
        {"/out-dir-link/file.txt", 403, "", ""},
        {"/sibling-link.txt", 403, "", ""},
        {"/js", 404, "", ""},
        {"/missing.js", 404, "", ""},
        {"/index.html%00.png", 404, "", ""},
        // Opening a pipe must not wait for a writer.
        {"/pipe", 404, "", ""},
    };
    for (auto way : {ServedFile::Access::Map, ServedFile::Access::Read})
        for (const auto& c : cases) {
            access = way;
            SCOPED_TRACE(std::string("path \"") + c.path + "\"");
            RecordingTask task = get(c.path);

            // A descriptor is expected only for a file found under Read. Refusals and missing
            // files go out as empty data in both ways.
            bool handsFile = way == ServedFile::Access::Read && c.status == 200;
            ASSERT_EQ(task.calls, handsFile ? answeredWithFile : answered);
            ASSERT_TRUE(task.response);
            EXPECT_EQ(task.response->url, std::string("game://app") + c.path);
            EXPECT_EQ(task.response->httpVersion, "HTTP/1.1");
            EXPECT_EQ(task.response->statusCode, c.status);
            if (c.status == 200) {
                // The whole header map is compared, so an additional header fails as well as a
                // missing one.
                EXPECT_EQ(
                    task.response->headerFields,
                    (Headers{{"Content-Type", c.contentType},
                             {"Accept-Ranges", "bytes"},
                             {"Cache-Control", "no-cache"},
                             {"Content-Length", std::to_string(std::string(c.body).size())}}));
            } else {
                // A refusal says nothing of the file's type or range support, only that the body
                // is empty.
                EXPECT_EQ(task.response->headerFields, (Headers{{"Content-Length", "0"}}));
            }
            EXPECT_EQ(task.body(), c.body);
        }
}

TEST_F(SchemeTree, AnIsolatedGameGetsTheIsolationHeadersOnEveryAnswerAndOthersNever) {
    const Headers isolation{{"Cross-Origin-Opener-Policy", "same-origin"},
                            {"Cross-Origin-Embedder-Policy", "require-corp"}};
    for (auto way : {ServedFile::Access::Map, ServedFile::Access::Read})
        for (bool isolated : {false, true})
            for (const char* path : {"/index.html", "/js/app.js", "/missing.js", "/../secret.txt"})
                for (const Headers& request : {Headers{}, Headers{{"Range", "bytes=0-3"}}}) {
                    SCOPED_TRACE(std::string(path) + (isolated ? " isolated" : " not isolated"));
                    // Each combination gets a handler of its own, so isolation switched on in one
                    // pass can't carry over into a pass that expects none.
                    GameSchemeHandler handler(root.string(), types, way);
                    if (isolated) {
                        handler.isolateCrossOrigin();
                    }
                    RecordingTask task(std::string("game://app") + path, path, request);
                    handler.startURLSchemeTask(task);
                    ASSERT_TRUE(task.response);
                    for (const auto& [name, value] : isolation) {
                        auto found = task.response->headerFields.find(name);
                        if (isolated) {
                            ASSERT_NE(found, task.response->headerFields.end()) << name;
                            EXPECT_EQ(found->second, value);
                        } else {
                            EXPECT_EQ(found, task.response->headerFields.end()) << name;
                        }
                    }
                }
}

// Checks that the root may be given through a link, with a trailing slash or with a dot in the
// middle. Judging files by comparing their real path with the root as spelled would refuse them
// all under link-root.
TEST_F(SchemeTree, RootSpelledDifferentlyOrReachedThroughALinkStillServes) {
    for (const std::string& spelling :
         {(base / "link-root").string(), root.string() + "/", (base / "." / "root").string()}) {
        SCOPED_TRACE(spelling);
        for (const char* path : {"/index.html", "/inside-link.html"}) {
            RecordingTask task = getFrom(spelling, path);
            ASSERT_TRUE(task.response);
            EXPECT_EQ(task.response->statusCode, 200) << path;
            EXPECT_EQ(task.body(), "<html>index</html>") << path;
        }
        // An odd spelling of the root must not loosen the check either: the link that leads out is
        // still refused.
        RecordingTask outside = getFrom(spelling, "/out-file-link.txt");
        ASSERT_TRUE(outside.response);
        EXPECT_EQ(outside.response->statusCode, 403);
    }
}

TEST_F(SchemeTree, AFolderSwappedForALinkOutsideIsNeverServedFromOutside) {
    // Another program flips js/ between the real folder and a link to the outside while the
    // requests come; a request may miss the file, but never serve the outside one.
    write(base / "outside" / "app.js", "outside");
    // Starts as the link beside the real js folder; the thread then exchanges the two names over
    // and over. RENAME_EXCHANGE swaps both in one step, so js is at each moment either the folder
    // or the link, never absent.
    fs::create_directory_symlink(base / "outside", root / "swap");
    std::atomic<bool> done = false;
    std::thread swapper([&] {
        while (!done) {
            ::renameat2(AT_FDCWD, (root / "js").c_str(), AT_FDCWD, (root / "swap").c_str(),
                        RENAME_EXCHANGE);
        }
    });
    // One handler takes all 5000 requests, so the swaps happen under a root it already knows.
    GameSchemeHandler handler(root.string(), types, access);
    int served = 0;
    int outside = 0;
    for (int i = 0; i < 5000; ++i) {
        RecordingTask task("game://app/js/app.js", "/js/app.js");
        handler.startURLSchemeTask(task);
        served += task.response && task.response->statusCode == 200;
        // The outside app.js holds just the text "outside" and the real one "let x = 1;", so the
        // body alone tells which file was served.
        outside += task.body() == "outside";
    }
    done = true;
    // The thread uses done and root by reference, so it must end before they go. The expectations
    // come after the join: leaving the function with the thread still joinable would terminate the
    // program.
    swapper.join();
    EXPECT_EQ(outside, 0);
    // Without this, a handler that refused each request would pass too.
    EXPECT_GT(served, 0);
}

TEST_F(SchemeTree, ServesTheFolderItWasGivenEvenWhenItsNameMovesOn) {
    // Must be made before the rename, since the test is about the folder the handler was given at
    // that moment. It keeps serving the moved folder, although a new one with its own index.html
    // has taken the name.
    GameSchemeHandler handler(root.string(), types, access);
    fs::rename(root, base / "old-build");
    fs::create_directory(root);
    write(root / "index.html", "<html>new build</html>");
    RecordingTask task("game://app/index.html", "/index.html");
    handler.startURLSchemeTask(task);
    ASSERT_TRUE(task.response);
    EXPECT_EQ(task.response->statusCode, 200);
    EXPECT_EQ(task.body(), "<html>index</html>");
}

TEST_F(SchemeTree, ThePathWalkKeepsToTheFolderWithoutOpenat2) {
    // The walk that stands in for openat2 follows no link at all.
    UniqueFd folder(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(folder);
    struct Case {
        const char* path;
        bool opened;
    } cases[] = {
        {"index.html", true},
        {"js/app.js", true},
        {"inside-link.html", false},
        {"out-file-link.txt", false},
        {"out-dir-link/file.txt", false},
        {"pipe", false},
        {"js", false},
        {"../secret.txt", false},
        {"js/../index.html", false},
        {"missing", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ServedFile::openBeneath(folder.get(), c.path, ServedFile::Resolution::Walk)
                      .file.has_value(),
                  c.opened)
            << c.path;
    }
}

// start and length describe the expected body. For status 200 they span the whole file, whatever
// the header asked for.
struct RangeCase {
    const char* path;
    const char* headerName;
    const char* headerValue;
    int status;
    std::size_t start;
    std::size_t length;
    const char* contentRange;  // only for 206
};

// Ranges count from 0 and include their end. In the 1000-byte file "-100" means the last hundred,
// so it starts at 900, and "990-2000" is cut to 990-999, which is 10 bytes. A reversed range, a
// start at 1000, a list of ranges and a range on an empty file are all ignored and get the whole
// file with 200, not an error.
TEST_F(SchemeTree, RangeHeaderPicksThePartOrFallsBackToTheWholeFile) {
    const RangeCase cases[] = {
        {"/thousand.bin", "Range", "bytes=0-99", 206, 0, 100, "bytes 0-99/1000"},
        {"/thousand.bin", "range", "bytes=-100", 206, 900, 100, "bytes 900-999/1000"},
        {"/thousand.bin", "RANGE", "bytes=990-2000", 206, 990, 10, "bytes 990-999/1000"},
        {"/thousand.bin", "Range", "bytes=5-2", 200, 0, 1000, ""},
        {"/thousand.bin", "Range", "bytes=1000-", 200, 0, 1000, ""},
        {"/thousand.bin", "Range", "bytes=0-1,5-6", 200, 0, 1000, ""},
        {"/empty.txt", "Range", "bytes=0-0", 200, 0, 0, ""},
    };
    const std::string thousand = thousandBytes();
    for (auto way : {ServedFile::Access::Map, ServedFile::Access::Read})
        for (const auto& c : cases) {
            access = way;
            SCOPED_TRACE(std::string(c.path) + " " + c.headerName + ": " + c.headerValue);
            RecordingTask task = get(c.path, {{c.headerName, c.headerValue}});

            // The two ways differ only in where the range shows: in the file range handed over, or
            // in the slice that body() reads below.
            if (way == ServedFile::Access::Read) {
                // The file goes on open, with the range that the headers announce.
                ASSERT_EQ(task.calls, answeredWithFile);
                ASSERT_EQ(task.fileRanges.size(), 1u);
                EXPECT_EQ(task.fileRanges.front().offset, c.start);
                EXPECT_EQ(task.fileRanges.front().length, c.length);
            } else {
                ASSERT_EQ(task.calls, answered);
            }
            ASSERT_TRUE(task.response);
            EXPECT_EQ(task.response->statusCode, c.status);
            Headers expected{{"Content-Type", "application/octet-stream"},
                             {"Accept-Ranges", "bytes"},
                             {"Cache-Control", "no-cache"},
                             {"Content-Length", std::to_string(c.length)}};
            if (std::string(c.path) == "/empty.txt") {
                expected["Content-Type"] = "text/plain; charset=utf-8";
            }
            if (c.status == 206) {
                expected["Content-Range"] = c.contentRange;
            }
            EXPECT_EQ(task.response->headerFields, expected);
            // The empty file is the only row of length 0, so the length is enough to choose which
            // contents to expect.
            std::string whole = c.length == 0 ? std::string() : thousand;
            EXPECT_EQ(task.body(), whole.substr(c.start, c.length));
        }
}

TEST_F(SchemeTree, RangeOfAHugeFileIsASliceOfTheMappingNotACopy) {
    // 2 to the power 30, or 1073741824, the total that Content-Range must name below.
    constexpr std::int64_t size = std::int64_t{1} << 30;
    constexpr std::int64_t offset = 123456789;
    {
        // Sparse: the gigabyte costs no disk, only the byte written in it.
        int fd = ::open((root / "huge.bin").c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, size), 0);
        ASSERT_EQ(::pwrite(fd, "Q", 1, offset), 1);
        ::close(fd);
    }
    // The end of a range is included, so equal numbers ask for exactly one byte: the Q.
    RecordingTask task = get("/huge.bin", {{"Range", "bytes=123456789-123456789"}});

    ASSERT_EQ(task.calls, answered);
    EXPECT_EQ(task.response->statusCode, 206);
    EXPECT_EQ(task.response->headerFields["Content-Range"], "bytes 123456789-123456789/1073741824");
    ASSERT_EQ(task.slices.size(), 1u);
    const ByteSlice& slice = task.slices.front();
    ASSERT_TRUE(slice.bytes);
    EXPECT_EQ(slice.length, 1u);
    // The slice points into the mapping of the whole file: one byte long, at the file's own
    // offset, with the full gigabyte behind it. A copy of the range would have a size of 1 here
    // and an offset of 0.
    EXPECT_EQ(slice.offset, static_cast<std::size_t>(offset));
    EXPECT_EQ(slice.bytes->size(), static_cast<std::size_t>(size));
    EXPECT_EQ(slice.data()[0], 'Q');
}

TEST_F(SchemeTree, AWorkingCopyHandsOnTheOpenedFileAndItsLengthOfTheMoment) {
    access = ServedFile::Access::Read;
    {
        int fd = ::open((root / "huge.bin").c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, std::int64_t{1} << 30), 0);
        ASSERT_EQ(::pwrite(fd, "Q", 1, 123456789), 1);
        ::close(fd);
    }
    // Nothing is read here: the whole gigabyte goes on as the open file and its range.
    RecordingTask whole = get("/huge.bin");
    EXPECT_EQ(whole.response->statusCode, 200);
    EXPECT_EQ(whole.response->headerFields["Content-Length"], "1073741824");
    // No slice means no contents were taken into memory; the length in the header must then match
    // the range given with the descriptor.
    EXPECT_TRUE(whole.slices.empty());
    ASSERT_EQ(whole.fileRanges.size(), 1u);
    EXPECT_EQ(whole.fileRanges.front().offset, 0u);
    EXPECT_EQ(whole.fileRanges.front().length, std::uint64_t{1} << 30);

    RecordingTask range = get("/huge.bin", {{"Range", "bytes=123456789-123456789"}});
    EXPECT_EQ(range.response->statusCode, 206);
    ASSERT_EQ(range.fileRanges.size(), 1u);
    EXPECT_EQ(range.fileRanges.front().offset, 123456789u);
    EXPECT_EQ(range.fileRanges.front().length, 1u);
    EXPECT_EQ(range.body(), "Q");

    // The descriptor is the file that was opened beneath the folder: a file put in its place
    // by name afterwards is not what gets read.
    RecordingTask before = get("/index.html");
    write(root / "index.tmp", "<html>other</html>");
    // Renaming over index.html replaces only the name. The first file lives on through the
    // descriptor the task holds, so the old text is still what comes out.
    fs::rename(root / "index.tmp", root / "index.html");
    EXPECT_EQ(before.body(), "<html>index</html>");

    // A developer's save cuts a file short between two requests: the second sees the new length.
    EXPECT_EQ(get("/thousand.bin").body().size(), 1000u);
    // This shortens the same file in place, unlike the rename above. The next request opens it
    // again and takes the length from that moment, so header, range and body all say 10.
    ASSERT_EQ(::truncate((root / "thousand.bin").c_str(), 10), 0);
    RecordingTask cut = get("/thousand.bin");
    EXPECT_EQ(cut.response->headerFields["Content-Length"], "10");
    EXPECT_EQ(cut.fileRanges.front().length, 10u);
    EXPECT_EQ(cut.body(), thousandBytes().substr(0, 10));
}

}  // namespace
}  // namespace qm
