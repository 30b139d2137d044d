/*
 * Runs one blocking GET with libcurl and hands the body to the caller's sink piece by piece. fetch
 * checks the address, sets up a handle and performs the transfer; meanwhile curl calls onBody and
 * onProgress, which share a Transfer with fetch. A callback can only tell curl to stop, so it
 * notes its reason in that Transfer, and fetch and describe read it afterwards to choose the
 * message.
 */
#include "updates/engine/HttpsTransfer.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "common/TextFile.h"
#include "common/Texts.h"

namespace qm::updates {

namespace {

// Frees the handle on each way out of fetch, early failures included.
struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

// Lives on fetch's stack for one transfer and refers to the caller's limits and callbacks without
// copying them. At most one of the flags explains a stop, since the first callback to refuse ends
// the transfer.
struct Transfer {
    const TransferLimits& limits;
    const HttpsTransfer::Sink& sink;
    const HttpsTransfer::Progress& progress;
    std::uint64_t received = 0;
    bool tooLarge = false;
    bool sinkRefused = false;
    bool cancelled = false;
};

// curl passes an item size of 1 before the count, so size is the number of bytes. Returning a
// different number makes curl abort with a write error.
std::size_t onBody(char* bytes, std::size_t, std::size_t size, void* data) {
    auto* transfer = static_cast<Transfer*>(data);
    // Checked before the sink is called, so the sink is never handed bytes past the limit. With
    // 100 allowed and 90 received, a piece of 10 passes and one of 11 stops the transfer. A
    // maxBytes of 0 refuses any body that has bytes.
    if (transfer->received + size > transfer->limits.maxBytes) {
        transfer->tooLarge = true;
        return 0;
    }
    transfer->received += size;
    if (!transfer->sink(bytes, size)) {
        transfer->sinkRefused = true;
        return 0;
    }
    return size;
}

// Reports the bytes the sink accepted rather than curl's own counters. curl also calls this while
// no data arrives, so a stalled transfer can still be cancelled. A result other than 0 aborts it.
int onProgress(void* data, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* transfer = static_cast<Transfer*>(data);
    if (transfer->progress && !transfer->progress(transfer->received)) {
        transfer->cancelled = true;
        return 1;
    }
    return 0;
}

// The system's CA bundle with one more certificate appended, for tests on loopback.
Status trustExtraCA(CURL* handle, const std::string& extraCAFile) {
    auto extra = TextFile::read(extraCAFile);
    if (!extra) {
        return Failure(translatable("couldn't read the extra CA certificate %s"), {extraCAFile});
    }
    std::string bundle;
    char* systemBundle = nullptr;
    // The blob set below takes the place of the default CA file, so the system's certificates have
    // to be copied into it. If there is no such file or it can't be read, the blob holds just the
    // extra certificate.
    if (curl_easy_getinfo(handle, CURLINFO_CAINFO, &systemBundle) == CURLE_OK &&
        systemBundle != nullptr) {
        bundle = TextFile::read(systemBundle).value_or("");
    }
    // The line break keeps the two PEM texts apart when the bundle doesn't end with one.
    bundle += "\n" + *extra;
    // curl has to take its own copy, because bundle is gone before the transfer starts.
    curl_blob blob{bundle.data(), bundle.size(), CURL_BLOB_COPY};
    if (curl_easy_setopt(handle, CURLOPT_CAINFO_BLOB, &blob) != CURLE_OK) {
        return Failure(translatable("couldn't use the extra CA certificate %s"), {extraCAFile});
    }
    return ok();
}

Failure describe(CURLcode code, const Transfer& transfer, const std::string& url,
                 const char* detail) {
    // The flags come before the code, since curl reports a stop by onBody as a mere write error.
    // CURLE_FILESIZE_EXCEEDED is curl's own refusal under the size limit set in fetch.
    if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        return Failure(translatable("the download from %s is larger than the %s bytes allowed"),
                       {url, std::to_string(transfer.limits.maxBytes)});
    }
    if (transfer.cancelled) {
        return Failure(translatable("the download was cancelled"), {});
    }
    // curl doesn't fill the error buffer for each failure; its general text for the code stands in
    // when it is empty.
    std::string reason = detail[0] != '\0' ? detail : curl_easy_strerror(code);
    switch (code) {
        // fetch has already refused a first address without https, so this is put down to a
        // redirect.
        case CURLE_UNSUPPORTED_PROTOCOL:
            return Failure(translatable("the server sent the transfer from %s to an address that "
                                        "does not use https"),
                           {url});
        case CURLE_OPERATION_TIMEDOUT:
            return Failure(translatable("the transfer from %s stalled or took too long (%s)"),
                           {url, reason});
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
            return Failure(translatable("couldn't connect to the update server for %s (%s)"),
                           {url, reason});
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CONNECT_ERROR:
            return Failure(
                translatable("couldn't establish a trusted https connection for %s (%s)"),
                {url, reason});
        default:
            return Failure(translatable("the transfer from %s failed (%s)"), {url, reason});
    }
}

}  // namespace

bool HttpsTransfer::isHttps(const std::string& url) {
    constexpr std::string_view scheme = "https://";
    if (url.size() <= scheme.size()) {
        return false;
    }
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        char c = url[i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != scheme[i]) {
            return false;
        }
    }
    return true;
}

Status HttpsTransfer::fetch(const std::string& url, const TransferLimits& limits, const Sink& sink,
                            const Progress& progress) {
    if (!isHttps(url)) {
        return Failure(translatable("the address %s does not use https"), {url});
    }
    static std::once_flag initialised;
    // Transfers may start on several threads at once; call_once makes the others wait until curl's
    // global setup is done.
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    CurlHandle handle(curl_easy_init());
    if (!handle) {
        return Failure(translatable("couldn't start a transfer"), {});
    }
    CURL* curl = handle.get();
    Transfer transfer{limits, sink, progress};
    char detail[CURL_ERROR_SIZE] = "";

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    // The option above covers the first address, this one the addresses that redirects lead to.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 requires the certificate to name the host; the peer check above covers its chain of trust.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps curl from using signals for its timeouts, which would be unsafe in a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // A status of 400 or above fails the transfer, so the server's error page doesn't reach the
    // sink as if it were the download.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT,
                     static_cast<long>(limits.connectTimeout.count()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(limits.totalTimeout.count()));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, limits.lowSpeedBytes);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.lowSpeedTime.count()));
    // Lets curl refuse at once when the stated length is too large; onBody covers a length that is
    // absent or wrong.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
    curl_easy_setopt(curl, CURLOPT_USERAGENT, limits.userAgent.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    // Progress is off by default in curl, and onProgress would not be called without this.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    if (!limits.extraCAFile.empty()) {
        if (auto trusted = trustExtraCA(curl, limits.extraCAFile); !trusted) {
            return trusted;
        }
    }

    CURLcode code = curl_easy_perform(curl);
    // Handled here rather than in describe because the message needs the status, which is read
    // from the handle.
    if (code == CURLE_HTTP_RETURNED_ERROR) {
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        return Failure(translatable("the server answered %s for %s"),
                       {std::to_string(status), url});
    }
    if (code != CURLE_OK || transfer.sinkRefused) {
        // The code would be a plain write error here, so the flag decides: the failure was in
        // storing the bytes, not in the network.
        if (transfer.sinkRefused) {
            return Failure(translatable("couldn't store the download from %s"), {url});
        }
        return describe(code, transfer, url, detail);
    }
    return ok();
}

}  // namespace qm::updates
