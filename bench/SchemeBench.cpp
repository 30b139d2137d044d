// What a game:// request costs: a whole small script, a 1 MiB range of a small and of a huge
// file, a refusal, and reading the Range header alone.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/ContentTypeRegistry.h"
#include "platform/URLSchemeHandler.h"
#include "scheme/ByteRange.h"
#include "scheme/GameScheme.h"
#include "scheme/GameSchemeHandler.h"

namespace {

namespace fs = std::filesystem;
using namespace qm;

// Knows no type for any extension, so whatever the handler asks of it adds next to nothing to the
// measured time.
class NoRegistry final : public platform::ContentTypeRegistry {
  public:
    std::optional<std::string> preferredMIMETypeForExtension(const std::string&) const override {
        return std::nullopt;
    }
};

// Counts what would be handed to the web view; touching the bytes would measure the page
// cache, not the service.
class CountingTask final : public platform::URLSchemeTask {
  public:
    CountingTask(std::string path, std::optional<std::string> range)
        : path_(std::move(path)), range_(std::move(range)) {}
    std::optional<std::string> requestURL() const override {
        return std::string(GameScheme::name) + "://" + std::string(GameScheme::host) + path_;
    }
    std::string requestPath() const override { return path_; }
    // The header name is ignored: a handler that asked for a second header would get the range
    // text for it too.
    std::optional<std::string> requestHeader(std::string_view) const override { return range_; }
    void didReceiveResponse(const platform::HTTPResponse& response) override {
        status = response.statusCode;
    }
    void didReceiveData(platform::ByteSlice body) override { bytes += body.length; }
    void didReceiveFileData(UniqueFd, std::uint64_t, std::uint64_t length) override {
        bytes += length;
    }
    void didFinish() override {}
    void didFailWithError(platform::URLError) override {}

    // Stays 0 until a response arrives, so a request left without one fails the check in serve as
    // well. It is read as soon as startURLSchemeTask returns, so the answer must have come by
    // then.
    int status = 0;
    std::size_t bytes = 0;

  private:
    std::string path_;
    std::optional<std::string> range_;
};

fs::path root;
NoRegistry registry;

// Sets the length without writing any data, so where the file system supports holes even the 1 GiB
// file takes hardly any disk space.
void makeSparse(const fs::path& path, off_t size) {
    int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    if (fd < 0 || ::ftruncate(fd, size) != 0) {
        std::abort();
    }
    ::close(fd);
}

// The handler is built once, outside the timed loop; the task is new for each request because its
// status and byte count belong to one answer.
void serve(benchmark::State& state, const std::string& path, std::optional<std::string> range,
           int expectedStatus) {
    GameSchemeHandler handler(root.string(), registry);
    std::size_t total = 0;
    for (auto _ : state) {
        CountingTask task(path, range);
        handler.startURLSchemeTask(task);
        if (task.status != expectedStatus) {
            state.SkipWithError("unexpected status");
            // SkipWithError only marks the run as failed; the loop has to be left by hand.
            break;
        }
        total += task.bytes;
    }
    // Handed on, not read: a rate here would mean nothing.
    state.counters["body_bytes"] =
        benchmark::Counter(static_cast<double>(total), benchmark::Counter::kAvgIterations,
                           benchmark::Counter::OneK::kIs1024);
}

void WholeSmallScript(benchmark::State& state) {
    serve(state, "/app.js", std::nullopt, 200);
}

// The same 1 MiB from a 2 MiB and from a 1 GiB file: the cost should not follow the file.
void MiBRangeOf2MiBFile(benchmark::State& state) {
    // Both ends of a byte range are included: 1572863 - 524288 + 1 = 1048576 bytes, exactly 1 MiB.
    serve(state, "/two-mib.bin", "bytes=524288-1572863", 206);
}
void MiBRangeOf1GiBFile(benchmark::State& state) {
    serve(state, "/one-gib.bin", "bytes=524288-1572863", 206);
}

void RefusedOutsideRoot(benchmark::State& state) {
    // Unescaped, this is /js/../../secret.js, one level above the root. main puts a real file
    // there, so 403 shows a refusal because of the place, not a missing file.
    serve(state, "/js/%2e%2e/%2e%2e/secret.js", std::nullopt, 403);
}

void ParseRangeHeader(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(ByteRange::parse("bytes=524288-1572863", 1 << 30));
    }
}

BENCHMARK(WholeSmallScript);
BENCHMARK(MiBRangeOf2MiBFile);
BENCHMARK(MiBRangeOf1GiBFile);
BENCHMARK(RefusedOutsideRoot);
BENCHMARK(ParseRangeHeader);

}  // namespace

int main(int argc, char** argv) {
    // mkdtemp writes the final name over the X's, so base can only be taken from the string
    // afterwards.
    std::string pattern = (fs::temp_directory_path() / "qm-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        return 1;
    }
    fs::path base = pattern;
    root = base / "web";
    fs::create_directories(root / "js");
    std::ofstream(root / "app.js") << std::string(4096, 'x');
    std::ofstream(base / "secret.js") << "secret";
    makeSparse(root / "two-mib.bin", off_t{2} << 20);
    makeSparse(root / "one-gib.bin", off_t{1} << 30);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fs::remove_all(base);
    return 0;
}
