#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "updates/engine/InstallLock.h"
#include "updates/engine/UpdateEngineConfig.h"

namespace qm::updates {

// The proof that a newly installed build starts, and the rollback when it doesn't. An install
// keeps the old tree and records a pending install in the update state. The first start of the
// new build must load its page within `window`; only then is the old tree removed. A start
// that finds a pending install whose proof began and never ended (the new build died, was
// killed, or never loaded its page) puts the old tree back and marks the build bad, so it is
// never offered again. Every step is one line on the system log.
class InstallProof {
  public:
    enum class Outcome {
        Normal,      // nothing pending: run as usual
        Proving,     // this run is the new build's first: it must load its page in time
        RolledBack,  // the old build is back in the application folder: start it instead
    };
    using Log = std::function<void(const std::string&)>;

    static constexpr std::chrono::seconds window{60};

    InstallProof(UpdateEngineConfig config, Log log);

    // Early at start, before anything is shown. While proving, this keeps the install lock, so
    // no other copy decides about the same install meanwhile.
    Outcome settle(std::int64_t now);
    // The page's first load: the new build has proven itself.
    void pageLoaded(std::int64_t now);
    // The window passed without a first load: the next start rolls back.
    void timedOut();
    // This run handed over to a copy already running without starting the game: the next
    // start of the new build proves it instead.
    void handedOver();

    bool proving() const { return lock_.has_value(); }

    enum class Watched {
        Settled,     // proven, rolled back or given up by someone else: nothing to do
        RolledBack,  // the old build is back in the application folder: start it instead
        Busy,        // another copy holds the install lock: ask again
    };
    // For the copy that watches a new build's first start from outside it (the old build,
    // whose code is known to run): `build` ended, or missed its window, before its page
    // loaded. Puts the kept tree back and marks the build bad, in one log line that says
    // `why` ("ended before loading its page at its first start").
    Watched rollBackFailedStart(const std::string& build, const std::string& why, std::int64_t now);

  private:
    Outcome rollBack(const std::string& build, const std::string& previous,
                     const std::string& staging, std::int64_t now, const std::string& why);

    UpdateEngineConfig config_;
    Log log_;
    std::optional<InstallLock> lock_;
    std::string staging_;  // the install's folder, holding the old tree, while proving
};

}  // namespace qm::updates
