#pragma once

#include "platform/UpdateFramework.h"

namespace qm::gtk {

// Stands in where no update engine is built in: every updater fails to start, and says why.
class UnavailableUpdateFramework final : public platform::UpdateFramework {
  public:
    std::shared_ptr<platform::UpdaterController> makeController(
        std::weak_ptr<platform::UpdaterDelegate> delegate,
        const platform::UpdaterOptions& options) override;
};

}  // namespace qm::gtk
