#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <span>

#include "shell/gtk/gobject_ptr.hpp"

namespace lumera::gtk {

// The side of the built-in window icon, in pixels.
inline constexpr int kDefaultWindowIconSide = 32;

// Makes the built-in RGBA icon (kDefaultWindowIconSide pixels square) the default icon of every
// window and returns it; nothing when the pixels have another size.
GObjectPtr<GdkPixbuf> install_default_window_icon(std::span<const std::uint8_t> rgba);

}  // namespace lumera::gtk
