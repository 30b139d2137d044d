#pragma once

#include <cstddef>

#include "platform/WebView.h"

namespace qm {

// The page's messages are read one at a time, but a page can post many at once: each waits in
// the main process, with its text, until it is read, and reading it costs a few times its size
// again. So the messages read one after another, before the main loop is idle again, count
// against one budget together, and a message beyond it is refused unread, which costs next to
// nothing and lets the waiting ones go quickly. A game's messages come nowhere near it.
class MessageBudget {
  public:
    static constexpr std::size_t budgetBytes = 4 * platform::ScriptMessage::maxBodyBytes;

    // Whether a message of `bytes` (its text in UTF-8) may be read now; counted if so.
    bool admit(std::size_t bytes);
    // The messages read so far are done with: the main loop went idle after them.
    void settle() { inFlight_ = 0; }
    std::size_t inFlight() const { return inFlight_; }

  private:
    std::size_t inFlight_ = 0;
};

}  // namespace qm
