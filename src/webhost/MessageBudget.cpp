/*
 * Keeps a running total of admitted message bytes against a fixed budget.
 */
#include "webhost/MessageBudget.h"

namespace qm {

bool MessageBudget::couldAdmit(std::size_t bytes) const {
    // inFlight_ never exceeds budgetBytes, so this subtraction cannot wrap, whereas inFlight_ +
    // bytes could.
    return bytes <= platform::ScriptMessage::maxBodyBytes && bytes <= budgetBytes - inFlight_;
}

bool MessageBudget::admit(std::size_t bytes) {
    if (!couldAdmit(bytes)) {
        return false;
    }
    inFlight_ += bytes;
    return true;
}

void MessageBudget::release(std::size_t bytes) {
    inFlight_ -= bytes < inFlight_ ? bytes : inFlight_;
}

}  // namespace qm
