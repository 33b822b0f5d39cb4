#pragma once

#include "shell/window_shell.hpp"

namespace lumera::app {

// What the program hands to the shell: facilities in their order, commands, the setup step,
// identity and permissions.
shell::ApplicationDefinition application_definition();

// Builds the application on `shell` and runs it; returns the process exit code.
int run(shell::WindowShell& shell);

}  // namespace lumera::app
