/*
 * Keeps the program's web windows in a map by label, builds the one web context they all share
 * when the first window needs it, and gives each window hooks that lead back to the registry and
 * to the bridge, stream and menu handlers passed to the constructor. Windows report placement
 * changes, which become one delayed save, save every placement when closing, and call forget()
 * once destroyed, which parks them in closed_windows_ until a later main-loop turn releases them.
 * The placement file and notification sender are read when a window is created, so each setter
 * reaches only windows created after it.
 */
#include "shell/gtk/window_registry.hpp"

#include <chrono>

#include "shell/gtk/large_call_scheme.hpp"
#include "shell/gtk/main_loop_task.hpp"
#include "shell/gtk/web_process_extension.hpp"

namespace lumera::gtk {
namespace {

// Moves and resizes come in bursts; the file is written once the burst has settled.
constexpr std::chrono::milliseconds kPlacementSaveDelay{400};

}  // namespace

WindowRegistry::WindowRegistry(WebContextOptions web_context_options, BridgeHandler bridge,
                               StreamOpener open_stream,
                               std::function<void(const std::string& id)> menu_item_chosen)
    : web_context_options_(std::move(web_context_options)),
      bridge_(std::move(bridge)),
      open_stream_(std::move(open_stream)),
      menu_item_chosen_(std::move(menu_item_chosen)) {}

void WindowRegistry::remember_placements_in(std::filesystem::path file) {
  window_state_.emplace(std::move(file));
}

void WindowRegistry::send_notifications_as(DesktopNotifications::Sender sender) {
  notifications_ = std::make_unique<DesktopNotifications>(std::move(sender));
}

WebKitWebContext* WindowRegistry::web_context(const std::vector<std::string>& own_domains) {
  // Only the first call builds the context; later calls return it as it is, so the own_domains of
  // every later window are not applied.
  if (web_context_) return web_context_.get();
  web_context_ = make_web_context(web_context_options_);
  use_web_process_extension(web_context_.get(), own_domains);
  // A large call goes to the window whose web view made it, and nowhere else.
  register_large_call_scheme(web_context_.get(), [this](WebKitURISchemeRequest* request) {
    // The scheme handler finds the window by comparing web views; a request from a view with no
    // live window, such as one already forgotten, is refused.
    auto* view = webkit_uri_scheme_request_get_web_view(request);
    for (const auto& [label, window] : windows_) {
      if (window->alive() && window->web_view() == view) {
        window->handle_large_call(request);
        return;
      }
    }
    refuse_large_call(request);
  });
  return web_context_.get();
}

WebWindow* WindowRegistry::find(std::string_view label) {
  const auto found = windows_.find(label);
  // An entry whose native window is already gone is reported as absent.
  if (found == windows_.end() || !found->second->alive()) return nullptr;
  return found->second.get();
}

WebWindow* WindowRegistry::create(GtkApplication* application, const shell::WindowOptions& options,
                                  std::string& error) {
  if (application == nullptr) {
    error = "the application is not running";
    return nullptr;
  }
  // contains() also counts entries that find() reports as absent, so a label stays taken until its
  // window has been forgotten.
  if (windows_.contains(options.label)) {
    error = "a window labelled \"" + options.label + "\" already exists";
    return nullptr;
  }
  auto* context = web_context(options.own_domains);
  if (context == nullptr) {
    error = "the web view could not be created";
    return nullptr;
  }
  std::optional<shell::WindowPlacement> placement;
  // Stays empty when no placement file was set or the file has nothing for this label.
  if (window_state_) placement = window_state_->load(options.label);

  WebWindow::Hooks hooks;
  hooks.placement_changed = [this](WebWindow&) { schedule_placement_save(); };
  hooks.closing = [this](WebWindow&) { save_placements(); };
  hooks.destroyed = [this](WebWindow& window) { forget(window); };
  hooks.notifications = notifications_.get();
  // The label is captured by value, so each call names its window without reading the options
  // again.
  hooks.bridge_call = [this, label = options.label](const std::string& page_url,
                                                    const std::string& command,
                                                    nlohmann::json arguments) {
    return bridge_(label, page_url, command, std::move(arguments));
  };
  hooks.open_stream = [this, label = options.label](const std::string& page_url,
                                                    std::string command, nlohmann::json arguments,
                                                    const std::string& streamed_key) {
    return open_stream_(label, page_url, std::move(command), std::move(arguments), streamed_key);
  };
  hooks.menu_item_chosen = menu_item_chosen_;
  auto window = std::make_unique<WebWindow>(application, context, options, menu_bar_, placement,
                                            std::move(hooks));
  auto* created = window.get();
  windows_.emplace(options.label, std::move(window));
  // Windows always come up shown, also when the last session ended with the window hidden:
  // a start of the program should show it.
  (void)created->show();
  g_message("window \"%s\" created, loading %s", options.label.c_str(), options.url.c_str());
  return created;
}

void WindowRegistry::forget(WebWindow& window) {
  const auto found = windows_.find(window.label());
  // Does nothing for a window that is not in the map, or whose label now belongs to a different
  // object.
  if (found == windows_.end() || found->second.get() != &window) return;
  // The window's own signal handler is still running: release the object from the main loop.
  closed_windows_.push_back(std::move(found->second));
  windows_.erase(found);
  // Even with a zero delay, the clear runs on a later main-loop turn, after the destroy handler
  // has returned; windows forgotten before then are all released by the one clear.
  run_on_main_loop_after(std::chrono::milliseconds(0), [this] { closed_windows_.clear(); });
}

void WindowRegistry::schedule_placement_save() {
  // Only the first change of a burst schedules a save: changes at 0, 100 and 300 ms give one save
  // at about 400 ms, which reads every window's placement at that moment.
  if (placement_save_pending_) return;
  placement_save_pending_ = true;
  run_on_main_loop_after(kPlacementSaveDelay, [this] {
    placement_save_pending_ = false;
    save_placements();
  });
}

void WindowRegistry::save_placements() {
  if (!window_state_) return;
  for (const auto& [label, window] : windows_) {
    // Windows whose native window is gone are skipped.
    if (!window->alive()) continue;
    if (!window_state_->save(label, window->placement())) {
      g_warning("the window state could not be saved to %s", window_state_->path().c_str());
    }
  }
}

void WindowRegistry::close_all() {
  // closed_windows_ is cleared as well, so a release still waiting on the main loop finds nothing
  // left to do.
  windows_.clear();
  closed_windows_.clear();
}

}  // namespace lumera::gtk
