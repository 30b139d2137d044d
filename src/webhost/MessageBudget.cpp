#include "webhost/MessageBudget.h"

namespace qm {

bool MessageBudget::admit(std::size_t bytes) {
    if (bytes > platform::ScriptMessage::maxBodyBytes || bytes > budgetBytes - inFlight_) {
        return false;
    }
    inFlight_ += bytes;
    return true;
}

}  // namespace qm
