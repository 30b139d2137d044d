#pragma once

#include "menus/Menu.h"
#include "menus/StandardAction.h"

namespace qm::menus {

// What a front end does with the menu's standard actions. The menu model asks it which actions
// and menus it has at all while the menu is built, so an item it could never perform is not
// shown there, and hands it the action when such an item is chosen.
class StandardActionPerformer {
  public:
    virtual ~StandardActionPerformer() = default;
    // Whether this front end performs the action at all ("Hide Others" has no meaning where
    // nothing hides other applications).
    virtual bool performs(StandardAction action) const = 0;
    // Whether what the action acts on is there now (a window for Close Window).
    virtual bool canPerform(StandardAction action) const = 0;
    virtual void perform(StandardAction action) = 0;
    // Whether the front end fills a menu registered as `role` by itself (the services menu):
    // an empty menu it would never fill is left out.
    virtual bool fillsMenu(MenuRole role) const = 0;
};

}  // namespace qm::menus
