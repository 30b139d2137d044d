#include "ui/gtk/LaunchFocus.h"

#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "ui/gtk/GLibMainQueue.h"
#include "ui/gtk/Holders.h"
#include "ui/gtk/NativeScreenReaders.h"

namespace qm::gtk {

namespace {

using GDBusConnectionRef = GObjectRef<GDBusConnection>;

// How long the registry is given to list the program, and how often it is asked.
constexpr int tries = 100;
constexpr std::chrono::milliseconds between{100};
constexpr int callTimeoutMs = 2000;

GVariantRef call(GDBusConnection* bus, const char* destination, const char* path,
                 const char* interface, const char* method, GVariant* arguments,
                 const char* replyType) {
    return GVariantRef::adopt(g_dbus_connection_call_sync(
        bus, destination, path, interface, method, arguments, G_VARIANT_TYPE(replyType),
        G_DBUS_CALL_FLAGS_NONE, callTimeoutMs, nullptr, nullptr));
}

// The desktop's accessibility bus, as the session bus names it; null without one.
GDBusConnectionRef accessibilityBus() {
    auto session = GDBusConnectionRef::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    if (!session) {
        return {};
    }
    auto reply = call(session.get(), "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                      nullptr, "(s)");
    if (!reply) {
        return {};
    }
    const char* address = nullptr;
    g_variant_get(reply.get(), "(&s)", &address);
    return GDBusConnectionRef::adopt(g_dbus_connection_new_for_address_sync(
        address,
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr));
}

// Whether the registry lists an application of this process among the desktop's.
bool listed(GDBusConnection* bus) {
    auto children = call(bus, "org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root",
                         "org.a11y.atspi.Accessible", "GetChildren", nullptr, "(a(so))");
    if (!children) {
        return false;
    }
    GVariantIter* iterator = nullptr;
    g_variant_get(children.get(), "(a(so))", &iterator);
    const char* name = nullptr;
    const char* path = nullptr;
    bool found = false;
    while (!found && g_variant_iter_loop(iterator, "(&s&o)", &name, &path)) {
        auto owner =
            call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                 "GetConnectionUnixProcessID", g_variant_new("(s)", name), "(u)");
        guint32 pid = 0;
        if (owner) {
            g_variant_get(owner.get(), "(u)", &pid);
        }
        found = owner && pid == static_cast<guint32>(getpid());
    }
    g_variant_iter_free(iterator);
    return found;
}

// Asks, on a thread of its own so that the window is never held up, until the registry lists
// the program or the tries run out.
bool waitForListing() {
    GDBusConnectionRef bus = accessibilityBus();
    if (!bus) {
        return false;
    }
    for (int attempt = 0; attempt < tries; ++attempt) {
        if (listed(bus.get())) {
            return true;
        }
        std::this_thread::sleep_for(between);
    }
    return false;
}

}  // namespace

struct LaunchFocus::State {
    GtkWidget* widget = nullptr;
    bool alive = true;
};

LaunchFocus::LaunchFocus(GtkWidget* widget) : state_(std::make_shared<State>()) {
    state_->widget = widget;
    if (!NativeScreenReaders().accessibilityOn()) {
        return;
    }
    mapped_ = connect<void(GtkWidget*)>(widget, "map", [this](GtkWidget*) {
        mapped_.disconnect();
        std::shared_ptr<State> state = state_;
        std::thread([state] {
            if (!waitForListing()) {
                return;
            }
            GLibMainQueue{}.async([state] {
                if (!state->alive) {
                    return;
                }
                auto* window = GTK_WINDOW(gtk_widget_get_root(state->widget));
                if (window == nullptr || !GTK_IS_WINDOW(window)) {
                    return;
                }
                // Whatever has the focus keeps it; it is only told again.
                auto focus = GObjectRef<GtkWidget>::retain(gtk_window_get_focus(window));
                GtkWidget* target = focus ? focus.get() : state->widget;
                gtk_window_set_focus(window, nullptr);
                gtk_widget_grab_focus(target);
            });
        }).detach();
    });
}

LaunchFocus::~LaunchFocus() {
    state_->alive = false;
    mapped_.disconnect();
}

}  // namespace qm::gtk
