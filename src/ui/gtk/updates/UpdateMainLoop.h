#pragma once

#include "updates/engine/MainThread.h"

namespace qm::gtk {

// The update engine's way back to the GLib main loop.
class UpdateMainLoop final : public updates::MainThread {
  public:
    void post(std::function<void()> work) override;
    void postAfter(std::chrono::milliseconds delay, std::function<void()> work) override;
};

}  // namespace qm::gtk
