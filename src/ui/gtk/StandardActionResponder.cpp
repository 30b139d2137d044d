/*
 * Ties each standard menu action to a small function that carries it out on the application, the
 * key window or that window's content view. One table serves every question: performs looks only
 * for a row, canPerform also asks whether the action's target exists right now, and perform runs
 * the row only after canPerform agrees. The functions in the table therefore make no checks of
 * their own. The key window is looked up afresh on each call, so the answers change as windows
 * come and go.
 */
#include "ui/gtk/StandardActionResponder.h"

#include <gtk/gtk.h>

#include <map>

#include "platform/Bundle.h"
#include "platform/WebView.h"
#include "ui/gtk/AboutWindow.h"
#include "ui/gtk/NativeApplication.h"
#include "ui/gtk/NativeWindow.h"

namespace qm::gtk {

namespace {

using menus::StandardAction;
// Performs an action on what it acts on; the table below only lists what can be there.
using Perform = void (*)(StandardActionResponder&, NativeApplication&, NativeWindow*);

// The command is a template argument because Perform is a plain function pointer and has no room
// for captured data. The window and its content view are used unchecked: canPerform has found both
// when the action's responder is ContentView.
template <platform::EditingCommand command>
void edit(StandardActionResponder&, NativeApplication&, NativeWindow* window) {
    window->contentView()->executeEditingCommand(command);
}

}  // namespace

// Stands outside the unnamed namespace because the header names it as a friend; a struct inside
// would be a different type and could not call the private showAbout.
struct StandardActionRows {
    static const std::map<StandardAction, Perform>& rows() {
        using platform::EditingCommand;
        // Built on the first call and shared by every responder, which works because the rows hold
        // no state and receive the responder as an argument.
        static const std::map<StandardAction, Perform> table = {
            {StandardAction::OrderFrontStandardAboutPanel,
             [](StandardActionResponder& self, NativeApplication&, NativeWindow* window) {
                 self.showAbout(window);
             }},
            {StandardAction::Terminate, [](StandardActionResponder&, NativeApplication& application,
                                           NativeWindow*) { application.terminate(); }},
            // A Linux desktop hides a window by minimising it.
            {StandardAction::Hide, [](StandardActionResponder&, NativeApplication&,
                                      NativeWindow* window) { window->miniaturize(); }},
            {StandardAction::PerformMiniaturize,
             [](StandardActionResponder&, NativeApplication&, NativeWindow* window) {
                 window->miniaturize();
             }},
            {StandardAction::UnhideAllApplications,
             [](StandardActionResponder&, NativeApplication&, NativeWindow* window) {
                 gtk_window_present(window->gtkWindow());
             }},
            {StandardAction::PerformClose, [](StandardActionResponder&, NativeApplication&,
                                              NativeWindow* window) { window->performClose(); }},
            {StandardAction::Undo, edit<EditingCommand::Undo>},
            {StandardAction::Redo, edit<EditingCommand::Redo>},
            {StandardAction::Cut, edit<EditingCommand::Cut>},
            {StandardAction::Copy, edit<EditingCommand::Copy>},
            {StandardAction::Paste, edit<EditingCommand::Paste>},
            {StandardAction::SelectAll, edit<EditingCommand::SelectAll>},
            {StandardAction::ToggleFullScreen,
             [](StandardActionResponder&, NativeApplication&, NativeWindow* window) {
                 window->setFullScreen(!window->isFullScreen());
             }},
        };
        return table;
    }
};

bool StandardActionResponder::performs(StandardAction action) const {
    return StandardActionRows::rows().contains(action);
}

bool StandardActionResponder::canPerform(StandardAction action) const {
    if (!performs(action)) {
        return false;
    }
    NativeWindow* window = application_.keyWindow();
    switch (menus::StandardActions::responder(action)) {
        // No window is needed here, so a row reached this way may be handed a null window;
        // showAbout accepts one.
        case menus::Responder::Application:
            return true;
        case menus::Responder::KeyWindow:
            return window != nullptr;
        case menus::Responder::ContentView:
            return window != nullptr && window->contentView() != nullptr;
    }
    return false;
}

void StandardActionResponder::perform(StandardAction action) {
    auto row = StandardActionRows::rows().find(action);
    if (row != StandardActionRows::rows().end() && canPerform(action)) {
        // The iterator stays valid because the table is const and never changes.
        row->second(*this, application_, application_.keyWindow());
    }
}

void StandardActionResponder::showAbout(NativeWindow* window) {
    AboutWindow::show(window != nullptr ? window->gtkWindow() : nullptr, bundle_);
}

}  // namespace qm::gtk
