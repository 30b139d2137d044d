#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qm::gtk {

// Keys a window answers before anything in it sees them: a shortcut controller on the window,
// in the capture phase, so the web view never receives a key that the menu bar uses.
struct WindowShortcuts {
    struct Shortcut {
        std::string accelerator;  // GTK's syntax: "<Control>q", "F5"
        // Performs the shortcut; false lets the key go on to the window's contents.
        std::function<bool()> perform;
    };

    // The window owns what is added. `alive` guards what the shortcuts reach: once it has
    // expired, every shortcut lets its key go on.
    static void add(GtkWindow* window, const std::vector<Shortcut>& shortcuts,
                    std::weak_ptr<bool> alive);
};

}  // namespace qm::gtk
