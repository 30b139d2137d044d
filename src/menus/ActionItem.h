#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "menus/MenuItem.h"

namespace qm::menus {

class RadioGroup;

// A game's item: choosing it runs its handler with the item itself (a command, an option that
// flips its mark, a choice of a group).
class ActionItem final : public MenuItem {
  public:
    using Handler = std::function<void(ActionItem&)>;

    ActionItem(std::string title, std::string keyEquivalent, Handler handler);

    // Runs the handler with the item itself.
    void fire();

    bool activates() const override { return true; }
    void activate() override { fire(); }

    const Handler& handler() const { return handler_; }
    void setHandler(Handler handler) { handler_ = std::move(handler); }

    // The radio group this item belongs to, and its place in it; null for none.
    const std::shared_ptr<RadioGroup>& radioGroup() const { return radioGroup_; }
    std::size_t radioIndex() const { return radioIndex_; }
    void joinRadioGroup(std::shared_ptr<RadioGroup> group, std::size_t index) {
        radioGroup_ = std::move(group);
        radioIndex_ = index;
    }

  private:
    Handler handler_;
    std::shared_ptr<RadioGroup> radioGroup_;
    std::size_t radioIndex_ = 0;
};

}  // namespace qm::menus
