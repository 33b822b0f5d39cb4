#include "app/startup.hpp"

#include <memory>

#include "app/bridge_capability.hpp"
#include "app/main_window_operations.hpp"
#include "app/product_identity.hpp"
#include "app/setup_step.hpp"
#include "app/tray_and_menus.hpp"
#include "resources/default_window_icon.hpp"
#include "services/command_bridge.hpp"
#include "services/context_menu_state.hpp"

namespace lumera::app {
namespace {

void on_second_launch(shell::Application& app, const std::vector<std::string>&,
                      const std::filesystem::path&) {
  if (!reveal_main_window(app)) app.restart();
}

void on_shortcut(shell::Application& app, const std::string& shortcut, shell::ShortcutState state) {
  if (state != shell::ShortcutState::Pressed) return;
  if (shortcut.find("F10") != std::string::npos || shortcut.find("f10") != std::string::npos) {
    toggle_main_window(app);
  }
}

shell::Identity identity() {
  shell::Identity identity;
  identity.product_name = std::string(kProductName);
  identity.identifier = std::string(kIdentifier);
  identity.version = application_version();
  identity.default_window_icon_rgba = resources::default_window_icon_rgba();
  return identity;
}

}  // namespace

shell::ApplicationDefinition application_definition() {
  auto context_menu = std::make_shared<services::ContextMenuState>();

  shell::ApplicationDefinition definition;
  definition.facilities = {
      shell::SingleInstanceFacility{on_second_launch},
      shell::LoggingFacility{40000},
      shell::ClipboardFacility{},
      shell::AutostartFacility{{"--silently"}},
      shell::WindowStateFacility{".window-state.json"},
      shell::OpenerFacility{},
      shell::GlobalShortcutFacility{"f10", on_shortcut},
  };
  definition.commands = services::CommandBridge::declarations();
  services::CommandTargets targets;
  targets.main_window_label = std::string(kMainWindowLabel);
  targets.program_folder = std::string(kIdentifier);
  const auto bridge = std::make_shared<services::CommandBridge>(context_menu, std::move(targets));
  definition.command_handler = [bridge](shell::Application& app, const shell::CommandCall& call,
                                        const shell::Responder& respond) {
    return bridge->handle(app, call, respond);
  };
  definition.stream_handler = [bridge](shell::Application& app, const shell::CommandCall& call,
                                       std::string_view streamed_key) {
    return bridge->stream(app, call, streamed_key);
  };
  definition.setup = [context_menu](shell::Application& app) {
    return run_setup_step(app, context_menu);
  };
  definition.app_menu = [](shell::Application&) { return app_menu(); };
  definition.identity = identity();
  definition.capability = bridge_capability();
  return definition;
}

int run(shell::WindowShell& shell) { return shell.run(application_definition()); }

}  // namespace lumera::app
