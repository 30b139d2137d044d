#pragma once

#include <gtk/gtk.h>

namespace qm::gtk {

// Gives the menu bar's parts the names a screen reader says. GTK 4.8 names none of them, and a
// screen reader falls back on the toolkit's class names ("GtkPopoverMenu menu GtkStackPage
// panel"): the bar gets the window's title, each menu and its pages the menu's title, each
// submenu's page the submenu's.
class MenuBarNames {
  public:
    // Names the bar of the window as it is now; a bar rebuilt later needs naming again.
    static void apply(GtkWindow* window);
};

}  // namespace qm::gtk
