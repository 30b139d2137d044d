/*
 * Gives tests two hooks driven by environment variables, one that kills the process and one that
 * shortens a wait; without QM_FAULT_INJECTION neither variable is read.
 */
#include "updates/engine/FaultPoint.h"

#include <csignal>
#include <cstdlib>

namespace qm::updates {

void FaultPoint::reach([[maybe_unused]] std::string_view step) {
#ifdef QM_FAULT_INJECTION
    const char* named = std::getenv(variable);
    if (named != nullptr && step == named) {
        std::raise(SIGKILL);
    }
#endif
}

std::chrono::seconds FaultPoint::proofWindow(std::chrono::seconds normal) {
#ifdef QM_FAULT_INJECTION
    if (const char* named = std::getenv(windowVariable)) {
        char* end = nullptr;
        long seconds = std::strtol(named, &end, 10);
        // With a normal window of 60, "5" gives 5 seconds, while "5s", "0" and "61" leave 60.
        if (end != named && *end == '\0' && seconds > 0 && seconds <= normal.count()) {
            return std::chrono::seconds(seconds);
        }
    }
#endif
    return normal;
}

}  // namespace qm::updates
