#pragma once

namespace qm::menus {

// The shell's own actions, which the menu model hands to the front end to perform: the about
// panel, hiding, quitting, the window's close and minimise, and editing. The front end answers
// each one from what it acts on; an item is enabled only while something answers, and an
// action a front end has no answer for leaves its item out of that front end's menus.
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
    static Responder responder(StandardAction action);
};

}  // namespace qm::menus
