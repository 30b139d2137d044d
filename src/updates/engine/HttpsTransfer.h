#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "common/Result.h"

namespace qm::updates {

// How a transfer is bounded. A zero time or speed leaves that bound off.
struct TransferLimits {
    std::chrono::seconds connectTimeout{15};
    std::chrono::seconds totalTimeout{0};
    // Aborts when fewer than lowSpeedBytes per second arrive for lowSpeedTime.
    long lowSpeedBytes = 0;
    std::chrono::seconds lowSpeedTime{0};
    // Counted as the bytes arrive; the server's stated length is not trusted.
    std::uint64_t maxBytes = 0;
    // A PEM file of one more CA to trust besides the system's; empty for none.
    std::string extraCAFile;
    std::string userAgent;
};

// One GET over https with libcurl, run on the calling (worker) thread. Plain http is refused,
// also on a redirect. Proxies come from the usual environment variables.
class HttpsTransfer {
  public:
    // Takes each piece of the body; false stops the transfer.
    using Sink = std::function<bool(const char* bytes, std::size_t size)>;
    // Told the running byte count; false cancels the transfer.
    using Progress = std::function<bool(std::uint64_t received)>;

    static Status fetch(const std::string& url, const TransferLimits& limits, const Sink& sink,
                        const Progress& progress = {});

    static bool isHttps(const std::string& url);
};

}  // namespace qm::updates
