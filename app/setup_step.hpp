#pragma once

#include "shell/application.hpp"
#include "shell/status.hpp"

namespace lumera::app {

inline constexpr std::string_view kWindowTitle = "Lumera";
inline constexpr double kWindowWidth = 450;
inline constexpr double kWindowHeight = 1080;

// Runs once at the first event of the loop: reads the settings, composes the page script,
// picks the site and creates the main window with its handlers. Every failure is fatal.
shell::Status run_setup_step(shell::Application& app);

}  // namespace lumera::app
