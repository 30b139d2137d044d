#pragma once

#include <string>

namespace qm::platform {

class Workspace {
  public:
    virtual ~Workspace() = default;
    // Hands the address to the user's default handler for it; true when one took it.
    virtual bool openURL(const std::string& url) = 0;
};

}  // namespace qm::platform
