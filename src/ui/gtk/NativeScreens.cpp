/*
 * Reads GDK's monitor list and turns each monitor's geometry into the program's own screen
 * coordinates. One monitor, the primary, is the reference: coordinates() builds a converter from
 * its rectangle, and the frames, visible areas and pointer position all go through such a
 * converter. Nothing is cached, so each call sees the monitors as they are then. X11 calls are
 * made only after a check of the display's type.
 */
#include "ui/gtk/NativeScreens.h"

#include <gdk/x11/gdkx.h>
#include <gtk/gtk.h>

#include "ui/gtk/Holders.h"

namespace qm::gtk {

namespace {

// False for a null display too, so mouseLocation() can pass the default display unchecked.
bool isX11(GdkDisplay* display) {
    return display != nullptr && GDK_IS_X11_DISPLAY(display);
}

// The display must not be null. X11 may name no primary monitor; then, as on other displays, the
// first in the list stands in, and null means the list is empty.
GdkMonitor* primaryMonitor(GdkDisplay* display) {
    if (isX11(display)) {
        if (GdkMonitor* primary = gdk_x11_display_get_primary_monitor(display)) {
            return primary;
        }
    }
    GListModel* monitors = gdk_display_get_monitors(display);
    if (g_list_model_get_n_items(monitors) == 0) {
        return nullptr;
    }
    // The list hands out a new reference, which this holder releases on return.
    auto first =
        GObjectRef<GdkMonitor>::adopt(static_cast<GdkMonitor*>(g_list_model_get_item(monitors, 0)));
    return first.get();  // the display's list keeps it alive
}

platform::Rect x11Rect(const GdkRectangle& r) {
    return {{static_cast<double>(r.x), static_cast<double>(r.y)},
            {static_cast<double>(r.width), static_cast<double>(r.height)}};
}

platform::Screen screenOf(GdkMonitor* monitor, const X11Coordinates& convert) {
    GdkRectangle frame;
    gdk_monitor_get_geometry(monitor, &frame);
    // Without X11 there is no work area to ask for, so the visible area stays the whole frame.
    GdkRectangle visible = frame;
    if (isX11(gdk_monitor_get_display(monitor))) {
        gdk_x11_monitor_get_workarea(monitor, &visible);
    }
    // GDK counts the refresh rate in thousandths of a frame per second.
    return {convert.rectFromX11(frame.x, frame.y, frame.width, frame.height),
            convert.rectFromX11(visible.x, visible.y, visible.width, visible.height),
            gdk_monitor_get_refresh_rate(monitor) / 1000.0};
}

}  // namespace

X11Coordinates NativeScreens::coordinates() const {
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* primary = display != nullptr ? primaryMonitor(display) : nullptr;
    // With no monitor the converter is built from an empty rectangle.
    GdkRectangle geometry{0, 0, 0, 0};
    if (primary != nullptr) {
        gdk_monitor_get_geometry(primary, &geometry);
    }
    return X11Coordinates(x11Rect(geometry));
}

std::vector<platform::Screen> NativeScreens::screens() const {
    std::vector<platform::Screen> result;
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) {
        return result;
    }
    X11Coordinates convert = coordinates();
    GListModel* monitors = gdk_display_get_monitors(display);
    for (guint i = 0; i < g_list_model_get_n_items(monitors); ++i) {
        auto monitor = GObjectRef<GdkMonitor>::adopt(
            static_cast<GdkMonitor*>(g_list_model_get_item(monitors, i)));
        result.push_back(screenOf(monitor.get(), convert));
    }
    return result;
}

std::optional<platform::Screen> NativeScreens::mainScreen() const {
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* primary = display != nullptr ? primaryMonitor(display) : nullptr;
    if (primary == nullptr) {
        return std::nullopt;
    }
    return screenOf(primary, coordinates());
}

platform::Point NativeScreens::mouseLocation() const {
    GdkDisplay* display = gdk_display_get_default();
    X11Coordinates convert = coordinates();
    if (isX11(display)) {
        Display* xdisplay = gdk_x11_display_get_xdisplay(display);
        ::Window root = DefaultRootWindow(xdisplay);
        ::Window rootReturn, childReturn;
        int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
        unsigned int mask = 0;
        // This fails when the pointer is on another X screen; the centre of the main screen then
        // answers below.
        if (XQueryPointer(xdisplay, root, &rootReturn, &childReturn, &rootX, &rootY, &windowX,
                          &windowY, &mask)) {
            // X11 counts device pixels; monitors are measured in logical ones.
            GdkMonitor* primary = primaryMonitor(display);
            // The primary monitor's scale serves the whole root window: at scale 2, device pixel
            // 3001 becomes 1500.5. Dividing by a double keeps the half.
            double scale = primary != nullptr ? gdk_monitor_get_scale_factor(primary) : 1;
            return convert.pointFromX11(rootX / scale, rootY / scale);
        }
    }
    auto main = mainScreen();
    return main ? platform::Point{main->frame.midX(), main->frame.midY()} : platform::Point{};
}

}  // namespace qm::gtk
