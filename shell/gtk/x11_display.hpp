#pragma once

namespace lumera::gtk {

// Whether the default display is an X11 one. Kept in its own file because the X11 headers
// define macros (such as Status) that clash with ordinary C++ names.
bool is_x11_display();

}  // namespace lumera::gtk
