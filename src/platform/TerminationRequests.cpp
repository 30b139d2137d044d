#include "platform/TerminationRequests.h"

#include <utility>

namespace qm {

bool TerminationRequests::request(platform::ApplicationDelegate* delegate,
                                  platform::TerminationCompletion completion) {
    if (completion) {
        waiting_.push_back(std::move(completion));
    }
    if (quitting_) {
        settle(platform::TerminationOutcome::Quit);
        return false;
    }
    if (delegate != nullptr &&
        delegate->applicationShouldTerminate() != platform::TerminateReply::Now) {
        return false;  // the delegate asks first, and says later how it ended
    }
    quitting_ = true;
    if (delegate != nullptr) {
        delegate->applicationWillTerminate();
    }
    settle(platform::TerminationOutcome::Quit);
    return true;
}

void TerminationRequests::cancelled() {
    settle(platform::TerminationOutcome::Cancelled);
}

void TerminationRequests::settle(platform::TerminationOutcome outcome) {
    // Taken first: a completion may make a new request.
    for (auto& completion : std::exchange(waiting_, {})) {
        completion(outcome);
    }
}

}  // namespace qm
