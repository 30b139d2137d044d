#pragma once

#include <chrono>
#include <string>

#include "updates/engine/HttpsTransfer.h"

namespace qm::updates {

// Everything the engine needs to know, filled in by the front end from info.json, the XDG
// folders and the environment. The numbers are the defaults a release runs with.
struct UpdateEngineConfig {
    // From the installed info.json.
    std::string feedURL;
    std::string publicKey;  // base64 of the raw 32-byte Ed25519 key
    std::string applicationId;
    std::string applicationName;
    std::string buildVersion;
    std::string displayVersion;

    // "linux-x86_64": which feed items are for this machine.
    std::string platform = currentPlatform();
    // The folder holding bin/quillmere and share/quillmere; it is what an install replaces.
    std::string applicationFolder;
    // Where archives are downloaded: $XDG_CACHE_HOME/quillmere/updates.
    std::string cacheFolder;
    // Where the state and the install lock live: $XDG_STATE_HOME/quillmere.
    std::string stateFolder;
    // One more CA certificate to trust (tests on loopback); empty for none.
    std::string extraCAFile;

    // Automation runs check only when asked.
    bool automaticChecks = true;
    // The first automatic check waits until launch is well over.
    std::chrono::seconds firstCheckDelay{10};
    std::chrono::seconds checkInterval{std::chrono::hours(24)};
    // How often a waiting check looks at the wall clock again, so a machine that slept past
    // the due time still checks soon after it wakes.
    std::chrono::seconds recheckPeriod{std::chrono::hours(1)};

    std::chrono::seconds connectTimeout{15};
    // The feed is small; the whole transfer must be over within this.
    std::chrono::seconds feedTimeout{30};
    // An archive download is aborted when less than this many bytes a second arrive for
    // archiveLowSpeedTime; there is no total limit, so a slow but moving link can finish.
    long archiveLowSpeedBytes = 1024;
    std::chrono::seconds archiveLowSpeedTime{30};

    // linux-<machine> from uname.
    static std::string currentPlatform();

    TransferLimits feedLimits() const;
    TransferLimits archiveLimits() const;
    std::string executablePath() const;
};

}  // namespace qm::updates
