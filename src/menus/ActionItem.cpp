/*
 * Lets a menu item answer its own action: performAction matches the action name and calls fire,
 * which runs the stored handler.
 */
#include "menus/ActionItem.h"

namespace qm::menus {

ActionItem::ActionItem(std::string title, std::string keyEquivalent, Handler handler)
    : MenuItem(std::move(title), fireAction, std::move(keyEquivalent)),
      handler_(std::move(handler)) {}

void ActionItem::fire(MenuItem*) {
    if (handler_) {
        // Copied: a handler may replace itself while it runs.
        Handler handler = handler_;
        handler(*this);
    }
}

// shared_from_this needs an owning shared_ptr; without one it throws std::bad_weak_ptr.
std::shared_ptr<MenuTarget> ActionItem::target() const {
    return std::const_pointer_cast<ActionItem>(
        std::static_pointer_cast<const ActionItem>(shared_from_this()));
}

void ActionItem::performAction(const std::string& action, MenuItem& sender) {
    if (action == fireAction) {
        fire(&sender);
    }
}

}  // namespace qm::menus
