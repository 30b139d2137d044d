#pragma once

#include "platform/FolderWatcher.h"

namespace qm::gtk {

// Changes below a folder, from GIO's file monitors. A GFileMonitor watches one folder, not the
// tree below it, so each folder gets one, and a folder made later gets one when it appears.
class GioFolderWatcher final : public platform::FolderWatcher {
  public:
    std::unique_ptr<platform::FolderWatch> watch(const std::string& folder,
                                                 std::function<void()> changed) override;
};

}  // namespace qm::gtk
