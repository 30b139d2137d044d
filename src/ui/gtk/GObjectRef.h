#pragma once

#include <utility>

#include <glib-object.h>
#include <glib.h>

namespace qm::gtk {

// Owns one reference to a GObject and drops it when it goes.
template <typename T>
class GObjectRef {
  public:
    GObjectRef() = default;
    // Takes over a reference the caller owns (a "transfer full" return).
    static GObjectRef adopt(T* object) {
        GObjectRef ref;
        ref.object_ = object;
        return ref;
    }
    // Adds a reference of its own; sinks a floating one.
    static GObjectRef retain(T* object) {
        GObjectRef ref;
        ref.object_ = object != nullptr ? static_cast<T*>(g_object_ref_sink(object)) : nullptr;
        return ref;
    }

    GObjectRef(const GObjectRef& other) : object_(other.object_) {
        if (object_ != nullptr) {
            g_object_ref(object_);
        }
    }
    GObjectRef(GObjectRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    GObjectRef& operator=(GObjectRef other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~GObjectRef() {
        if (object_ != nullptr) {
            g_object_unref(object_);
        }
    }

    T* get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

  private:
    T* object_ = nullptr;
};

// Owns memory from g_malloc, a "transfer full" string, say.
class GCharPtr {
  public:
    explicit GCharPtr(char* text = nullptr) : text_(text) {}
    GCharPtr(const GCharPtr&) = delete;
    GCharPtr& operator=(const GCharPtr&) = delete;
    ~GCharPtr() { g_free(text_); }
    const char* get() const { return text_; }
    explicit operator bool() const { return text_ != nullptr; }

  private:
    char* text_;
};

// Owns a GError, filled through out().
class GErrorPtr {
  public:
    GErrorPtr() = default;
    GErrorPtr(const GErrorPtr&) = delete;
    GErrorPtr& operator=(const GErrorPtr&) = delete;
    ~GErrorPtr() { g_clear_error(&error_); }
    GError** out() { return &error_; }
    GError* get() const { return error_; }
    explicit operator bool() const { return error_ != nullptr; }
    const char* message() const { return error_ != nullptr ? error_->message : ""; }

  private:
    GError* error_ = nullptr;
};

// Owns a GBytes.
class GBytesRef {
  public:
    explicit GBytesRef(GBytes* bytes = nullptr) : bytes_(bytes) {}
    GBytesRef(const GBytesRef&) = delete;
    GBytesRef& operator=(const GBytesRef&) = delete;
    ~GBytesRef() {
        if (bytes_ != nullptr) {
            g_bytes_unref(bytes_);
        }
    }
    GBytes* get() const { return bytes_; }

  private:
    GBytes* bytes_;
};

}  // namespace qm::gtk
