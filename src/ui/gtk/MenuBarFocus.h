#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "ui/gtk/SignalConnection.h"

namespace qm::gtk {

// Gives the keyboard back to the page when the menu bar is left. F10 opens the bar (GTK's own
// key, taken before the page sees it); once a menu closes, whether by Escape, by a chosen item
// or by a click elsewhere, GTK leaves the focus on the bar's title, where the player's next Tab
// or arrow would walk the titles instead of the game. The focus goes back to the page instead,
// to whatever in it had the focus before.
class MenuBarFocus {
  public:
    // `page` gives the widget to go back to, or null while there is none.
    MenuBarFocus(GtkWindow* window, std::function<GtkWidget*()> page);
    ~MenuBarFocus();
    MenuBarFocus(const MenuBarFocus&) = delete;
    MenuBarFocus& operator=(const MenuBarFocus&) = delete;

  private:
    bool onBarTitle() const;
    void returnToPage();

    GtkWindow* window_;
    std::function<GtkWidget*()> page_;
    SignalConnection focusMoves_;
    guint pending_ = 0;
};

}  // namespace qm::gtk
