#pragma once

#include <gtk/gtk.h>

namespace qm::platform {
class Bundle;
}

namespace qm::gtk {

// The desktop's about window for the game the program is: its name, version, icon, summary,
// developer, licence and home page, all from the game folder's files.
struct AboutWindow {
    static void show(GtkWindow* parent, const platform::Bundle& bundle);
};

}  // namespace qm::gtk
