#include "ui/gtk/StandardActions.h"

#include <gtk/gtk.h>

#include <map>

#include "platform/Bundle.h"
#include "platform/WebView.h"
#include "ui/gtk/NativeApplication.h"
#include "ui/gtk/NativeWindow.h"

namespace qm::gtk {

namespace {

const std::map<std::string, platform::EditingCommand>& editingCommands() {
    static const std::map<std::string, platform::EditingCommand> commands = {
        {"undo:", platform::EditingCommand::Undo},
        {"redo:", platform::EditingCommand::Redo},
        {"cut:", platform::EditingCommand::Cut},
        {"copy:", platform::EditingCommand::Copy},
        {"paste:", platform::EditingCommand::Paste},
        {"selectAll:", platform::EditingCommand::SelectAll},
    };
    return commands;
}

}  // namespace

bool StandardActions::canPerform(const std::string& action) const {
    if (action == "terminate:" || action == "orderFrontStandardAboutPanel:") {
        return true;
    }
    NativeWindow* window = application_.keyWindow();
    if (action == "performClose:" || action == "performMiniaturize:" || action == "hide:" ||
        action == "unhideAllApplications:") {
        return window != nullptr;
    }
    if (editingCommands().contains(action)) {
        return window != nullptr && window->contentView() != nullptr;
    }
    // "hideOtherApplications:" and the like: nothing on this desktop answers them.
    return false;
}

void StandardActions::perform(const std::string& action) {
    if (!canPerform(action)) {
        return;
    }
    NativeWindow* window = application_.keyWindow();
    if (action == "terminate:") {
        application_.terminate();
    } else if (action == "orderFrontStandardAboutPanel:") {
        showAbout();
    } else if (action == "performClose:") {
        window->performClose();
    } else if (action == "performMiniaturize:" || action == "hide:") {
        window->miniaturize();
    } else if (action == "unhideAllApplications:") {
        gtk_window_present(window->gtkWindow());
    } else if (auto command = editingCommands().find(action); command != editingCommands().end()) {
        window->contentView()->executeEditingCommand(command->second);
    }
}

void StandardActions::showAbout() {
    std::string name = bundle_.infoText("Name");
    if (name.empty()) {
        name = "Quillmere";
    }
    std::string version = bundle_.infoText("DisplayVersion");
    NativeWindow* window = application_.keyWindow();
    gtk_show_about_dialog(window != nullptr ? window->gtkWindow() : nullptr, "program-name",
                          name.c_str(), "version", version.c_str(), "modal", TRUE, nullptr);
}

}  // namespace qm::gtk
