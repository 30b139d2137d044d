#include "ui/gtk/GLibMainQueue.h"

#include <glib.h>

#include <algorithm>
#include <cmath>

namespace qm::gtk {

void GLibMainQueue::async(std::function<void()> work) {
    schedule(std::chrono::milliseconds(0), std::move(work));
}

// Rounds up so work never runs early: 0.0004 s becomes 1 ms, not 0. The 4.0e9 cap still fits a
// guint.
void GLibMainQueue::asyncAfter(double seconds, std::function<void()> work) {
    // Negative delays run at once; absurdly long ones wait as long as a timer can.
    double milliseconds = std::clamp(std::ceil(seconds * 1000.0), 0.0, 4.0e9);
    schedule(std::chrono::milliseconds(static_cast<std::int64_t>(milliseconds)), std::move(work));
}

void GLibMainQueue::whenIdle(std::function<void()> work) {
    // Below every source of GTK's and WebKit's, the web process's messages among them.
    schedule(std::chrono::milliseconds(0), std::move(work), G_PRIORITY_LOW);
}

double GLibMainQueue::now() const {
    // GLib's timeout sources run on the monotonic clock.
    return static_cast<double>(g_get_monotonic_time()) / G_USEC_PER_SEC;
}

void GLibMainQueue::schedule(std::chrono::milliseconds delay, std::function<void()> work,
                             int priority) {
    auto run = [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
    };
    auto release = [](gpointer data) { delete static_cast<std::function<void()>*>(data); };
    auto* held = new std::function<void()>(std::move(work));
    if (delay.count() <= 0) {
        g_idle_add_full(priority == 0 ? G_PRIORITY_DEFAULT : priority, run, held, release);
        return;
    }
    auto milliseconds = static_cast<guint>(std::min<std::int64_t>(delay.count(), G_MAXUINT));
    g_timeout_add_full(G_PRIORITY_DEFAULT, milliseconds, run, held, release);
}

}  // namespace qm::gtk
