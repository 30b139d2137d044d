#include "ui/gtk/GLibMainQueue.h"

#include <algorithm>
#include <cmath>

#include <glib.h>

namespace qm::gtk {

void GLibMainQueue::asyncAfter(double seconds, std::function<void()> work) {
    auto milliseconds = static_cast<guint>(std::clamp(std::ceil(seconds * 1000.0), 0.0, 4.0e9));
    auto* held = new std::function<void()>(std::move(work));
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, milliseconds,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        held, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace qm::gtk
