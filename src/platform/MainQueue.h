#pragma once

#include <functional>

namespace qm::platform {

// One-shot work on the main loop: the core's timers, and what a worker thread (the update
// engine's) hands back. Both calls may come from any thread; the work always runs on the main
// thread, later, never inside the call.
class MainQueue {
  public:
    virtual ~MainQueue() = default;
    // As soon as the main loop is free.
    virtual void async(std::function<void()> work) = 0;
    virtual void asyncAfter(double seconds, std::function<void()> work) = 0;
    // Seconds on the clock the delays are measured on, which only goes forward.
    virtual double now() const = 0;
};

}  // namespace qm::platform
