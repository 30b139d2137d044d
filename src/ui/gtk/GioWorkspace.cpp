#include "ui/gtk/GioWorkspace.h"

#include <gio/gio.h>

#include "ui/gtk/Holders.h"
#include "ui/gtk/NativeWebView.h"

namespace qm::gtk {

bool GioWorkspace::openURL(const std::string& url) {
    GErrorPtr error;
    // The engine's switches in this program's environment are the game's; a browser it starts
    // must not inherit them.
    auto context = GObjectRef<GAppLaunchContext>::adopt(g_app_launch_context_new());
    g_app_launch_context_unsetenv(context.get(), NativeWebView::sharedMemoryVariable);
    return g_app_info_launch_default_for_uri(url.c_str(), context.get(), error.out()) != FALSE;
}

}  // namespace qm::gtk
