/*
 * Binds one system-wide key combination through keybinder. The shortcut is turned into accelerator
 * text and bound with a callback that gets a pointer to the stored std::function. The destructor
 * unbinds it only if binding succeeded.
 */
#include "shell/gtk/global_shortcut.hpp"

#include <glib.h>
#include <keybinder.h>

#include "shell/gtk/x11_display.hpp"

namespace lumera::gtk {
namespace {

// The GTK accelerator form keybinder reads: "<Ctrl><Shift>K".
std::string accelerator_text(const shell::Shortcut& shortcut) {
  std::string text;
  if (shortcut.ctrl) text += "<Ctrl>";
  if (shortcut.shift) text += "<Shift>";
  if (shortcut.alt) text += "<Alt>";
  if (shortcut.super) text += "<Super>";
  return text + shortcut.key;
}

void on_key(const char*, void* data) {
  const auto& on_pressed = *static_cast<std::function<void()>*>(data);
  if (on_pressed) on_pressed();
}

}  // namespace

GlobalShortcut::GlobalShortcut(const shell::Shortcut& shortcut, std::function<void()> on_pressed)
    : accelerator_(accelerator_text(shortcut)), on_pressed_(std::move(on_pressed)) {
  if (!is_x11_display()) {
    g_warning("global shortcuts need an X11 session; %s is not available", shortcut.text().c_str());
    return;
  }
  keybinder_init();
  // The pointer to on_pressed_ stays valid for the binding's lifetime because the class can be
  // neither copied nor moved.
  bound_ = keybinder_bind(accelerator_.c_str(), on_key, &on_pressed_);
  if (!bound_) g_warning("the global shortcut %s could not be registered", shortcut.text().c_str());
}

GlobalShortcut::~GlobalShortcut() {
  if (bound_) keybinder_unbind(accelerator_.c_str(), on_key);
}

}  // namespace lumera::gtk
