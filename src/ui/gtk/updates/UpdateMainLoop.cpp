#include "ui/gtk/updates/UpdateMainLoop.h"

#include <glib.h>

#include <algorithm>

namespace qm::gtk {

namespace {

gboolean runOnce(gpointer data) {
    (*static_cast<std::function<void()>*>(data))();
    return G_SOURCE_REMOVE;
}

void release(gpointer data) {
    delete static_cast<std::function<void()>*>(data);
}

}  // namespace

void UpdateMainLoop::post(std::function<void()> work) {
    g_idle_add_full(G_PRIORITY_DEFAULT, runOnce, new std::function<void()>(std::move(work)),
                    release);
}

void UpdateMainLoop::postAfter(std::chrono::milliseconds delay, std::function<void()> work) {
    auto milliseconds = static_cast<guint>(std::clamp<std::int64_t>(delay.count(), 0, G_MAXUINT));
    g_timeout_add_full(G_PRIORITY_DEFAULT, milliseconds, runOnce,
                       new std::function<void()>(std::move(work)), release);
}

}  // namespace qm::gtk
