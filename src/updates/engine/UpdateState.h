#pragma once

#include <cstdint>
#include <string>

#include "updates/engine/Result.h"

namespace qm::updates {

// What this installation remembers between runs, in <state folder>/update-state.json. It
// changes only after a feed has been verified (or when the user skips a version).
struct UpdateState {
    std::int64_t lastCheck = 0;  // Unix time in seconds of the last verified feed
    std::uint64_t highestSerial = 0;
    std::string skippedBuild;  // empty for none

    static std::string pathIn(const std::string& stateFolder);
    // A missing or unreadable file gives the empty state.
    static UpdateState load(const std::string& path);
    Status save(const std::string& path) const;
};

}  // namespace qm::updates
