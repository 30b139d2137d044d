#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/Result.h"

namespace qm::updates {

// What this installation remembers between runs, in <state folder>/update-state.json. The
// check's entries change only after a feed has been verified (or when the user skips a
// version); the install's entries at each step of an install, of its proof and of a rollback.
struct UpdateState {
    // An installed build that has not yet shown that it starts. Written, flushed, before the
    // two trees are exchanged, so whatever happens after, the next start knows.
    struct PendingInstall {
        std::string build;           // the new build
        std::string previousBuild;   // the build it replaces
        std::string staging;         // where the new tree was staged (the old tree, once swapped)
        std::int64_t startedAt = 0;  // when a start of the new build began its proof; 0: not yet
        // When the old build handed over to the new one, watching its start; 0: it didn't.
        // With the old build back in place, the new one was started and never proven.
        std::int64_t launchedAt = 0;
    };
    // How the last install ended: "proven", "rolled back" or "interrupted".
    struct InstallOutcome {
        std::string build;
        std::string result;
        std::int64_t at = 0;
    };

    std::int64_t lastCheck = 0;  // Unix time in seconds of the last verified feed
    std::uint64_t highestSerial = 0;
    std::string skippedBuild;  // empty for none
    std::optional<PendingInstall> pending;
    std::optional<InstallOutcome> lastInstall;
    // Builds that were installed and failed to start: never offered again.
    std::vector<std::string> badBuilds;

    // A few lines of JSON; anything larger is not a file this program wrote.
    static constexpr std::size_t maxBytes = 64 * 1024;
    // Bad builds kept; the oldest are forgotten first (they are older than anything offered).
    static constexpr std::size_t maxBadBuilds = 64;

    static std::string pathIn(const std::string& stateFolder);
    // A missing or unreadable file gives the empty state.
    static UpdateState load(const std::string& path);
    Status save(const std::string& path) const;
    // Reads the file, changes it and writes it back, one change at a time in this process, so
    // the checks' entries and the install's entries, written from different places, never
    // undo each other.
    static Status update(const std::string& path, const std::function<void(UpdateState&)>& change);

    bool isBad(const std::string& build) const;
    void markBad(const std::string& build);
};

}  // namespace qm::updates
