/*
 * Passes the engine's work to the GLib main queue, where post is simply postAfter with a delay of
 * zero.
 */
#include "ui/gtk/updates/UpdateMainLoop.h"

#include "ui/gtk/GLibMainQueue.h"

namespace qm::gtk {

void UpdateMainLoop::post(std::function<void()> work) {
    GLibMainQueue::schedule(std::chrono::milliseconds(0), std::move(work));
}

void UpdateMainLoop::postAfter(std::chrono::milliseconds delay, std::function<void()> work) {
    GLibMainQueue::schedule(delay, std::move(work));
}

}  // namespace qm::gtk
