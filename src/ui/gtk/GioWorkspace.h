#pragma once

#include "platform/Workspace.h"

namespace qm::gtk {

// Opens addresses with the user's default handler through GIO, never through a shell.
class GioWorkspace final : public platform::Workspace {
  public:
    bool openURL(const std::string& url) override;
};

}  // namespace qm::gtk
