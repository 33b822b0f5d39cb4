#pragma once

#include <string_view>

#include "shell/status.hpp"

namespace lumera::gtk {

// Opens an address, or a folder path (as a file:// address), with the desktop's default handler.
shell::Status launch_default_handler(std::string_view target);

}  // namespace lumera::gtk
