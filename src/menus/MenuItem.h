#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "menus/StandardAction.h"

namespace qm::menus {

class Menu;

enum class ControlState { Mixed = -1, Off = 0, On = 1 };

// Modifier masks, as the menu model records them: the bits of the original platform's event
// modifier flags (Shift 1 << 17, Option 1 << 19, Command 1 << 20), so a mask written in the
// model means the same on every front end. The GTK one reads Command as Control and Option as
// Alt; an item made without a mask has Command alone.
enum ModifierFlag : unsigned {
    ModifierShift = 1u << 17,
    ModifierOption = 1u << 19,
    ModifierCommand = 1u << 20,
};

// One entry of a menu: a title with its key equivalent and what choosing it does, or a
// separator. The item owns what it does: a front end only asks it whether it is enabled and
// has it activate itself. Front ends observe items and show every change at once.
class MenuItem : public std::enable_shared_from_this<MenuItem> {
  public:
    using Observer = std::function<void(MenuItem&)>;
    using Activation = std::function<void(MenuItem&)>;
    using Validation = std::function<bool(const MenuItem&)>;

    // A key equivalent is one lower-case letter or digit, or the name of a function key ("F5");
    // empty for none. An item made without an activation only holds a submenu.
    explicit MenuItem(std::string title, std::string keyEquivalent = "",
                      Activation activation = nullptr);
    virtual ~MenuItem() = default;
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;

    static std::shared_ptr<MenuItem> separatorItem();

    bool isSeparator() const { return separator_; }
    const std::string& title() const { return title_; }
    const std::string& keyEquivalent() const { return keyEquivalent_; }
    unsigned keyEquivalentModifierMask() const { return modifierMask_; }
    void setKeyEquivalentModifierMask(unsigned mask) { modifierMask_ = mask; }

    // Whether choosing the item does anything (an item that only holds a submenu does not).
    virtual bool activates() const { return static_cast<bool>(activation_); }
    // Does what the item does. The front end asks isEnabled first.
    virtual void activate();
    void setActivation(Activation activation) { activation_ = std::move(activation); }

    // Whether the item can be chosen now, asked whenever the menu is brought up to date.
    bool isEnabled() const { return !validation_ || validation_(*this); }
    void setValidation(Validation validation) { validation_ = std::move(validation); }

    // The standard action the item sends to the front end, for items of the shell's own
    // (quitting, editing, the window's close); none for the game's.
    std::optional<StandardAction> standardAction() const { return standardAction_; }
    void setStandardAction(StandardAction action) { standardAction_ = action; }

    const std::shared_ptr<Menu>& submenu() const { return submenu_; }
    void setSubmenu(std::shared_ptr<Menu> submenu) { submenu_ = std::move(submenu); }

    // Whether the item shows its state (a check mark) at all, as options do.
    bool showsState() const { return showsState_; }
    void setShowsState(bool shows) { showsState_ = shows; }

    ControlState state() const { return state_; }
    void setState(ControlState state);
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);

    // Observers hear of state, hidden and enabled changes.
    int addObserver(Observer observer);
    void removeObserver(int id);
    // Tells observers that something they show may have changed (whether it is enabled).
    void changed();

  private:
    std::string title_;
    std::string keyEquivalent_;
    unsigned modifierMask_ = ModifierCommand;
    Activation activation_;
    Validation validation_;
    std::optional<StandardAction> standardAction_;
    std::shared_ptr<Menu> submenu_;
    ControlState state_ = ControlState::Off;
    bool hidden_ = false;
    bool showsState_ = false;
    bool separator_ = false;
    std::map<int, Observer> observers_;
    int nextObserver_ = 0;
};

}  // namespace qm::menus
