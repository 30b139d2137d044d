/*
 * Ends the process with SIGKILL, which can't be caught, so no destructor or cleanup softens the
 * stop.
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

}  // namespace qm::updates
