#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace qm::menus {

using MenuArgument = std::variant<std::int64_t, bool>;

// Where the game's menu items send their commands: a command name and its arguments.
using MenuCommandSink =
    std::function<void(const std::string& command, const std::vector<MenuArgument>& arguments)>;

}  // namespace qm::menus
