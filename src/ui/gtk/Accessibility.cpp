#include "ui/gtk/Accessibility.h"

namespace qm::gtk {

void Accessibility::name(GtkWidget* widget, const std::string& name) {
    // GTK 4.8 reads a name and everything the widget is labelled by, one after the other; a
    // button is labelled by the label inside it, which says the same again.
    gtk_accessible_reset_relation(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_RELATION_LABELLED_BY);
    gtk_accessible_update_property(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   name.c_str(), -1);
}

void Accessibility::describe(GtkWidget* widget, const std::string& description) {
    gtk_accessible_update_property(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_PROPERTY_DESCRIPTION,
                                   description.c_str(), -1);
}

void Accessibility::closeOnEscape(GtkWindow* window) {
    GtkEventController* controller = gtk_shortcut_controller_new();
    // The window's own action: the shortcut holds no pointer that could outlive anything.
    gtk_shortcut_controller_add_shortcut(
        GTK_SHORTCUT_CONTROLLER(controller),
        gtk_shortcut_new(gtk_keyval_trigger_new(GDK_KEY_Escape, GdkModifierType(0)),
                         gtk_named_action_new("window.close")));
    gtk_widget_add_controller(GTK_WIDGET(window), controller);
}

}  // namespace qm::gtk
