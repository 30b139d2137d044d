#pragma once

#include <string>
#include <vector>

namespace qm::menus {

class Menu;

// A key equivalent as the menu model records it: a key and a modifier mask.
struct KeyEquivalent {
    std::string key;
    unsigned mask = 0;
    bool operator==(const KeyEquivalent&) const = default;
};

// Keys a toolkit answers by itself with something no player needs (GTK opens its own inspector
// on two of them). Each does nothing, unless an item of the menu bar claims it, as a developer's
// "Web Inspector" does.
struct ToolkitKeys {
    // The keys of `toolkitKeys` that no item of `mainMenu` answers, hidden items included.
    static std::vector<KeyEquivalent> toSwallow(const Menu& mainMenu,
                                                const std::vector<KeyEquivalent>& toolkitKeys);
};

}  // namespace qm::menus
