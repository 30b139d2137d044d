/*
 * Downloads one build archive to disk and lets it take its final name only after its bytes prove
 * right. The work goes in a fixed order: make the folder, open a ".part" file, stream the body
 * into it while counting and hashing, compare count and digest with the feed item, flush, then
 * rename. Once the partial file is open, a failure at a later step removes it before the error
 * goes back to the caller.
 */
#include "updates/engine/ArchiveDownload.h"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "common/AtomicFile.h"
#include "common/SystemError.h"
#include "common/Texts.h"
#include "common/UniqueFd.h"

namespace qm::updates {

namespace {

// Gives the errno of the first failed write, or 0.
int writeAll(int fd, const char* bytes, std::size_t size) {
    // A write may take only part of the buffer: if 600 of 1000 bytes go out, the next round starts
    // at byte 600 with 400 left.
    while (size > 0) {
        ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // A write of 0 bytes sets no errno, so EIO stands in for it; returning 0 would read as
        // success.
        if (written <= 0) {
            return written < 0 ? errno : EIO;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

struct Fetched {
    std::uint64_t received = 0;
    std::array<std::uint8_t, crypto_hash_sha256_BYTES> digest{};
};

// Streams the archive into `fd`, hashing it on the way; a few progress reports a second are
// plenty for a progress bar. The feed's size is the most the transfer takes. A failed write
// stops the transfer and leaves its errno in `writeError`.
Result<Fetched> fetchInto(int fd, int& writeError, const FeedItem& item, TransferLimits limits,
                          const ArchiveDownload::Progress& progress,
                          const std::atomic<bool>& cancelled) {
    crypto_hash_sha256_state hash;
    crypto_hash_sha256_init(&hash);
    limits.maxBytes = item.size;
    Fetched out;
    auto sink = [&](const char* bytes, std::size_t size) {
        out.received += size;
        crypto_hash_sha256_update(&hash, reinterpret_cast<const unsigned char*>(bytes), size);
        // Returning false here makes the transfer fail, and the errno kept outside the lambda lets
        // `run` tell a disk failure from a network one.
        writeError = writeAll(fd, bytes, size);
        return writeError == 0;
    };
    using Clock = std::chrono::steady_clock;
    // Starts at the clock's epoch, so the first report normally passes the 100 ms test at once.
    Clock::time_point lastReport;
    auto report = [&](std::uint64_t received) {
        if (Clock::now() - lastReport >= std::chrono::milliseconds(100)) {
            lastReport = Clock::now();
            progress(received, item.size);
        }
        // Cancellation is checked on each call, even when the progress report itself is skipped.
        return !cancelled.load();
    };
    if (auto fetched = HttpsTransfer::fetch(item.url, limits, sink, report); !fetched) {
        return fetched.failure();
    }
    crypto_hash_sha256_final(&hash, out.digest.data());
    return out;
}

// The whole archive the feed promised, and no other.
Status matchesFeed(const Fetched& fetched, const FeedItem& item) {
    // Size goes first because a cut-off transfer would also fail the hash, and the byte counts
    // explain it better.
    if (fetched.received != item.size) {
        return Failure(translatable("the download from %s ended after %s of %s bytes"),
                       {item.url, std::to_string(fetched.received), std::to_string(item.size)});
    }
    if (sodium_memcmp(fetched.digest.data(), item.sha256.data(), fetched.digest.size()) != 0) {
        return Failure(translatable("the download from %s does not match the feed's SHA-256"),
                       {item.url});
    }
    return ok();
}

}  // namespace

Result<std::string> ArchiveDownload::run(const FeedItem& item, const std::string& cacheFolder,
                                         TransferLimits limits, const Progress& progress,
                                         const std::atomic<bool>& cancelled) {
    if (auto made = AtomicFile::makeFolders(cacheFolder); !made) {
        return made.failure();
    }
    std::filesystem::path folder(cacheFolder);
    // Both names lie in the same folder, so the later rename stays within one directory and
    // replaces an older finished file in one step.
    std::string partial = (folder / (filePrefix + item.build.text() + ".part")).string();
    std::string finished = (folder / (filePrefix + item.build.text() + ".archive")).string();
    // O_TRUNC drops whatever an earlier attempt left under this name, so the file holds just the
    // bytes hashed in this run.
    UniqueFd file(::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (!file) {
        return Failure(translatable("couldn't write the download to %s: %s"),
                       {partial, Failure::ofSystemError(errno)});
    }
    auto fail = [&partial](Failure failure) -> Result<std::string> {
        ::unlink(partial.c_str());
        return failure;
    };
    int writeError = 0;
    auto fetched = fetchInto(file.get(), writeError, item, limits, progress, cancelled);
    if (!fetched && writeError != 0) {
        return fail(Failure(translatable("couldn't write the download to %s: %s"),
                            {partial, SystemError::describe(writeError, cacheFolder)}));
    }
    if (!fetched) {
        return fail(fetched.failure());
    }
    if (auto matches = matchesFeed(*fetched, item); !matches) {
        return fail(matches.failure());
    }
    // The flush must come before the rename: otherwise a power cut could leave the final name on a
    // file whose bytes never reached the disk.
    if (::fsync(file.get()) != 0 || ::rename(partial.c_str(), finished.c_str()) != 0) {
        return fail(Failure(translatable("couldn't keep the download in %s: %s"),
                            {cacheFolder, SystemError::describe(errno, cacheFolder)}));
    }
    // The 100 ms limit may have swallowed the last report, so this one brings the progress to the
    // full size.
    progress(fetched->received, item.size);
    return finished;
}

}  // namespace qm::updates
