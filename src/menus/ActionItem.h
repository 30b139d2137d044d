#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "menus/MenuItem.h"
#include "menus/MenuTarget.h"

namespace qm::menus {

class RadioGroup;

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

    // The radio group this item belongs to, and its place in it; null for none.
    const std::shared_ptr<RadioGroup>& radioGroup() const { return radioGroup_; }
    std::size_t radioIndex() const { return radioIndex_; }
    void joinRadioGroup(std::shared_ptr<RadioGroup> group, std::size_t index) {
        radioGroup_ = std::move(group);
        radioIndex_ = index;
    }

    std::shared_ptr<MenuTarget> target() const override;
    void performAction(const std::string& action, MenuItem& sender) override;
    bool validateMenuItem(const MenuItem&) override { return true; }

  private:
    Handler handler_;
    std::shared_ptr<RadioGroup> radioGroup_;
    std::size_t radioIndex_ = 0;
};

}  // namespace qm::menus
