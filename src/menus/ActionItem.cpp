#include "menus/ActionItem.h"

namespace qm::menus {

ActionItem::ActionItem(std::string title, std::string keyEquivalent, Handler handler)
    : MenuItem(std::move(title), std::move(keyEquivalent)), handler_(std::move(handler)) {}

void ActionItem::fire() {
    if (handler_) {
        // Copied: a handler may replace itself while it runs.
        Handler handler = handler_;
        handler(*this);
    }
}

}  // namespace qm::menus
