#pragma once

#include <gtk/gtk.h>

#include <string>

namespace qm::gtk {

// What a screen reader is told about the shell's own widgets, and the keys a dialog answers.
struct Accessibility {
    // The name a screen reader reads for the widget, and nothing else. A GTK 4.8 button with a
    // text is read with its text twice, "Quit Quit".
    static void name(GtkWidget* widget, const std::string& name);
    // Read after the name, as a dialog's explanation is.
    static void describe(GtkWidget* widget, const std::string& description);
    // Escape closes the window as its close button does, so the window's close handler answers
    // (a plain GtkWindow, unlike a dialog, has no such key).
    static void closeOnEscape(GtkWindow* window);
};

}  // namespace qm::gtk
