#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/menu.hpp"
#include "shell/status.hpp"
#include "shell/unread_count.hpp"
#include "shell/window.hpp"

namespace lumera::shell {

enum class KnownFolder {
  // The per-user folder for roaming configuration (the XDG config folder on Linux).
  RoamingAppData,
  Downloads,
};

// The running application, as program code sees it from its setup step and handlers. Every
// call happens on the main thread.
class Application {
 public:
  virtual ~Application() = default;

  // Windows, looked up by label; nullptr when no such window exists (any more).
  virtual Window* find_window(std::string_view label) = 0;
  // Creates and shows a window; nullptr with `error` set when that fails.
  virtual Window* create_window(const WindowOptions& options, std::string& error) = 0;

  // The application-wide menu handlers: every chosen item of every menu (tray menu, menu bar,
  // pop-up menus) goes to all of them, in the order in which they were added.
  virtual void add_menu_event_handler(MenuEventHandler handler) = 0;

  // The icon in the desktop's tray. Its menu handler joins the application-wide ones. nullptr
  // with `error` set when no icon can be created; tray_icon() gives the one that exists.
  virtual TrayIcon* create_tray_icon(TrayIconOptions options, std::string& error) = 0;
  virtual TrayIcon* tray_icon() = 0;
  // The icon every window shows, from the identity; nothing when the identity has none.
  virtual std::optional<IconImage> default_window_icon() = 0;

  // Clipboard, plain text.
  virtual Status write_clipboard_text(std::string_view text) = 0;
  virtual std::optional<std::string> read_clipboard_text() = 0;

  // Opens an address or a folder path with the system's default handler.
  virtual Status open_with_default_handler(std::string_view target) = 0;

  // The sign-in entry.
  virtual Status enable_autostart() = 0;
  virtual Status disable_autostart() = 0;
  virtual std::optional<bool> is_autostart_enabled() = 0;

  virtual std::optional<std::filesystem::path> known_folder(KnownFolder folder) = 0;

  // Time and deferred work on the main loop.
  virtual std::uint64_t now_unix_millis() = 0;
  virtual void run_after(std::chrono::milliseconds delay, std::function<void()> task) = 0;

  // Ends the event loop in order with `code`, or ends it and starts the program again.
  virtual void exit(int code) = 0;
  virtual void restart() = 0;

  // Shows the site's unread count where the desktop shows such counts for the program (its
  // launcher entry, its tray icon); a zero count clears it.
  virtual void show_unread_count(UnreadCount unread) = 0;
};

}  // namespace lumera::shell
