/*
 * Answers both questions from the environment and GTK's version, keeping no state between calls.
 */
#include "ui/gtk/NativeScreenReaders.h"

#include <gtk/gtk.h>

#include <cstring>

namespace qm::gtk {

bool NativeScreenReaders::accessibilityOn() const {
    const char* choice = g_getenv("GTK_A11Y");
    return choice == nullptr || std::strcmp(choice, "none") != 0;
}

bool NativeScreenReaders::pageTreeInWindow() const {
#if GTK_CHECK_VERSION(4, 14, 0)
    // Null means the running GTK is compatible; a mismatch returns a message instead.
    return gtk_check_version(4, 14, 0) == nullptr;
#else
    return false;
#endif
}

}  // namespace qm::gtk
