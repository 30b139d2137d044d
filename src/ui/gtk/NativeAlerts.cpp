#include "ui/gtk/NativeAlerts.h"

#include <gtk/gtk.h>

#include "ui/gtk/Accessibility.h"
#include "ui/gtk/AnswerOnce.h"
#include "ui/gtk/NativeWindow.h"
#include "ui/gtk/SignalConnection.h"

G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace qm::gtk {

namespace {

GtkMessageType messageType(platform::AlertStyle style) {
    switch (style) {
        case platform::AlertStyle::Informational:
            return GTK_MESSAGE_INFO;
        case platform::AlertStyle::Critical:
            return GTK_MESSAGE_ERROR;
        case platform::AlertStyle::Warning:
            break;
    }
    return GTK_MESSAGE_WARNING;
}

// Which button Return presses: the one whose key is "\r", else the first one that has no key
// of its own set.
int defaultButton(const platform::Alert& alert) {
    for (std::size_t i = 0; i < alert.buttons.size(); ++i) {
        if (alert.buttons[i].keyEquivalent == "\r") {
            return static_cast<int>(i);
        }
    }
    if (!alert.buttons.empty() && !alert.buttons.front().keyEquivalent) {
        return 0;
    }
    return -1;
}

void show(const platform::Alert& alert, GtkWindow* parent, platform::AlertCompletion completion) {
    GtkWidget* dialog = gtk_message_dialog_new(
        parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
        messageType(alert.style), GTK_BUTTONS_NONE, "%s", alert.messageText.c_str());
    // A screen reader announces a dialog by its name and description as it appears; a message
    // dialog has neither of its own.
    Accessibility::name(dialog, alert.messageText);
    if (!alert.informativeText.empty()) {
        gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s",
                                                 alert.informativeText.c_str());
        Accessibility::describe(dialog, alert.informativeText);
    }
    for (std::size_t i = 0; i < alert.buttons.size(); ++i) {
        const platform::AlertButton& entry = alert.buttons[i];
        GtkWidget* button =
            gtk_dialog_add_button(GTK_DIALOG(dialog), entry.title.c_str(), static_cast<int>(i));
        Accessibility::name(button, entry.title);
        if (entry.hasDestructiveAction) {
            gtk_widget_add_css_class(button, "destructive-action");
        }
    }
    if (int button = defaultButton(alert); button >= 0) {
        gtk_dialog_set_default_response(GTK_DIALOG(dialog), button);
    }
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    // The handler lives as long as the dialog. A dialog destroyed without a response (with its
    // window, say) drops it, and the completion still hears "no button".
    auto answer =
        std::make_shared<AnswerOnce<platform::AlertResponse>>(std::move(completion), std::nullopt);
    Signal<void(GtkDialog*, int)>::connect(
        GTK_DIALOG(dialog), "response", [answer](GtkDialog* dialog, int response) {
            // GTK's own answers (closed, deleted) are negative; the buttons were added as their
            // places.
            platform::AlertResponse code =
                response >= 0 ? platform::AlertResponse(static_cast<std::size_t>(response))
                              : std::nullopt;
            // Destroying the dialog frees this handler with everything it holds, while it runs:
            // what is needed afterwards is taken out first.
            auto answered = answer;
            gtk_window_destroy(GTK_WINDOW(dialog));
            (*answered)(code);
        });
    gtk_window_present(GTK_WINDOW(dialog));
}

}  // namespace

void NativeAlerts::beginSheetModal(const platform::Alert& alert, platform::Window& window,
                                   platform::AlertCompletion completion) {
    auto* native = dynamic_cast<NativeWindow*>(&window);
    show(alert, native != nullptr ? native->gtkWindow() : nullptr, std::move(completion));
}

void NativeAlerts::runModal(const platform::Alert& alert, platform::AlertCompletion completion) {
    show(alert, nullptr, std::move(completion));
}

}  // namespace qm::gtk

G_GNUC_END_IGNORE_DEPRECATIONS
