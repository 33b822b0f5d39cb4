#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/window_shell.hpp"

namespace lumera::testing {

// A window that records every operation as a line of text ("show", "set_resizable true", ...)
// and answers queries from fields a test sets.
class FakeWindow : public shell::Window {
 public:
  explicit FakeWindow(shell::WindowOptions options);
  // Dismisses the questions still open, as a closing window does.
  ~FakeWindow() override;

  const std::string& label() const override { return options.label; }
  shell::Status show() override;
  shell::Status hide() override;
  shell::Status set_focus() override;
  shell::Status unminimize() override;
  std::optional<bool> is_visible() const override;
  std::optional<bool> is_minimized() const override;
  shell::Status set_resizable(bool resizable) override;
  shell::Status set_maximizable(bool maximizable) override;
  std::optional<shell::PhysicalSize> outer_size() const override;
  shell::Status set_size(shell::PhysicalSize size) override;
  shell::Status evaluate_script(std::string_view script) override;
  shell::Status open_devtools() override;
  void ask(const shell::Question& question, std::function<void(shell::Reply)> reply) override;
  shell::Status popup_menu(const shell::Menu& menu) override;
  void add_event_listener(shell::WindowEventListener listener) override;

  // Delivers an event to the listeners, as the platform would.
  void emit(const shell::WindowEvent& event);
  void emit_resized(std::uint32_t width, std::uint32_t height);
  // Answers the oldest question still open, as the user would.
  void reply(shell::Reply reply);

  std::vector<shell::Question> questions;  // every question asked, answered or not
  std::vector<std::function<void(shell::Reply)>> open_questions;

  shell::WindowOptions options;
  std::vector<std::string> operations;
  std::vector<std::string> evaluated_scripts;
  std::vector<shell::Menu> popup_menus;
  std::optional<bool> visible = true;
  std::optional<bool> minimized = false;
  std::optional<shell::PhysicalSize> size = shell::PhysicalSize{450, 1080};
  bool fail_operations = false;  // every operation reports failure, and is still recorded

 private:
  shell::Status record(std::string operation);
  std::vector<shell::WindowEventListener> listeners_;
};

// A tray icon that keeps what it was given.
class FakeTrayIcon : public shell::TrayIcon {
 public:
  explicit FakeTrayIcon(shell::TrayIconOptions options) : options(std::move(options)) {}
  void set_icon(shell::IconImage icon) override { options.icon = std::move(icon); }

  shell::TrayIconOptions options;
};

// An application with a manual clock and a timer queue.
class FakeApplication : public shell::Application {
 public:
  void add_menu_event_handler(shell::MenuEventHandler handler) override;
  shell::TrayIcon* create_tray_icon(shell::TrayIconOptions options, std::string& error) override;
  shell::TrayIcon* tray_icon() override { return tray_.get(); }
  std::optional<shell::IconImage> default_window_icon() override { return window_icon; }
  shell::Window* find_window(std::string_view label) override;
  shell::Window* create_window(const shell::WindowOptions& options, std::string& error) override;
  shell::Status write_clipboard_text(std::string_view text) override;
  std::optional<std::string> read_clipboard_text() override;
  shell::Status open_with_default_handler(std::string_view target) override;
  shell::Status enable_autostart() override;
  shell::Status disable_autostart() override;
  std::optional<bool> is_autostart_enabled() override;
  std::optional<std::filesystem::path> known_folder(shell::KnownFolder folder) override;
  std::uint64_t now_unix_millis() override { return now_millis; }
  void run_after(std::chrono::milliseconds delay, std::function<void()> task) override;
  void exit(int code) override;
  void restart() override;
  void show_unread_count(shell::UnreadCount unread) override;

  FakeWindow* main_window();
  FakeTrayIcon* fake_tray_icon() { return tray_.get(); }
  // Chooses a menu item, as the user would in any menu: every menu handler hears of it.
  void choose_menu_item(const std::string& id);
  // Clicks the tray icon, as the desktop reports it.
  void click_tray_icon(const shell::TrayEvent& event);
  void close_window(std::string_view label);

  // Moves the clock forward, running every timer that falls due on the way, in time order.
  void advance(std::chrono::milliseconds step);
  std::size_t pending_timers() const { return timers_.size(); }

  std::uint64_t now_millis = 1'700'000'000'000;
  std::map<shell::KnownFolder, std::filesystem::path> folders;
  std::optional<std::string> clipboard;
  std::vector<std::string> opened;
  std::vector<std::string> operations;  // application-level operations: "exit 0", "restart"
  std::string window_creation_error;    // when set, create_window fails with it
  bool autostart_enabled = false;
  std::vector<shell::UnreadCount> unread_counts;  // every count shown, in order
  std::optional<shell::IconImage> window_icon = shell::IconImage{1, 1, {1, 2, 3, 4}};
  std::string tray_creation_error;  // when set, create_tray_icon fails with it
  std::size_t menu_handler_count() const { return menu_handlers_.size(); }

 private:
  struct Timer {
    std::uint64_t due;
    std::uint64_t sequence;
    std::function<void()> task;
  };
  std::vector<std::unique_ptr<FakeWindow>> windows_;
  std::unique_ptr<FakeTrayIcon> tray_;
  shell::MenuEventHandlers menu_handlers_;
  std::vector<Timer> timers_;
  std::uint64_t timer_sequence_ = 0;
};

// Keeps the definition the program hands over and runs its setup step on demand.
class FakeShell : public shell::WindowShell {
 public:
  int run(shell::ApplicationDefinition definition) override;

  std::optional<shell::ApplicationDefinition> definition;
  FakeApplication app;
  // What the app menu function gave, asked for before the setup step as the shell does.
  std::optional<shell::Menu> app_menu;
  shell::Status setup_status = shell::Status::ok();
};

}  // namespace lumera::testing
