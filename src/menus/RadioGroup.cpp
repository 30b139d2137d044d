/*
 * Resolves members by index and switches a whole group at once, locking each weak reference only
 * while it is used.
 */
#include "menus/RadioGroup.h"

#include "menus/ActionItem.h"

namespace qm::menus {

RadioGroup::RadioGroup(const std::vector<std::shared_ptr<ActionItem>>& members)
    : members_(members.begin(), members.end()) {}

std::shared_ptr<ActionItem> RadioGroup::member(std::size_t index) const {
    return index < members_.size() ? members_[index].lock() : nullptr;
}

void RadioGroup::select(const ActionItem& chosen) const {
    for (const auto& weak : members_) {
        if (auto member = weak.lock()) {
            // Identity is the address, so a `chosen` from outside the group turns every living
            // member off.
            member->setState(member.get() == &chosen ? ControlState::On : ControlState::Off);
        }
    }
}

}  // namespace qm::menus
