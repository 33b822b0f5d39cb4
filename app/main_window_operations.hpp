#pragma once

#include <string_view>

#include "shell/application.hpp"

namespace lumera::app {

inline constexpr std::string_view kMainWindowLabel = "main";

// Un-minimizes, shows and focuses the main window, ignoring each step's failure. Returns whether
// the window exists.
bool reveal_main_window(shell::Application& app);

// Hides the main window when it is visible; otherwise (also when visibility cannot be told)
// shows and focuses it. Does nothing without a main window.
void toggle_main_window(shell::Application& app);

}  // namespace lumera::app
