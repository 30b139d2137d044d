#include "ui/gtk/MenuBarFocus.h"

#include <utility>

namespace qm::gtk {

MenuBarFocus::MenuBarFocus(GtkWindow* window, std::function<GtkWidget*()> page)
    : window_(window), page_(std::move(page)) {
    focusMoves_ = connect<void(GObject*, GParamSpec*)>(
        G_OBJECT(window), "notify::focus-widget", [this](GObject*, GParamSpec*) {
            // Decided once GTK is done: moving from one menu to the next passes the focus over
            // the titles on its way into the next menu.
            if (pending_ == 0 && onBarTitle()) {
                pending_ = g_idle_add(
                    [](gpointer data) {
                        auto* self = static_cast<MenuBarFocus*>(data);
                        self->pending_ = 0;
                        self->returnToPage();
                        return G_SOURCE_REMOVE;
                    },
                    this);
            }
        });
}

MenuBarFocus::~MenuBarFocus() {
    focusMoves_.disconnect();
    if (pending_ != 0) {
        g_source_remove(pending_);
    }
}

bool MenuBarFocus::onBarTitle() const {
    GtkWidget* focus = gtk_window_get_focus(window_);
    // A menu's items lie inside the title's popover; only the titles themselves count.
    return focus != nullptr && gtk_widget_get_ancestor(focus, GTK_TYPE_POPOVER_MENU_BAR) &&
           !gtk_widget_get_ancestor(focus, GTK_TYPE_POPOVER);
}

void MenuBarFocus::returnToPage() {
    GtkWidget* page = page_ ? page_() : nullptr;
    if (page != nullptr && onBarTitle()) {
        gtk_widget_grab_focus(page);
    }
}

}  // namespace qm::gtk
