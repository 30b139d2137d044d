#pragma once

#include <string>

namespace qm::platform {
class Bundle;
}

namespace qm::gtk {

class NativeApplication;

// Answers the menu's standard actions (those with no target of their own): quitting, the
// window's close and minimise, the about dialog, and editing in the web view. An action that
// nothing here answers stays disabled.
class StandardActions {
  public:
    StandardActions(NativeApplication& application, const platform::Bundle& bundle)
        : application_(application), bundle_(bundle) {}

    bool canPerform(const std::string& action) const;
    void perform(const std::string& action);

  private:
    void showAbout();

    NativeApplication& application_;
    const platform::Bundle& bundle_;
};

}  // namespace qm::gtk
