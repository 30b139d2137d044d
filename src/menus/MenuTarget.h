#pragma once

#include <string>

namespace qm::menus {

class MenuItem;

// What a menu item with a target sends its action to.
class MenuTarget {
  public:
    virtual ~MenuTarget() = default;
    virtual void performAction(const std::string& action, MenuItem& sender) = 0;
    // Whether the item is enabled, asked whenever the menu is brought up to date.
    virtual bool validateMenuItem(const MenuItem& item) = 0;
};

}  // namespace qm::menus
