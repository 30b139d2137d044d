#pragma once

#include <vector>

#include "platform/Application.h"

namespace qm {

// How an application object answers termination requests, the same on every front end: it
// asks its delegate, keeps each request the delegate holds back until the delegate settles it,
// and says when the main loop must stop. Front ends only stop their loop when told.
class TerminationRequests {
  public:
    // A termination request. True when the application ends now: the delegate answered Now (and
    // has heard applicationWillTerminate), and every waiting completion has heard Quit. Once
    // quitting is decided, later requests only hear Quit and are not passed on.
    bool request(platform::ApplicationDelegate* delegate,
                 platform::TerminationCompletion completion);

    // The delegate kept the application running: every waiting completion hears Cancelled.
    void cancelled();

    bool quitting() const { return quitting_; }

  private:
    void settle(platform::TerminationOutcome outcome);

    std::vector<platform::TerminationCompletion> waiting_;
    bool quitting_ = false;
};

}  // namespace qm
