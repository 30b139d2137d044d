#pragma once

#include "platform/MainQueue.h"

namespace qm::gtk {

class GLibMainQueue final : public platform::MainQueue {
  public:
    void asyncAfter(double seconds, std::function<void()> work) override;
};

}  // namespace qm::gtk
