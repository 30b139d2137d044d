#pragma once

#include <glib-object.h>

#include <memory>
#include <type_traits>
#include <utility>

namespace qm::gtk {

// One handler connected to one signal of one object. Going away disconnects it, so a handler
// never runs for an owner that is gone; the object may go first, and then there is nothing to do.
class SignalConnection {
  public:
    SignalConnection();
    SignalConnection(gpointer instance, gulong id);
    SignalConnection(SignalConnection&& other) noexcept;
    SignalConnection& operator=(SignalConnection&& other) noexcept;
    ~SignalConnection();

    void disconnect();

  private:
    struct WeakInstance;
    std::unique_ptr<WeakInstance> instance_;
    gulong id_ = 0;
};

// Connects `handler`, a callable of the signal's own C signature without its final user-data
// pointer: connect<gboolean(GtkWindow*)>(window, "close-request", [this](GtkWindow*) {…}).
// The signature says what GLib will call, and the compiler checks the handler against it, where
// G_CALLBACK would cast any function to any other. The handler may capture what it likes; it is
// destroyed with the connection.
template <typename Signature>
struct Signal;

template <typename Result, typename Instance, typename... Arguments>
struct Signal<Result(Instance*, Arguments...)> {
    template <typename Handler>
    static gulong connect(Instance* instance, const char* name, Handler handler) {
        using Decayed = std::decay_t<Handler>;
        static_assert(std::is_invocable_r_v<Result, Decayed&, Instance*, Arguments...>,
                      "the handler does not take the signal's arguments or give its result");
        auto* held = new Decayed(std::move(handler));
        Result (*call)(Instance*, Arguments..., gpointer) =
            [](Instance* self, Arguments... arguments, gpointer data) -> Result {
            return (*static_cast<Decayed*>(data))(self, arguments...);
        };
        // The one cast GLib's C interface needs, made here once from a pointer whose type the
        // compiler has just checked.
        return g_signal_connect_data(
            instance, name, reinterpret_cast<GCallback>(call), held,
            [](gpointer data, GClosure*) { delete static_cast<Decayed*>(data); }, GConnectFlags(0));
    }
};

template <typename Signature, typename Instance, typename Handler>
[[nodiscard]] SignalConnection connect(Instance* instance, const char* name, Handler&& handler) {
    gulong id = Signal<Signature>::connect(instance, name, std::forward<Handler>(handler));
    return SignalConnection(instance, id);
}

}  // namespace qm::gtk
