#pragma once

#include "platform/Alerts.h"

namespace qm::gtk {

// Alerts as modal message dialogs: attached to a window (a sheet), or on their own.
class NativeAlerts final : public platform::Alerts {
  public:
    void beginSheetModal(const platform::Alert& alert, platform::Window& window,
                         platform::AlertCompletion completion) override;
    void runModal(const platform::Alert& alert, platform::AlertCompletion completion) override;
};

}  // namespace qm::gtk
