#pragma once

#include <functional>
#include <utility>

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
    // Once the main loop has nothing else waiting: the events and messages queued now, and
    // those that keep coming without a pause, all come first.
    virtual void whenIdle(std::function<void()> work) { async(std::move(work)); }
    // Seconds on the clock the delays are measured on, which only goes forward.
    virtual double now() const = 0;
};

}  // namespace qm::platform
