#include "menus/StandardAction.h"

#include <array>

namespace qm::menus {

namespace {

struct Row {
    StandardAction action;
    std::string_view selector;
    Responder responder;
};

// The one table of standard actions: every selector is spelled here and nowhere else.
constexpr std::array<Row, 14> table = {{
    {StandardAction::OrderFrontStandardAboutPanel,
     "orderFrontStandardAboutPanel:", Responder::Application},
    {StandardAction::Hide, "hide:", Responder::KeyWindow},
    {StandardAction::HideOtherApplications, "hideOtherApplications:", Responder::Application},
    {StandardAction::UnhideAllApplications, "unhideAllApplications:", Responder::KeyWindow},
    {StandardAction::Terminate, "terminate:", Responder::Application},
    {StandardAction::PerformClose, "performClose:", Responder::KeyWindow},
    {StandardAction::PerformMiniaturize, "performMiniaturize:", Responder::KeyWindow},
    {StandardAction::Undo, "undo:", Responder::ContentView},
    {StandardAction::Redo, "redo:", Responder::ContentView},
    {StandardAction::Cut, "cut:", Responder::ContentView},
    {StandardAction::Copy, "copy:", Responder::ContentView},
    {StandardAction::Paste, "paste:", Responder::ContentView},
    {StandardAction::SelectAll, "selectAll:", Responder::ContentView},
    {StandardAction::ToggleFullScreen, "toggleFullScreen:", Responder::KeyWindow},
}};

const Row& rowOf(StandardAction action) {
    for (const Row& row : table) {
        if (row.action == action) {
            return row;
        }
    }
    return table.front();  // every enumerator has its row; the table is checked by tests
}

}  // namespace

std::string_view StandardActions::selector(StandardAction action) {
    return rowOf(action).selector;
}

std::optional<StandardAction> StandardActions::forSelector(std::string_view selector) {
    for (const Row& row : table) {
        if (row.selector == selector) {
            return row.action;
        }
    }
    return std::nullopt;
}

Responder StandardActions::responder(StandardAction action) {
    return rowOf(action).responder;
}

}  // namespace qm::menus
