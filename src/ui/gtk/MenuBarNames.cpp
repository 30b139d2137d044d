#include "ui/gtk/MenuBarNames.h"

#include <string>

#include "ui/gtk/Accessibility.h"
#include "ui/gtk/Holders.h"

namespace qm::gtk {

namespace {

// The first widget of the type at or below `widget`, in the order of the widget tree.
GtkWidget* findBelow(GtkWidget* widget, GType type) {
    if (G_TYPE_CHECK_INSTANCE_TYPE(widget, type)) {
        return widget;
    }
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr;
         child = gtk_widget_get_next_sibling(child)) {
        if (GtkWidget* found = findBelow(child, type)) {
            return found;
        }
    }
    return nullptr;
}

void nameAccessible(gpointer object, const std::string& name) {
    if (GTK_IS_ACCESSIBLE(object)) {
        gtk_accessible_update_property(GTK_ACCESSIBLE(object), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                       name.c_str(), -1);
    }
}

// A popover menu shows its menu and each submenu as a page of a stack: the first page is the
// menu itself, the others are named after their submenu's title.
void namePages(GtkWidget* popover, const std::string& title) {
    auto* stack = findBelow(popover, GTK_TYPE_STACK);
    if (stack == nullptr) {
        return;
    }
    auto pages = GObjectRef<GtkSelectionModel>::adopt(gtk_stack_get_pages(GTK_STACK(stack)));
    guint count = g_list_model_get_n_items(G_LIST_MODEL(pages.get()));
    for (guint index = 0; index < count; ++index) {
        auto page = GObjectRef<GObject>::adopt(
            static_cast<GObject*>(g_list_model_get_item(G_LIST_MODEL(pages.get()), index)));
        const char* pageName = gtk_stack_page_get_name(GTK_STACK_PAGE(page.get()));
        bool main = index == 0 || pageName == nullptr || *pageName == '\0';
        nameAccessible(page.get(), main ? title : std::string(pageName));
    }
}

}  // namespace

void MenuBarNames::apply(GtkWindow* window) {
    GtkWidget* bar = findBelow(GTK_WIDGET(window), GTK_TYPE_POPOVER_MENU_BAR);
    if (bar == nullptr) {
        return;
    }
    if (const char* title = gtk_window_get_title(window)) {
        Accessibility::name(bar, title);
    }
    // Each title of the bar is an item holding its label and its menu's popover.
    for (GtkWidget* item = gtk_widget_get_first_child(bar); item != nullptr;
         item = gtk_widget_get_next_sibling(item)) {
        GtkWidget* label = findBelow(item, GTK_TYPE_LABEL);
        GtkWidget* popover = findBelow(item, GTK_TYPE_POPOVER_MENU);
        if (label == nullptr || popover == nullptr) {
            continue;
        }
        std::string title = gtk_label_get_text(GTK_LABEL(label));
        Accessibility::name(item, title);
        Accessibility::name(popover, title);
        namePages(popover, title);
    }
}

}  // namespace qm::gtk
