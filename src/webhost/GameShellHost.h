#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace qm {

// Who hears the page's messages (every type but "log"). The shell holds its host weakly.
class GameShellHost {
  public:
    virtual ~GameShellHost() = default;
    virtual void handlePageMessage(const std::string& type,
                                   const std::optional<nlohmann::json>& payload) = 0;
};

}  // namespace qm
