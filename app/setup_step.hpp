#pragma once

#include <memory>

#include "services/context_menu_state.hpp"
#include "shell/application.hpp"
#include "shell/status.hpp"

namespace lumera::app {

inline constexpr std::string_view kWindowTitle = "Lumera";
inline constexpr double kWindowWidth = 450;
inline constexpr double kWindowHeight = 1080;

// Runs once at the first event of the loop: builds the tray, reads the settings, composes the
// page script, picks the site, creates the main window and adds the menu-event handler, which
// keeps `context_menu` for the context menu's Copy. Every failure is fatal.
shell::Status run_setup_step(shell::Application& app,
                             std::shared_ptr<services::ContextMenuState> context_menu);

}  // namespace lumera::app
