#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "menus/MenuItem.h"
#include "menus/MenuTarget.h"

namespace qm::menus {

// A menu item that is its own target: choosing it runs its handler with the item itself.
class ActionItem final : public MenuItem, public MenuTarget {
  public:
    using Handler = std::function<void(ActionItem&)>;
    static constexpr const char* fireAction = "fire:";

    ActionItem(std::string title, std::string keyEquivalent, Handler handler);

    // The item's action; the sender plays no part.
    void fire(MenuItem* sender);

    const Handler& handler() const { return handler_; }
    void setHandler(Handler handler) { handler_ = std::move(handler); }

    // The items of the radio group this item belongs to, in order; empty when none.
    const std::vector<std::weak_ptr<ActionItem>>& radioGroup() const { return radioGroup_; }
    void setRadioGroup(std::vector<std::weak_ptr<ActionItem>> group) {
        radioGroup_ = std::move(group);
    }

    std::shared_ptr<MenuTarget> target() const override;
    void performAction(const std::string& action, MenuItem& sender) override;
    bool validateMenuItem(const MenuItem&) override { return true; }

  private:
    Handler handler_;
    std::vector<std::weak_ptr<ActionItem>> radioGroup_;
};

}  // namespace qm::menus
