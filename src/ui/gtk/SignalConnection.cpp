#include "ui/gtk/SignalConnection.h"

namespace qm::gtk {

// A weak reference lives at a fixed address that GObject remembers, so it sits on the heap and
// moves with the connection as a pointer.
struct SignalConnection::WeakInstance {
    explicit WeakInstance(gpointer instance) { g_weak_ref_init(&ref, instance); }
    ~WeakInstance() { g_weak_ref_clear(&ref); }
    GWeakRef ref;
};

SignalConnection::SignalConnection() = default;

SignalConnection::SignalConnection(gpointer instance, gulong id)
    : instance_(std::make_unique<WeakInstance>(instance)), id_(id) {}

SignalConnection::SignalConnection(SignalConnection&& other) noexcept
    : instance_(std::move(other.instance_)), id_(std::exchange(other.id_, 0)) {}

SignalConnection& SignalConnection::operator=(SignalConnection&& other) noexcept {
    if (this != &other) {
        disconnect();
        instance_ = std::move(other.instance_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

SignalConnection::~SignalConnection() {
    disconnect();
}

void SignalConnection::disconnect() {
    if (!instance_ || id_ == 0) {
        return;
    }
    if (gpointer instance = g_weak_ref_get(&instance_->ref)) {
        if (g_signal_handler_is_connected(instance, id_)) {
            g_signal_handler_disconnect(instance, id_);
        }
        g_object_unref(instance);
    }
    id_ = 0;
    instance_.reset();
}

}  // namespace qm::gtk
