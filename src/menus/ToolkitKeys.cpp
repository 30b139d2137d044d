/*
 * Gathers the keys claimed anywhere in the menu tree, then keeps the toolkit keys not among them,
 * in their given order.
 */
#include "menus/ToolkitKeys.h"

#include <algorithm>
#include <functional>

#include "menus/Menu.h"
#include "menus/MenuItem.h"

namespace qm::menus {

std::vector<KeyEquivalent> ToolkitKeys::toSwallow(const Menu& mainMenu,
                                                  const std::vector<KeyEquivalent>& toolkitKeys) {
    std::vector<KeyEquivalent> claimed;
    // A std::function, because the lambda calls itself by name for submenus.
    std::function<void(const Menu&)> collect = [&](const Menu& menu) {
        for (const auto& item : menu.items()) {
            // An item with a submenu counts only through its children; its own key is not
            // collected.
            if (item->submenu()) {
                collect(*item->submenu());
            } else if (!item->keyEquivalent().empty()) {
                claimed.push_back({item->keyEquivalent(), item->keyEquivalentModifierMask()});
            }
        }
    };
    collect(mainMenu);
    std::vector<KeyEquivalent> swallowed;
    for (const KeyEquivalent& key : toolkitKeys) {
        // Key and mask must both be equal: the same key under another mask claims nothing.
        if (std::find(claimed.begin(), claimed.end(), key) == claimed.end()) {
            swallowed.push_back(key);
        }
    }
    return swallowed;
}

}  // namespace qm::menus
