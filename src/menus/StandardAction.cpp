/*
 * Maps each standard action to what must exist before it can be performed, with a fixed answer
 * that doesn't look at the current windows.
 */
#include "menus/StandardAction.h"

namespace qm::menus {

Responder StandardActions::responder(StandardAction action) {
    switch (action) {
        case StandardAction::OrderFrontStandardAboutPanel:
        case StandardAction::HideOtherApplications:
        case StandardAction::Terminate:
            return Responder::Application;
        // Hide and Show All count as the window's actions, while Hide Others is the application's.
        case StandardAction::Hide:
        case StandardAction::UnhideAllApplications:
        case StandardAction::PerformClose:
        case StandardAction::PerformMiniaturize:
        case StandardAction::ToggleFullScreen:
            return Responder::KeyWindow;
        case StandardAction::Undo:
        case StandardAction::Redo:
        case StandardAction::Cut:
        case StandardAction::Copy:
        case StandardAction::Paste:
        case StandardAction::SelectAll:
            return Responder::ContentView;
    }
    // Only a value outside the enumeration gets here.
    return Responder::Application;
}

}  // namespace qm::menus
