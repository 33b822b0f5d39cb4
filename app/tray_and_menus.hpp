#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "services/context_menu_state.hpp"
#include "shell/application.hpp"
#include "shell/menu.hpp"

namespace lumera::app {

inline constexpr std::string_view kSettingsItem = "settings";
inline constexpr std::string_view kTopItem = "top";
inline constexpr std::string_view kQuitItem = "quit";

// The tray's menu: "Settings", "Jump to Top", "Quit".
shell::Menu tray_menu();
// The menu bar of the main window: "Settings" and "Top", directly in the bar.
shell::Menu app_menu();

// Builds the tray icon with the application's default window icon. A missing icon is fatal; a
// tray icon that cannot be created is dropped, and the program runs on without one.
shell::Status build_tray(shell::Application& app);

// The tray menu handler, the first of the application-wide menu handlers.
void handle_tray_menu_item(shell::Application& app, std::string_view id);
// A left click (released) on the tray icon shows or hides the main window.
void handle_tray_event(shell::Application& app, const shell::TrayEvent& event);

// The menu-event handler, added at the end of the setup step: it acts in the main window's
// page for "settings" and "top", and carries out the context-menu items.
shell::MenuEventHandler menu_event_handler(std::shared_ptr<services::ContextMenuState> state);

}  // namespace lumera::app
