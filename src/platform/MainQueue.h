#pragma once

#include <functional>

namespace qm::platform {

// One-shot work on the main loop.
class MainQueue {
  public:
    virtual ~MainQueue() = default;
    virtual void asyncAfter(double seconds, std::function<void()> work) = 0;
};

}  // namespace qm::platform
