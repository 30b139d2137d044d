#pragma once

#include <glib-object.h>
#include <glib.h>

#include <utility>

namespace qm::gtk {

// Every C resource of the front end is owned by one of two holders, chosen by how it is
// released: Ref for what is reference counted (a GObject, GBytes, a GUri, a WebKit boxed type),
// Owned for what has exactly one owner and one release function (g_free, g_error_free, …).

// One reference to a reference-counted value, dropped when the holder goes. Copies add one.
template <typename T, auto Retain, auto Release>
class Ref {
  public:
    Ref() = default;
    // Takes over a reference the caller owns (a "transfer full" return).
    static Ref adopt(T* value) {
        Ref ref;
        ref.value_ = value;
        return ref;
    }
    // Adds a reference of its own to a value someone else owns ("transfer none").
    static Ref retain(T* value) { return adopt(value != nullptr ? add(value) : nullptr); }

    Ref(const Ref& other) : value_(other.value_ != nullptr ? add(other.value_) : nullptr) {}
    Ref(Ref&& other) noexcept : value_(std::exchange(other.value_, nullptr)) {}
    Ref& operator=(Ref other) noexcept {
        std::swap(value_, other.value_);
        return *this;
    }
    ~Ref() {
        if (value_ != nullptr) {
            Release(value_);
        }
    }

    T* get() const { return value_; }
    explicit operator bool() const { return value_ != nullptr; }

  private:
    static T* add(T* value) {
        Retain(value);
        return value;
    }

    T* value_ = nullptr;
};

// The one owner of a value with a release function; it can't be copied, only moved.
template <typename T, auto Release>
class Owned {
  public:
    Owned() = default;
    explicit Owned(T* value) : value_(value) {}
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    Owned(Owned&& other) noexcept : value_(std::exchange(other.value_, nullptr)) {}
    Owned& operator=(Owned&& other) noexcept {
        std::swap(value_, other.value_);
        return *this;
    }
    ~Owned() {
        if (value_ != nullptr) {
            Release(value_);
        }
    }

    T* get() const { return value_; }
    // For a function that fills in a pointer it hands over (GError** and the like).
    T** out() { return &value_; }
    // Gives the value up to a function that takes it over ("transfer full").
    T* release() { return std::exchange(value_, nullptr); }
    explicit operator bool() const { return value_ != nullptr; }

  private:
    T* value_ = nullptr;
};

namespace release {
// GObject's own functions take gpointer; these give the holders one signature per type.
inline void objectRef(gpointer value) {
    g_object_ref(value);
}
inline void objectUnref(gpointer value) {
    g_object_unref(value);
}
}  // namespace release

template <typename T>
using GObjectRef = Ref<T, release::objectRef, release::objectUnref>;
using GBytesRef = Ref<GBytes, g_bytes_ref, g_bytes_unref>;
using GVariantRef = Ref<GVariant, g_variant_ref, g_variant_unref>;

// Memory from g_malloc: a "transfer full" string, say.
template <typename T = char>
using GFree = Owned<T, g_free>;
using GErrorPtr = Owned<GError, g_error_free>;

// A new GObject that starts out floating (a widget, a variant): the holder sinks the floating
// reference and owns it.
template <typename T>
GObjectRef<T> sinkFloating(T* object) {
    return GObjectRef<T>::adopt(object != nullptr ? static_cast<T*>(g_object_ref_sink(object))
                                                  : nullptr);
}

}  // namespace qm::gtk
