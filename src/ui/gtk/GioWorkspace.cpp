/*
 * Reduces GIO's launch result to a bool; the holder frees any error unread.
 */
#include "ui/gtk/GioWorkspace.h"

#include <gio/gio.h>

#include "ui/gtk/Holders.h"

namespace qm::gtk {

bool GioWorkspace::openURL(const std::string& url) {
    GErrorPtr error;
    return g_app_info_launch_default_for_uri(url.c_str(), nullptr, error.out()) != FALSE;
}

}  // namespace qm::gtk
