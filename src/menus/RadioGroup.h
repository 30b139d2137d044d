#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace qm::menus {

class ActionItem;

// Items of which exactly one is on: the difficulty levels. The items own the group (each holds
// it), and the group holds them weakly, so there is no cycle; a front end shows the group as
// one choice among its members, by their index.
class RadioGroup {
  public:
    explicit RadioGroup(const std::vector<std::shared_ptr<ActionItem>>& members);

    std::size_t size() const { return members_.size(); }
    // The member at `index`; null once it is gone.
    std::shared_ptr<ActionItem> member(std::size_t index) const;

    // Turns `chosen` on and every other member off.
    void select(const ActionItem& chosen) const;

  private:
    std::vector<std::weak_ptr<ActionItem>> members_;
};

}  // namespace qm::menus
