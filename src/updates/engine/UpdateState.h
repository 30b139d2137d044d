#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/Result.h"

namespace qm::updates {

// What this installation remembers between runs, in <state folder>/update-state.json. It
// changes only after a feed has been verified (or when the user skips a version).
struct UpdateState {
    std::int64_t lastCheck = 0;  // Unix time in seconds of the last verified feed
    std::uint64_t highestSerial = 0;
    std::string skippedBuild;  // empty for none

    // A few lines of JSON; anything larger is not a file this program wrote.
    static constexpr std::size_t maxBytes = 64 * 1024;

    static std::string pathIn(const std::string& stateFolder);
    // A missing or unreadable file gives the empty state.
    static UpdateState load(const std::string& path);
    Status save(const std::string& path) const;
};

}  // namespace qm::updates
