#pragma once

#include <glib-object.h>

#include <functional>
#include <memory>
#include <utility>

namespace lumera::gtk {

// Owns one reference to a GObject.
template <typename T>
class GObjectPtr {
 public:
  GObjectPtr() = default;
  // Takes over a reference the caller owns (a "transfer full" return value).
  static GObjectPtr adopt(T* object) { return GObjectPtr(object); }
  // Adds a reference of its own, for objects the caller does not own.
  static GObjectPtr retain(T* object) {
    if (object != nullptr) g_object_ref(object);
    return GObjectPtr(object);
  }

  GObjectPtr(const GObjectPtr& other) : object_(other.object_) {
    if (object_ != nullptr) g_object_ref(object_);
  }
  GObjectPtr(GObjectPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~GObjectPtr() {
    if (object_ != nullptr) g_object_unref(object_);
  }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  explicit GObjectPtr(T* object) : object_(object) {}
  T* object_ = nullptr;
};

// Frees GLib-allocated memory (g_free) and GErrors.
struct GFreeDeleter {
  void operator()(void* memory) const { g_free(memory); }
};
using GCharPtr = std::unique_ptr<char, GFreeDeleter>;

struct GErrorDeleter {
  void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;

// A signal handler whose connection ends with this object. The callback is a std::function
// owned here, so a handler never outlives what it captures. The instance must outlive the
// connection or be destroyed while connected (GLib then drops the handler itself).
class SignalConnection {
 public:
  SignalConnection() = default;
  SignalConnection(const SignalConnection&) = delete;
  SignalConnection& operator=(const SignalConnection&) = delete;
  SignalConnection(SignalConnection&& other) noexcept { *this = std::move(other); }
  SignalConnection& operator=(SignalConnection&& other) noexcept {
    disconnect();
    instance_ = std::exchange(other.instance_, nullptr);
    handler_id_ = std::exchange(other.handler_id_, 0);
    if (instance_ != nullptr) {
      g_object_remove_weak_pointer(G_OBJECT(instance_), &other.instance_);
      g_object_add_weak_pointer(G_OBJECT(instance_), &instance_);
    }
    return *this;
  }
  ~SignalConnection() { disconnect(); }

  // Connects `callback` (a plain C callback) with `data`, freed by `destroy` when disconnected.
  SignalConnection(gpointer instance, const char* signal, GCallback callback, gpointer data,
                   GClosureNotify destroy, GConnectFlags flags = GConnectFlags(0))
      : instance_(instance),
        handler_id_(g_signal_connect_data(instance, signal, callback, data, destroy, flags)) {
    g_object_add_weak_pointer(G_OBJECT(instance_), &instance_);
  }

  void disconnect() {
    if (instance_ != nullptr) {
      g_object_remove_weak_pointer(G_OBJECT(instance_), &instance_);
      if (g_signal_handler_is_connected(instance_, handler_id_)) {
        g_signal_handler_disconnect(instance_, handler_id_);
      }
    }
    instance_ = nullptr;
    handler_id_ = 0;
  }

 private:
  gpointer instance_ = nullptr;
  gulong handler_id_ = 0;
};

// Connects a C++ callable to a signal. `Signature` is the signal's C handler type without the
// trailing user-data pointer, e.g. `gboolean(GtkWidget*, GdkEvent*)`.
template <typename Signature>
struct Signal;

template <typename Result, typename... Args>
struct Signal<Result(Args...)> {
  using Callable = std::function<Result(Args...)>;

  static SignalConnection connect(gpointer instance, const char* signal, Callable callable) {
    auto owned = std::make_unique<Callable>(std::move(callable));
    return SignalConnection(instance, signal, G_CALLBACK(&trampoline), owned.release(), &destroy);
  }

 private:
  static Result trampoline(Args... args, gpointer data) {
    return (*static_cast<Callable*>(data))(args...);
  }
  static void destroy(gpointer data, GClosure*) {
    std::unique_ptr<Callable> owned(static_cast<Callable*>(data));
  }
};

}  // namespace lumera::gtk
