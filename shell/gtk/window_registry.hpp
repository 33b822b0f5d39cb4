#pragma once

#include <gtk/gtk.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/command_dispatcher.hpp"
#include "shell/gtk/web_context.hpp"
#include "shell/gtk/web_window.hpp"
#include "shell/window_state.hpp"

namespace lumera::gtk {

// A bridge call from the top-level document of the window with this label.
using BridgeHandler =
    std::function<shell::BridgeAnswer(const std::string& label, const std::string& page_url,
                                      const std::string& command, nlohmann::json arguments)>;

// A call from the top-level document of the window with this label whose argument
// `streamed_key` follows as a stream.
using StreamOpener = std::function<shell::StreamOpening(
    const std::string& label, const std::string& page_url, std::string command,
    nlohmann::json arguments, const std::string& streamed_key)>;

// The program's windows by label, the web context they share, and the memory of where they were
// placed on the screen.
class WindowRegistry {
 public:
  WindowRegistry(WebContextOptions web_context_options, BridgeHandler bridge,
                 StreamOpener open_stream,
                 std::function<void(const std::string& id)> menu_item_chosen);
  WindowRegistry(const WindowRegistry&) = delete;
  WindowRegistry& operator=(const WindowRegistry&) = delete;

  // From now on, windows come up where the file says they were and their placement is saved
  // there whenever it changes.
  void remember_placements_in(std::filesystem::path file);
  // From now on, the windows' page notifications appear on the desktop from this sender.
  void send_notifications_as(DesktopNotifications::Sender sender);
  // The menu bar of every window created from now on.
  void use_menu_bar(shell::Menu menu) { menu_bar_ = std::move(menu); }

  // nullptr when no live window has this label.
  WebWindow* find(std::string_view label);
  // Creates a window and shows it; nullptr with `error` set when that fails.
  WebWindow* create(GtkApplication* application, const shell::WindowOptions& options,
                    std::string& error);

  void save_placements();
  // Destroys every window; used when the application has ended.
  void close_all();

 private:
  // The shared context, made with the first window, whose own domains its web processes keep.
  WebKitWebContext* web_context(const std::vector<std::string>& own_domains);
  void schedule_placement_save();
  void forget(WebWindow& window);

  WebContextOptions web_context_options_;
  BridgeHandler bridge_;
  StreamOpener open_stream_;
  std::function<void(const std::string& id)> menu_item_chosen_;
  shell::Menu menu_bar_;
  GObjectPtr<WebKitWebContext> web_context_;
  std::optional<shell::WindowStateFile> window_state_;
  bool placement_save_pending_ = false;
  // Outlives the windows, whose notifications it holds.
  std::unique_ptr<DesktopNotifications> notifications_;
  std::map<std::string, std::unique_ptr<WebWindow>, std::less<>> windows_;
  std::vector<std::unique_ptr<WebWindow>> closed_windows_;
};

}  // namespace lumera::gtk
