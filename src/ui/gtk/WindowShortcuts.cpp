/*
 * Attaches keyboard shortcuts to a window and runs their callbacks while a lifetime token is
 * alive. add gives each parsed shortcut its own heap-held copy of the callback and token, freed
 * with the GTK action; run consults them when the key is pressed.
 */
#include "ui/gtk/WindowShortcuts.h"

namespace qm::gtk {

namespace {

struct Held {
    std::weak_ptr<bool> alive;
    std::function<bool()> perform;
};

gboolean run(GtkWidget*, GVariant*, gpointer data) {
    auto* held = static_cast<Held*>(data);
    // The token is tested first, so once it has expired the callback is not called. FALSE tells
    // GTK the key was not handled.
    return !held->alive.expired() && held->perform() ? TRUE : FALSE;
}

}  // namespace

void WindowShortcuts::add(GtkWindow* window, const std::vector<Shortcut>& shortcuts,
                          std::weak_ptr<bool> alive) {
    GtkEventController* controller = gtk_shortcut_controller_new();
    gtk_event_controller_set_propagation_phase(controller, GTK_PHASE_CAPTURE);
    for (const Shortcut& shortcut : shortcuts) {
        GtkShortcutTrigger* trigger =
            gtk_shortcut_trigger_parse_string(shortcut.accelerator.c_str());
        // An accelerator that GTK can't parse is skipped, and the others are still added.
        if (trigger == nullptr) {
            continue;
        }
        GtkShortcutAction* action =
            gtk_callback_action_new(run, new Held{alive, shortcut.perform},
                                    [](gpointer data) { delete static_cast<Held*>(data); });
        // Each call takes over what it is given: the shortcut its trigger and action, the
        // controller its shortcut, the window its controller.
        gtk_shortcut_controller_add_shortcut(GTK_SHORTCUT_CONTROLLER(controller),
                                             gtk_shortcut_new(trigger, action));
    }
    gtk_widget_add_controller(GTK_WIDGET(window), controller);
}

}  // namespace qm::gtk
