/*
 * Builds the platform name and the limits for two kinds of transfer out of the configuration's
 * fields, with the archive limits starting from the feed limits.
 */
#include "updates/engine/UpdateEngineConfig.h"

#include <sys/utsname.h>

#include "common/ApplicationFolder.h"
#include "updates/engine/FeedVerifier.h"

namespace qm::updates {

std::string UpdateEngineConfig::currentPlatform() {
    struct utsname names {};
    // If uname fails, a name is still returned; a machine field of x86_64 gives linux-x86_64.
    if (::uname(&names) != 0) {
        return "linux-unknown";
    }
    return std::string("linux-") + names.machine;
}

TransferLimits UpdateEngineConfig::feedLimits() const {
    TransferLimits limits;
    limits.connectTimeout = connectTimeout;
    limits.totalTimeout = feedTimeout;
    limits.maxBytes = FeedVerifier::maxFeedBytes;
    limits.extraCAFile = extraCAFile;
    limits.userAgent = applicationName + "/" + displayVersion + " (build " + buildVersion + ")";
    return limits;
}

TransferLimits UpdateEngineConfig::archiveLimits() const {
    // Starting here keeps the connect timeout, extra CA and user agent the same for both
    // transfers; the lines below replace only what differs.
    TransferLimits limits = feedLimits();
    limits.totalTimeout = std::chrono::seconds(0);
    limits.lowSpeedBytes = archiveLowSpeedBytes;
    limits.lowSpeedTime = archiveLowSpeedTime;
    limits.maxBytes = 0;  // the item's signed size, set by the download
    return limits;
}

std::string UpdateEngineConfig::executablePath() const {
    return ApplicationFolder::executableIn(applicationFolder);
}

}  // namespace qm::updates
