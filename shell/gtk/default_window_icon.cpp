#include "shell/gtk/default_window_icon.hpp"

#include <gtk/gtk.h>

namespace lumera::gtk {

GObjectPtr<GdkPixbuf> install_default_window_icon(std::span<const std::uint8_t> rgba) {
  constexpr int kSide = kDefaultWindowIconSide;
  if (rgba.size() != static_cast<std::size_t>(kSide * kSide * 4)) return {};
  // The pixbuf copies the pixels, so the caller's vector need not outlive it.
  GBytes* bytes = g_bytes_new(rgba.data(), rgba.size());
  auto icon = GObjectPtr<GdkPixbuf>::adopt(
      gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, kSide, kSide, kSide * 4));
  g_bytes_unref(bytes);
  gtk_window_set_default_icon(icon.get());
  return icon;
}

}  // namespace lumera::gtk
