#pragma once

#include "shell/capability.hpp"

namespace lumera::app {

// The permissions the program defines and the one capability that grants them to the site's
// https pages in the main window.
shell::Capability bridge_capability();

}  // namespace lumera::app
