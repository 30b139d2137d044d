#pragma once

#include <optional>
#include <string_view>

namespace qm::menus {

// The platform's own actions that a menu item sends when it has no target of its own: the
// about panel, hiding, quitting, the window's close and minimise, and editing. The front end
// answers each one from what it acts on, and an item is enabled only while something answers.
enum class StandardAction {
    OrderFrontStandardAboutPanel,
    Hide,
    HideOtherApplications,
    UnhideAllApplications,
    Terminate,
    PerformClose,
    PerformMiniaturize,
    Undo,
    Redo,
    Cut,
    Copy,
    Paste,
    SelectAll,
    ToggleFullScreen,
};

// What an action acts on, and so what must exist for it to be performed.
enum class Responder {
    Application,  // always there
    KeyWindow,    // the window in front
    ContentView,  // what the window in front shows (the web view)
};

struct StandardActions {
    // The selector a menu item records, "performClose:" for PerformClose.
    static std::string_view selector(StandardAction action);
    static std::optional<StandardAction> forSelector(std::string_view selector);
    static Responder responder(StandardAction action);
};

}  // namespace qm::menus
