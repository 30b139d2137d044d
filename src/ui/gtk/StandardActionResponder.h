#pragma once

#include "menus/StandardAction.h"
#include "menus/StandardActionPerformer.h"

namespace qm::platform {
class Bundle;
}

namespace qm::gtk {

class NativeApplication;
class NativeWindow;

// Answers the menu's standard actions (those with no target of their own) on this desktop:
// quitting, the window's close and minimise, the about dialog, and editing in the web view.
// One table says what performs each; an action it has no row for ("Hide Others": nothing on a
// Linux desktop hides other applications) is not performed here, so its item is not shown.
// GTK fills no menu by itself: the services menu would stay empty, and is not shown either.
class StandardActionResponder final : public menus::StandardActionPerformer {
  public:
    StandardActionResponder(NativeApplication& application, const platform::Bundle& bundle)
        : application_(application), bundle_(bundle) {}

    // The action has a row.
    bool performs(menus::StandardAction action) const override;
    // Something answers the action now: it has a row, and what it acts on is there.
    bool canPerform(menus::StandardAction action) const override;
    void perform(menus::StandardAction action) override;
    bool fillsMenu(menus::MenuRole) const override { return false; }

  private:
    friend struct StandardActionRows;
    void showAbout(NativeWindow* window);

    NativeApplication& application_;
    const platform::Bundle& bundle_;
};

}  // namespace qm::gtk
