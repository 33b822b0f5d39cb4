/*
 * Performs the one-time setup that opens the main window. It reads the settings once and derives
 * from them the window's resizability, the composed page script and the site to load. It then
 * fills the window options with the navigation policy's callbacks and the site hooks before
 * creating the window. Only after creation does it attach the resize reload and the menu-event
 * handler.
 */
#include "app/setup_step.hpp"

#include <string>

#include "app/main_window_operations.hpp"
#include "app/navigation_policy.hpp"
#include "app/page_script_assembler.hpp"
#include "app/product_identity.hpp"
#include "app/resize_reload.hpp"
#include "app/site_constants.hpp"
#include "app/site_hooks.hpp"
#include "app/site_selection.hpp"
#include "app/tray_and_menus.hpp"
#include "services/settings_store.hpp"

namespace lumera::app {

shell::Status run_setup_step(shell::Application& app,
                             std::shared_ptr<services::ContextMenuState> context_menu) {
  // The tray comes first; if it fails, its status is returned unchanged and nothing else is built.
  if (auto tray = build_tray(app); !tray) return tray;
  const services::SettingsStore store(app.known_folder(shell::KnownFolder::RoamingAppData),
                                      std::string(kIdentifier));
  const auto settings = store.read_settings();
  const bool resizable = services::settings_flag(settings, "unlock_resize", false);
  auto script = PageScriptAssembler().compose(settings, application_version());
  const auto site = select_site(services::settings_flag(settings, "desktop_layout", false));

  // This is checked before any window exists, so a bad address ends setup with a readable message.
  if (!web::Url::parse(site.start_address)) {
    return shell::Status::failure("the start address " + std::string(site.start_address) +
                                  " is not a valid address");
  }

  const NavigationPolicy policy(app);
  shell::WindowOptions options;
  options.label = std::string(kMainWindowLabel);
  options.title = std::string(kWindowTitle);
  options.url = std::string(site.start_address);
  options.user_agent = std::string(site.user_agent);
  options.initialization_script = std::move(script);
  options.inner_size = {kWindowWidth, kWindowHeight};
  options.resizable = resizable;
  options.maximizable = resizable;
  // Each callback holds its own copy of the policy, which refers to app, so app must outlive the
  // window.
  options.navigation_callback = [policy](const std::string& url) { return policy.decide(url); };
  options.frame_navigation_callback = [policy](const std::string& url) {
    return policy.decide_for_frame(url);
  };
  options.own_domains = {std::string(kFirstPartyDomainSuffix), std::string(kMessagingDomainSuffix)};
  options.new_window_callback = [policy](const std::string& url) {
    return policy.decide_new_window(url);
  };
  // This must run before create_window, since it only fills in the options.
  attach_site_hooks(app, options);

  std::string error;
  auto* window = app.create_window(options, error);
  if (window == nullptr) return shell::Status::failure("creating the main window failed: " + error);
  ResizeReload::attach(app, *window);
  app.add_menu_event_handler(menu_event_handler(std::move(context_menu)));
  return shell::Status::ok();
}

}  // namespace lumera::app
