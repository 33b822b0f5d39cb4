#include "app/tray_and_menus.hpp"

#include "app/main_window_operations.hpp"
#include "services/native_context_menu.hpp"

namespace lumera::app {
namespace {

constexpr std::string_view kToggleSettingsScript =
    "if(window.SettingsBridge) window.SettingsBridge.onSettingsToggle()";
constexpr std::string_view kJumpToTopScript = "window.scrollTo(0,0)";
constexpr std::string_view kSmoothScrollToTopScript =
    "window.scrollTo({top: 0, behavior: 'smooth'});";

shell::MenuItem item(std::string_view id, std::string label) {
  return shell::MenuItem::item(std::string(id), std::move(label));
}

}  // namespace

shell::Menu tray_menu() {
  return {
      {item(kSettingsItem, "Settings"), item(kTopItem, "Jump to Top"), item(kQuitItem, "Quit")}};
}

shell::Menu app_menu() { return {{item(kSettingsItem, "Settings"), item(kTopItem, "Top")}}; }

shell::Status build_tray(shell::Application& app) {
  auto icon = app.default_window_icon();
  if (!icon) return shell::Status::failure("the application has no default window icon");
  shell::TrayIconOptions options;
  options.icon = std::move(*icon);
  options.menu = tray_menu();
  options.menu_handler = [](shell::Application& app, const std::string& id) {
    handle_tray_menu_item(app, id);
  };
  options.event_handler = handle_tray_event;
  // Without a tray the program runs on: F10 and a second launch still bring the window back.
  std::string error;
  (void)app.create_tray_icon(std::move(options), error);
  return shell::Status::ok();
}

void handle_tray_menu_item(shell::Application& app, std::string_view id) {
  if (id == kQuitItem) {
    app.exit(0);
    return;
  }
  if (id != kSettingsItem && id != kTopItem) return;
  auto* window = app.find_window(kMainWindowLabel);
  if (window == nullptr) return;
  (void)window->show();
  (void)window->set_focus();
  if (id == kTopItem) (void)window->evaluate_script(kSmoothScrollToTopScript);
}

void handle_tray_event(shell::Application& app, const shell::TrayEvent& event) {
  if (event.kind == shell::TrayEventKind::Click && event.button == shell::MouseButton::Left &&
      event.button_state == shell::MouseButtonState::Up) {
    toggle_main_window(app);
  }
}

shell::MenuEventHandler menu_event_handler(std::shared_ptr<services::ContextMenuState> state) {
  return [state = std::move(state)](shell::Application& app, const std::string& id) {
    auto* window = app.find_window(kMainWindowLabel);
    if (id == kSettingsItem || id == kTopItem) {
      if (window != nullptr) {
        (void)window->evaluate_script(id == kSettingsItem ? kToggleSettingsScript
                                                          : kJumpToTopScript);
      }
      return;
    }
    services::run_context_menu_item(app, *state, window, id);
  };
}

}  // namespace lumera::app
