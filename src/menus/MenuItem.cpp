/*
 * Runs a menu item's action and tells its observers of changes. The setters store the new value
 * before they notify, so an observer that reads the item sees its new state.
 */
#include "menus/MenuItem.h"

#include <vector>

namespace qm::menus {

MenuItem::MenuItem(std::string title, std::string keyEquivalent, Activation activation)
    : title_(std::move(title)),
      keyEquivalent_(std::move(keyEquivalent)),
      activation_(std::move(activation)) {}

std::shared_ptr<MenuItem> MenuItem::separatorItem() {
    auto item = std::make_shared<MenuItem>("");
    item->separator_ = true;
    // Clears the Command modifier that a new item starts with.
    item->modifierMask_ = 0;
    return item;
}

void MenuItem::activate() {
    if (activation_) {
        // Copied: an activation may replace itself while it runs.
        Activation activation = activation_;
        activation(*this);
    }
}

void MenuItem::setState(ControlState state) {
    // Setting the same state again notifies no one.
    if (state_ != state) {
        state_ = state;
        changed();
    }
}

void MenuItem::setHidden(bool hidden) {
    if (hidden_ != hidden) {
        hidden_ = hidden;
        changed();
    }
}

// The id returned is what removeObserver takes; ids count up and are not reused after a removal.
int MenuItem::addObserver(Observer observer) {
    observers_[nextObserver_] = std::move(observer);
    return nextObserver_++;
}

void MenuItem::removeObserver(int id) {
    observers_.erase(id);
}

void MenuItem::changed() {
    // Copied, so an observer may add or remove observers while it is told.
    std::vector<Observer> current;
    for (const auto& [id, observer] : observers_) {
        current.push_back(observer);
    }
    // Works from the copy: an observer removed during this round is still called, and one added
    // waits for the next.
    for (const Observer& observer : current) {
        observer(*this);
    }
}

}  // namespace qm::menus
