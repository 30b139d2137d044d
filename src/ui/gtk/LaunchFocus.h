#pragma once

#include <gtk/gtk.h>

#include <memory>

#include "ui/gtk/SignalConnection.h"

namespace qm::gtk {

// Makes the program heard from launch. GTK 4.8 tells a screen reader of the window's first
// focus before the desktop's accessibility registry lists the program, and the screen reader
// drops events of a program it can't find: nothing is said until the player moves the focus.
// Once the registry lists the program, the focus moves away and back, and the screen reader
// hears it as if it had just come.
class LaunchFocus {
  public:
    // Watches from the widget's first showing on; does nothing while GTK's accessibility is off.
    explicit LaunchFocus(GtkWidget* widget);
    ~LaunchFocus();
    LaunchFocus(const LaunchFocus&) = delete;
    LaunchFocus& operator=(const LaunchFocus&) = delete;

  private:
    struct State;
    std::shared_ptr<State> state_;
    SignalConnection mapped_;
};

}  // namespace qm::gtk
