#pragma once

#include <chrono>
#include <functional>

#include "platform/MainQueue.h"

namespace qm::gtk {

// One-shot work on the GLib main loop: the core's timers, and what the update engine's worker
// thread hands back.
class GLibMainQueue final : public platform::MainQueue {
  public:
    void asyncAfter(double seconds, std::function<void()> work) override;

    // Runs `work` once on the main loop after `delay` (zero: as soon as it is idle). Callable
    // from any thread: sources are added to the default main context, which is thread-safe.
    static void schedule(std::chrono::milliseconds delay, std::function<void()> work);
};

}  // namespace qm::gtk
