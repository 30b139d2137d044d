#pragma once

#include <chrono>
#include <functional>

#include "platform/MainQueue.h"

namespace qm::gtk {

// One-shot work on the GLib main loop. Sources are added to the default main context, which is
// thread-safe, so the update engine's worker thread posts here too.
class GLibMainQueue final : public platform::MainQueue {
  public:
    void async(std::function<void()> work) override;
    void asyncAfter(double seconds, std::function<void()> work) override;
    void whenIdle(std::function<void()> work) override;
    double now() const override;

  private:
    // Runs `work` once on the main loop after `delay` (zero: as soon as it is idle), at the
    // source priority `priority` when it is idle.
    static void schedule(std::chrono::milliseconds delay, std::function<void()> work,
                         int priority = 0);
};

}  // namespace qm::gtk
