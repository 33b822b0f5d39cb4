#pragma once

#include <functional>

#include "shell/shortcut_text.hpp"

namespace lumera::gtk {

// A system-wide key, bound through keybinder. It needs an X11 session; elsewhere, or when the
// key is taken, it logs a warning and the program runs on without it.
class GlobalShortcut {
 public:
  GlobalShortcut(const shell::Shortcut& shortcut, std::function<void()> on_pressed);
  ~GlobalShortcut();
  GlobalShortcut(const GlobalShortcut&) = delete;
  GlobalShortcut& operator=(const GlobalShortcut&) = delete;

 private:
  std::string accelerator_;
  std::function<void()> on_pressed_;
  bool bound_ = false;
};

}  // namespace lumera::gtk
