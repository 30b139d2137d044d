/*
 * Performs the menu's standard actions through a lookup table and reports which are possible at
 * the moment. Both entry points consult the same table, then the key window: canPerform tests what
 * the action's responder kind requires, and perform runs the row only after that test passes. A
 * row can receive a null window, so only those whose responder kind guarantees one may dereference
 * it.
 */
#include "ui/gtk/StandardActions.h"

#include <gtk/gtk.h>

#include <map>

#include "platform/Bundle.h"
#include "platform/WebView.h"
#include "ui/gtk/NativeApplication.h"
#include "ui/gtk/NativeWindow.h"

namespace qm::gtk {

namespace {

using menus::StandardAction;
// Performs an action on what it acts on; the table below only lists what can be there.
using Perform = void (*)(StandardActions&, NativeApplication&, NativeWindow*);

// The command is a template argument, not a parameter, so that an instantiation has the signature
// of Perform. There is no null check here: canPerform has to have found a window with a content
// view first.
template <platform::EditingCommand command>
void edit(StandardActions&, NativeApplication&, NativeWindow* window) {
    window->contentView()->executeEditingCommand(command);
}

}  // namespace

struct StandardActionTable {
    static const std::map<StandardAction, Perform>& rows() {
        using platform::EditingCommand;
        static const std::map<StandardAction, Perform> table = {
            {StandardAction::OrderFrontStandardAboutPanel,
             [](StandardActions& self, NativeApplication&, NativeWindow* window) {
                 self.showAbout(window);
             }},
            {StandardAction::Terminate, [](StandardActions&, NativeApplication& application,
                                           NativeWindow*) { application.terminate(); }},
            // A Linux desktop hides a window by minimising it.
            {StandardAction::Hide, [](StandardActions&, NativeApplication&,
                                      NativeWindow* window) { window->miniaturize(); }},
            {StandardAction::PerformMiniaturize,
             [](StandardActions&, NativeApplication&, NativeWindow* window) {
                 window->miniaturize();
             }},
            {StandardAction::UnhideAllApplications,
             [](StandardActions&, NativeApplication&, NativeWindow* window) {
                 gtk_window_present(window->gtkWindow());
             }},
            {StandardAction::PerformClose, [](StandardActions&, NativeApplication&,
                                              NativeWindow* window) { window->performClose(); }},
            {StandardAction::Undo, edit<EditingCommand::Undo>},
            {StandardAction::Redo, edit<EditingCommand::Redo>},
            {StandardAction::Cut, edit<EditingCommand::Cut>},
            {StandardAction::Copy, edit<EditingCommand::Copy>},
            {StandardAction::Paste, edit<EditingCommand::Paste>},
            {StandardAction::SelectAll, edit<EditingCommand::SelectAll>},
        };
        return table;
    }
};

bool StandardActions::canPerform(StandardAction action) const {
    // An action without a row is refused before the window is looked up, whatever its responder.
    if (!StandardActionTable::rows().contains(action)) {
        return false;
    }
    NativeWindow* window = application_.keyWindow();
    // The menus qualifier names a different class from the one this method belongs to. With a key
    // window that has no web view, a ContentView action yields false while a KeyWindow action
    // yields true.
    switch (menus::StandardActions::responder(action)) {
        case menus::Responder::Application:
            return true;
        case menus::Responder::KeyWindow:
            return window != nullptr;
        case menus::Responder::ContentView:
            return window != nullptr && window->contentView() != nullptr;
    }
    // A responder value outside the cases above counts as unavailable.
    return false;
}

void StandardActions::perform(StandardAction action) {
    auto row = StandardActionTable::rows().find(action);
    if (row != StandardActionTable::rows().end() && canPerform(action)) {
        row->second(*this, application_, application_.keyWindow());
    }
}

void StandardActions::showAbout(NativeWindow* window) {
    const InformationDictionary& info = bundle_.infoDictionary();
    // A null parent is accepted here, so the about row needs no window. The temporary strings last
    // until the end of the statement, which keeps their pointers valid during the call.
    gtk_show_about_dialog(window != nullptr ? window->gtkWindow() : nullptr, "program-name",
                          info.name().c_str(), "version", info.text("DisplayVersion").c_str(),
                          "modal", TRUE, nullptr);
}

}  // namespace qm::gtk
