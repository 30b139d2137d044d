#pragma once

#include <cstddef>

#include "platform/WebView.h"

namespace qm {

// The bytes of the page's messages the shell holds at once: those waiting to be read and the one
// being read and handled. A message beyond the budget is refused unread, which costs next to
// nothing. A game's messages come nowhere near it.
class MessageBudget {
  public:
    static constexpr std::size_t budgetBytes = 4 * platform::ScriptMessage::maxBodyBytes;

    // Whether a message of `bytes` (its text in UTF-8) may be read now; counted if so.
    [[nodiscard]] bool admit(std::size_t bytes);
    // Whether a message of `bytes` would be admitted now; nothing is counted.
    bool couldAdmit(std::size_t bytes) const;
    // A message admitted with `bytes` has been handled.
    void release(std::size_t bytes);
    std::size_t inFlight() const { return inFlight_; }

  private:
    std::size_t inFlight_ = 0;
};

}  // namespace qm
