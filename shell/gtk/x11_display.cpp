/*
 * Tells whether GDK's default display is an X11 one; builds without GDK's X11 backend always
 * answer false.
 */
#include "shell/gtk/x11_display.hpp"

#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace lumera::gtk {

bool is_x11_display() {
#ifdef GDK_WINDOWING_X11
  return GDK_IS_X11_DISPLAY(gdk_display_get_default());
#else
  return false;
#endif
}

}  // namespace lumera::gtk
