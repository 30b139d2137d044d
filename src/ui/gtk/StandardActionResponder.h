#pragma once

#include "menus/StandardAction.h"

namespace qm::platform {
class Bundle;
}

namespace qm::gtk {

class NativeApplication;
class NativeWindow;

// Answers the menu's standard actions (those with no target of their own) on this desktop:
// quitting, the window's close and minimise, the about dialog, and editing in the web view.
// One table says what performs each; an action it has no row for ("Hide Others": nothing on a
// Linux desktop hides other applications) stays disabled.
class StandardActionResponder {
  public:
    StandardActionResponder(NativeApplication& application, const platform::Bundle& bundle)
        : application_(application), bundle_(bundle) {}

    // Something answers the action now: it has a row, and what it acts on is there.
    bool canPerform(menus::StandardAction action) const;
    void perform(menus::StandardAction action);

  private:
    friend struct StandardActionRows;
    void showAbout(NativeWindow* window);

    NativeApplication& application_;
    const platform::Bundle& bundle_;
};

}  // namespace qm::gtk
