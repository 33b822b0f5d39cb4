#pragma once

#include <string>

namespace lumera::gtk {

// Chooses how the web engine gets pages on screen on this machine and sets its variable
// accordingly. Call after the display is open and before the first web context exists: the
// engine reads the variable once, when its processes start. Gives the line to log.
std::string settle_rendering_path();

}  // namespace lumera::gtk
