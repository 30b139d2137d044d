#include "webhost/ReloadBackOff.h"

#include <algorithm>

namespace qm {

double ReloadBackOff::waitAfterEnd(double now) {
    // The calm is counted from the reload the last end brought, not from the end itself, so a
    // page that takes its full wait and then crashes at once does not count as calm.
    bool calm = !lastEnd_ || now - (*lastEnd_ + lastWait_) >= calmSeconds;
    double wait = calm ? 0 : std::min(std::max(lastWait_ * 2, 1.0), longestWait);
    lastEnd_ = now;
    lastWait_ = wait;
    return wait;
}

}  // namespace qm
